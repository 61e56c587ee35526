#pragma once

// A program run in a subprocess with its outputs caught: standard input is
// /dev/null, standard output and error go to files of a temporary directory
// and are read back when it ends.

#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

struct ProcessRequest {
    std::vector<std::string> argv;         // the program (a path) and its arguments
    std::vector<std::string> environment;  // NAME=VALUE entries set or replaced for the child
    bool mergeErrorIntoOutput = false;     // standard error into standard output, as 2>&1
};

struct ProcessResult {
    int exitCode = -1;  // -1 when it could not start or did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error ("" when merged)
};

// Runs the program and waits for it. A program that cannot be started, or
// that is ended by a signal, is a test failure.
ProcessResult runProcess(const ProcessRequest& request);

}  // namespace testkit
