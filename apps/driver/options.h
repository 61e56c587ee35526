#pragma once

// The command line of salon-driver (issue 3; tests and outside QA scripts
// rely on it exactly):
//
//   salon-driver [--scene NAME] [--script FILE] [--frames N] [--fps N] [--trace FILE]
//                [--data-dir DIR] [--content DIR] [--seed N] [--ads MODE] [--screen WxH]
//                [--ads-delay SECONDS] [--video-result RESULT]
//
// `--opt VALUE` and `--opt=VALUE` are both accepted; a repeated option takes
// its last value. `--help` prints the usage.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ads/networks.h"

namespace driver {

struct DriverOptions {
    std::string scene = "MainScene";
    std::optional<std::filesystem::path> script;
    std::optional<std::uint64_t> frames;  // default: 0 with a script, 600 without
    int fps = 60;
    std::filesystem::path trace;             // empty: standard output ("-" too)
    std::filesystem::path dataDirectory;     // empty: a fresh temporary directory removed at exit
    std::filesystem::path contentDirectory;  // empty: the project's content/
    std::uint64_t seed = 1;
    std::string ads = "fill";  // fill, nofill, offline, none
    double adsDelay = 1.0;     // game seconds from an ad load to its answer
    engine::ads::ShowResult videoResult = engine::ads::ShowResult::Finished;  // network B's result for a shown video
    int screenWidth = 720;
    int screenHeight = 1080;

    std::uint64_t framesAfterScript() const { return frames.value_or(script ? 0 : 600); }
};

enum class ParseResult { Ok, Help, Error };

// `args` excludes the program name. On Error, `error` says what is wrong.
ParseResult parseOptions(std::span<const std::string_view> args, DriverOptions& options, std::string& error);

// The usage text, ending in a newline.
std::string_view usage();

}  // namespace driver
