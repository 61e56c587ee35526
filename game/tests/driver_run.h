#pragma once

// Runs the real salon-driver on the real content as a subprocess and reads
// its JSON Lines trace back, event by event.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace game::testing {

struct DriverRun {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
    // The events with "ev" == ev, in order.
    std::vector<nlohmann::json> of(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
};

// Runs the script (its text) with the extra command-line arguments.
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

inline std::vector<nlohmann::json> eventsOf(const DriverRun& run, const std::string& ev) { return run.of(ev); }

// The text of a script committed beside the tests (game/tests/scripts/NAME).
inline std::string committedScript(const std::string& name) {
    std::ifstream in(std::filesystem::path(SALON_GAME_TEST_SCRIPTS) / name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace game::testing
