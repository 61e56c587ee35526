#pragma once

// The command line of the window front end `salon`. The options it shares
// with salon-driver, and how a command line is read, are
// common/command_line.h; `--size` is the older spelling of `--screen`.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"

namespace frontend {

struct Options : apps::HostOptions {
    Options() {
        screenWidth = 540;  // the window, in screen coordinates
        screenHeight = 810;
    }
    std::filesystem::path screenshot;  // --screenshot FILE: a PNG of the last frame at the end
    bool fullscreen = false;           // --fullscreen
    bool fast = false;                 // --fast: do not wait on the clock between frames (scripted runs)
    bool gate = true;                  // --no-gate: web addresses open without the grown-up gate
    bool help = false;                 // --help
};

// Parses argv[1..]. False with `error` set on a bad option.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The usage text for --help and errors.
std::string usage();

}  // namespace frontend
