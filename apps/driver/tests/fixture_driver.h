#pragma once

// The driver tests' defaults for testkit::runDriver: the fixture driver (the
// game's behaviours plus Probe, Follow ...) over fixtures/content, scene
// Probe.

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/driver_run.h"
#include "testkit/temp_dir.h"

namespace drivertest {

inline const std::string kDriver = SALON_DRIVER_PATH;                 // the real salon-driver
inline const std::string kFixtureDriver = SALON_FIXTURE_DRIVER_PATH;  // with the fixture behaviours
inline const std::filesystem::path kFixtures = SALON_DRIVER_FIXTURES;
inline const std::filesystem::path kContent = kFixtures / "content";

using RunResult = testkit::DriverRun;
using testkit::TempDir;

// A run of the fixture driver over the fixture content's scene Probe (the
// command line's own --content or --scene wins); clear `content` and `scene`
// to pass neither.
struct RunRequest : testkit::DriverRequest {
    RunRequest() {
        program = kFixtureDriver;
        content = kContent;
        scene = "Probe";
    }
};

inline RunResult run(const RunRequest& request) { return testkit::runDriver(request); }

// Shorthand: the fixture driver over scene Probe with this script and extra args.
inline RunResult runScript(const std::string& script, std::vector<std::string> args = {}) {
    RunRequest request;
    request.script = script;
    request.args = std::move(args);
    return run(request);
}

}  // namespace drivertest
