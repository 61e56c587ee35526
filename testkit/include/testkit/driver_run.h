#pragma once

// A driver (salon-driver, or a build of it with test behaviours) run in a
// subprocess on a script, its trace read back.

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/trace.h"

namespace testkit {

struct DriverRequest {
    std::string program;            // the driver's path
    std::vector<std::string> args;  // the command line after the program
    std::string script;             // written to a file and passed as --script when not empty
    bool scriptFlag = true;         // pass --script (false: run without one)
    bool traceToFile = true;        // --trace FILE (false: the trace is read from standard output)
    std::filesystem::path content;  // --content, unless args has it ("" = none)
    std::string scene;              // --scene, unless args has it ("" = none)
    std::string tmpdir;             // TMPDIR for the child ("" = inherit)
};

struct DriverRun : Trace {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the driver, waits for it and parses its trace (a trace line that is
// not JSON is a test failure).
DriverRun runDriver(const DriverRequest& request);

// Whether args has the option, as "--name VALUE" or "--name=VALUE".
bool hasOption(const std::vector<std::string>& args, const std::string& name);

}  // namespace testkit
