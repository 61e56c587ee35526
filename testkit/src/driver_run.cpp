/*
 * Turns a request into a command line, runs it through runProcess and returns the exit code, the
 * outputs and the parsed trace events. The script and trace files live in a TempDir local to the
 * call, so the trace is read back before the return removes them. A --content, --scene or --trace
 * in the caller's args takes the place of the one that would be added here.
 */
#include "testkit/driver_run.h"

#include <algorithm>

#include "testkit/process.h"
#include "testkit/temp_dir.h"

namespace testkit {

bool hasOption(const std::vector<std::string>& args, const std::string& name) {
    // rfind from position 0 can only match at the start: for "--trace", "--trace=x" counts but
    // "--tracer" does not.
    return std::any_of(args.begin(), args.end(),
                       [&](const std::string& a) { return a == name || a.rfind(name + "=", 0) == 0; });
}

DriverRun runDriver(const DriverRequest& request) {
    TempDir dir("salon-driver-run");
    ProcessRequest process;
    std::vector<std::string>& args = process.argv;
    args.push_back(request.program);
    if (!request.content.empty() && !hasOption(request.args, "--content")) {
        args.push_back("--content");
        args.push_back(request.content.string());
    }
    if (!request.scene.empty() && !hasOption(request.args, "--scene")) {
        args.push_back("--scene");
        args.push_back(request.scene);
    }
    if (!request.script.empty() && request.scriptFlag) {
        args.push_back("--script");
        args.push_back(dir.write("script.txt", request.script).string());
    }
    const std::filesystem::path traceFile = dir / "trace.jsonl";
    // With --trace in args and request.traceToFile true, neither branch after the run parses
    // anything, so the events stay empty.
    const bool traceToFile = request.traceToFile && !hasOption(request.args, "--trace");
    if (traceToFile) {
        args.push_back("--trace");
        args.push_back(traceFile.string());
    }
    args.insert(args.end(), request.args.begin(), request.args.end());
    if (!request.tmpdir.empty()) process.environment.push_back("TMPDIR=" + request.tmpdir);

    ProcessResult ran = runProcess(process);
    DriverRun run;
    run.exitCode = ran.exitCode;
    run.out = std::move(ran.out);
    run.err = std::move(ran.err);
    if (traceToFile) {
        if (std::filesystem::exists(traceFile)) static_cast<Trace&>(run) = parseTrace(readFile(traceFile));
    } else if (!request.traceToFile) {
        static_cast<Trace&>(run) = parseTrace(run.out);
    }
    return run;
}

}  // namespace testkit
