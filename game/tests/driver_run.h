#pragma once

// The game tests' defaults for testkit::runDriver: the real salon-driver on
// the real content, and the scripts committed beside the tests.

#include <string>
#include <vector>

#include "testkit/driver_run.h"
#include "testkit/temp_dir.h"

namespace game::testing {

using DriverRun = testkit::DriverRun;

// Runs the script (its text) with the extra command-line arguments.
inline DriverRun runDriver(const std::string& script, std::vector<std::string> args = {}) {
    testkit::DriverRequest request;
    request.program = SALON_DRIVER_PATH;
    request.content = SALON_CONTENT_DIR;
    request.script = script;
    request.args = std::move(args);
    return testkit::runDriver(request);
}

// The text of a script committed beside the tests (game/tests/scripts/NAME).
inline std::string committedScript(const std::string& name) {
    return testkit::readFile(std::filesystem::path(SALON_GAME_TEST_SCRIPTS) / name);
}

}  // namespace game::testing
