#pragma once

// Runs a driver binary as a subprocess over the fixture content and reads
// its JSON Lines trace.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace drivertest {

inline const std::string kDriver = SALON_DRIVER_PATH;                 // the real salon-driver
inline const std::string kFixtureDriver = SALON_FIXTURE_DRIVER_PATH;  // with the fixture behaviours
inline const std::filesystem::path kFixtures = SALON_DRIVER_FIXTURES;
inline const std::filesystem::path kContent = kFixtures / "content";

struct RunResult {
    int exitCode = -1;
    std::string out;                     // standard output
    std::string err;                     // standard error
    std::vector<nlohmann::json> events;  // the trace
    // The events with "ev" == name.
    std::vector<nlohmann::json> of(const std::string& name) const;
    // The first log event with that message (null when none).
    nlohmann::json log(const std::string& message) const;
    bool hasLog(const std::string& message) const { return !log(message).is_null(); }
    // The highest "f" in the trace.
    std::int64_t lastFrame() const;
};

// A fresh directory for one test, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct RunRequest {
    std::string program = kFixtureDriver;
    std::vector<std::string> args;  // the command line after the program
    std::string script;             // written to a file and passed as --script when not empty
    bool scriptFlag = true;         // pass --script (set false to test an absent script)
    bool traceToFile = true;        // --trace FILE (false: read the trace from standard output)
    bool fixtureContent = true;     // --content fixtures/content --scene Probe unless given in args
    std::string tmpdir;             // TMPDIR for the child ("" = inherit)
};

// Runs the program, waits for it, reads its outputs and parses the trace.
// A trace line that is not JSON is a test failure.
RunResult run(const RunRequest& request);

// Shorthand: the fixture driver over scene Probe with this script and extra args.
RunResult runScript(const std::string& script, std::vector<std::string> args = {});

}  // namespace drivertest
