/*
 * Turns a command line into one headless run of the game world and an exit code. runDriver parses
 * the options, opens the trace, then checks the script and the directories, so what fails after
 * the trace is open is reported both there and on standard error. run then builds the session,
 * attaches the trace and drives the world frame by frame under the script runner. The signal
 * handler and the frame loop share one variable, and once a trace is open finishTrace settles the
 * exit code.
 */
#include "driver/driver.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "common/script.h"
#include "common/script_runner.h"
#include "common/session.h"
#include "common/trace.h"
#include "driver/options.h"
#include "engine/log.h"
#include "engine/world.h"

namespace driver {

namespace {

// Holds the number of the signal received, 0 while there is none. volatile sig_atomic_t is a type
// that a signal handler may portably write; the frame loop polls it.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }

void printError(std::string_view message) {
    // A string_view need not end in a null byte, so its length is passed along with the pointer.
    std::fprintf(stderr, "salon-driver: %.*s\n", int(message.size()), message.data());
}

// Keeps the last error-level log line, for the first-scene message.
class LastError : public engine::LogSink {
public:
    void write(engine::LogLevel level, std::string_view message) override {
        if (level == engine::LogLevel::Error) last = std::string(message);
    }
    std::string last;
};

int run(const DriverOptions& options, apps::Trace& trace, apps::Script script,
        const std::function<void(engine::BehaviourRegistry&)>& extraRegistration) {
    apps::SessionOptions so;
    so.contentDirectory = options.contentDirectory;
    so.dataDirectory = options.dataDirectory;
    so.seed = options.seed;
    so.screenWidth = options.screenWidth;
    so.screenHeight = options.screenHeight;
    so.adsMode = options.adsMode;
    so.adsDelay = options.adsDelay;
    so.videoResult = options.videoResult;
    so.extraRegistration = extraRegistration;
    apps::Session session(std::move(so));
    engine::World& world = session.world();

    // Attached before start, so that the first scene's request, load and log lines are traced.
    trace.attach(world);
    // What the world found before anything could listen (the store's
    // findings) goes to standard error as well as to the trace.
    for (const engine::Log::HeldLine& line : world.log().held())
        if (line.level != engine::LogLevel::Info) printError(line.message);
    LastError lastError;
    world.log().addSink(&lastError);
    // Declared after session and lastError, so it is destroyed before them: the trace and the sink
    // leave the world while all of them still exist, also on an early return or an exception.
    struct Detach {
        apps::Trace& trace;
        engine::World& world;
        LastError& sink;
        ~Detach() {
            trace.detach();
            world.log().removeSink(&sink);
        }
    } detach{trace, world, lastError};

    apps::RunnerOptions ro;
    ro.fps = options.fps;
    ro.framesAfterScript = options.framesAfterScript();
    apps::ScriptRunner runner(world, std::move(script), &trace, ro);

    if (!session.start(options.scene)) {
        std::string message = "the first scene \"" + options.scene + "\" could not be loaded";
        if (!lastError.last.empty()) message += ": " + lastError.last;
        trace.error(message);
        trace.flush();
        printError(message);
        return apps::exitCode(apps::ExitCode::SceneFailed);
    }

    // The signal is tested between frames, so a frame under way is completed. A failed trace write
    // also ends the loop, and finishTrace then turns an Ok code into WriteFailed.
    while (stopSignal == 0 && trace.ok() && runner.beforeFrame()) {
        world.runFrame(runner.frameTime());
        runner.afterFrame();
    }
    // A signal outranks the runner's own result, even when it came during the last frame. SIGINT
    // is 2, so it gives 128 + 2 = 130.
    if (stopSignal != 0) {
        std::string message = "stopped by signal " + std::to_string(stopSignal);
        trace.error(message);
        trace.flush();
        printError(message);
        return apps::exitCodeOfSignal(stopSignal);
    }
    if (!runner.error().empty()) printError(runner.error());
    trace.flush();
    return runner.exitCode();
}

// A trace that could not be written whole fails the run (exit code 5) unless
// it failed for another reason first; standard error says so either way.
int finishTrace(apps::Trace& trace, int code) {
    if (trace.finish()) return code;
    printError(trace.writeError());
    return code == apps::exitCode(apps::ExitCode::Ok) ? apps::exitCode(apps::ExitCode::WriteFailed) : code;
}

}  // namespace

int runDriver(int argc, char** argv, const std::function<void(engine::BehaviourRegistry&)>& extraRegistration) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    DriverOptions options;
    std::string error;
    // Errors found here go to standard error alone, since the path of the trace is itself one of
    // the options.
    switch (parseOptions(args, options, error)) {
        case ParseResult::Help:
            std::fputs(usage().c_str(), stdout);
            return apps::exitCode(apps::ExitCode::Ok);
        case ParseResult::Error:
            printError(error);
            std::fputs(usage().c_str(), stderr);
            return apps::exitCode(apps::ExitCode::BadArguments);
        case ParseResult::Ok:
            break;
    }

    std::unique_ptr<apps::Trace> trace = apps::Trace::open(options.trace, error);
    if (!trace) {
        printError(error);
        return apps::exitCode(apps::ExitCode::BadArguments);
    }
    auto argumentError = [&](const std::string& message) {
        trace->error(message);
        printError(message);
        return finishTrace(*trace, apps::exitCode(apps::ExitCode::BadArguments));
    };

    apps::Script script;
    if (!options.script.empty()) {
        apps::ScriptError scriptError;
        if (!apps::readScriptFile(options.script, script, scriptError))
            return argumentError(scriptError.describe(options.script.string()));
    }
    // Only this check uses the resolved path; run passes the option on as it was given, empty or
    // not.
    std::filesystem::path content =
        options.contentDirectory.empty() ? apps::defaultContentDirectory() : options.contentDirectory;
    std::error_code ec;
    if (!std::filesystem::is_directory(content, ec))
        return argumentError("the content directory " + content.string() + " does not exist");
    if (!options.dataDirectory.empty()) {
        // The return value is false for a directory that already exists, so success is judged by
        // ec and a second look at the path.
        std::filesystem::create_directories(options.dataDirectory, ec);
        if (ec || !std::filesystem::is_directory(options.dataDirectory, ec))
            return argumentError("cannot use the data directory " + options.dataDirectory.string() +
                                 (ec ? ": " + ec.message() : std::string()));
    }

    // From here on these signals only set stopSignal, so the session is destroyed normally. One
    // that arrives while the first scene loads is seen before the first frame.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    try {
        return finishTrace(*trace, run(options, *trace, std::move(script), extraRegistration));
    } catch (const std::exception& e) {
        // run has unwound by now: the trace is detached from the world but can still take this
        // event.
        std::string message = std::string("internal error: ") + e.what();
        trace->error(message);
        printError(message);
        return finishTrace(*trace, apps::exitCode(apps::ExitCode::HostFailed));
    }
}

}  // namespace driver
