#pragma once

// Runs the headless driver binary on a script and reads its trace back, event
// by event.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace game::testing {

struct DriverRun {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
};

// `script` is the script's text; `extraArgs` more driver options.
inline DriverRun runDriver(const std::string& script, const std::string& extraArgs = "") {
    namespace fs = std::filesystem;
    static int run = 0;
    const fs::path dir =
        fs::temp_directory_path() / ("salon-game-test-" + std::to_string(::getpid()) + "-" + std::to_string(run++));
    fs::create_directories(dir);
    const fs::path scriptFile = dir / "script.txt";
    const fs::path traceFile = dir / "trace.jsonl";
    std::ofstream(scriptFile) << script;
    const std::string command = std::string(SALON_DRIVER_PATH) + " --content " SALON_CONTENT_DIR " --script " +
                                scriptFile.string() + " --trace " + traceFile.string() + " " + extraArgs +
                                " > /dev/null 2>&1";
    DriverRun result;
    const int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(traceFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) result.events.push_back(nlohmann::json::parse(line));
    fs::remove_all(dir);
    return result;
}

inline std::vector<nlohmann::json> eventsOf(const DriverRun& run, const std::string& ev) {
    std::vector<nlohmann::json> out;
    for (const auto& e : run.events)
        if (e["ev"] == ev) out.push_back(e);
    return out;
}

}  // namespace game::testing
