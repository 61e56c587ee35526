#pragma once

// The command line of salon-driver (tests and outside QA scripts rely on it
// exactly):
//
//   salon-driver [--scene NAME] [--script FILE] [--frames N] [--fps N] [--trace FILE]
//                [--data-dir DIR] [--content DIR] [--seed N] [--ads MODE] [--screen WxH]
//                [--ads-delay SECONDS] [--video-result RESULT]
//
// The options it shares with the window front end, and how a command line is
// read (`--opt VALUE` or `--opt=VALUE`, the last of a repeated option wins),
// are common/command_line.h. `--size` is another spelling of `--screen`.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "ads/networks.h"
#include "common/command_line.h"

namespace driver {

struct DriverOptions : apps::HostOptions {
    int fps = 60;
    std::filesystem::path trace;  // empty: standard output ("-" too)
    double adsDelay = 1.0;        // game seconds from an ad load to its answer
    engine::ads::ShowResult videoResult = engine::ads::ShowResult::Finished;  // network B's result for a shown video

    // Without --frames: 0 with a script, 600 without.
    std::uint64_t framesAfterScript() const { return frames.value_or(script.empty() ? 600 : 0); }
};

using apps::ParseResult;

// `args` excludes the program name. On Error, `error` says what is wrong.
ParseResult parseOptions(std::span<const std::string_view> args, DriverOptions& options, std::string& error);

// The usage text, ending in a newline.
std::string usage();

}  // namespace driver
