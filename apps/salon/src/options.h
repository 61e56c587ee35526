#pragma once

// The command line of the window front end `salon`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct Options {
    std::string scene = "MainScene";         // --scene NAME
    std::filesystem::path script;            // --script FILE (empty: play by hand)
    std::filesystem::path screenshot;        // --screenshot FILE: a PNG of the last frame at the end
    std::filesystem::path dataDirectory;     // --data-dir DIR (empty: SDL_GetPrefPath("glowkids", "salon"))
    std::filesystem::path contentDirectory;  // --content DIR (empty: the project's content/)
    std::uint64_t seed = 1;                  // --seed N
    int width = 540;                         // --size WxH: the window, in screen coordinates
    int height = 810;
    bool fullscreen = false;              // --fullscreen
    std::string adsMode = "fill";         // --ads MODE: the test ad networks, fill, nofill, offline or none
                                          // (--offline: offline, the device has no internet)
    std::optional<std::uint64_t> frames;  // --frames N: run N frames and stop (with a script: after it)
    bool fast = false;                    // --fast: do not wait on the clock between frames (scripted runs)
    bool gate = true;                     // --no-gate: web addresses open without the grown-up gate
    bool help = false;                    // --help
};

// Parses argv[1..]. False with `error` set on a bad option.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The usage text for --help and errors.
std::string usage();

}  // namespace frontend
