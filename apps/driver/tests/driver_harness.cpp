/*
 * Starts a driver binary as a child process and gathers what it leaves behind: exit code, both
 * output streams and the parsed trace. run builds the command line and environment, sends the
 * child's output to files in a fresh TempDir, waits, and reads the files back before that
 * directory is removed. RunResult's lookups then search the parsed events.
 */
#include "driver_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace drivertest {

namespace {

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A bad line is reported and skipped, so the later lines are still parsed and the returned events
// can be fewer than the lines.
std::vector<nlohmann::json> parseLines(const std::string& text) {
    std::vector<nlohmann::json> events;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        try {
            events.push_back(nlohmann::json::parse(line));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "trace line " << n << " is not JSON: " << e.what() << "\n" << line;
        }
    }
    // getline reads a last line without its newline just the same, so a cut-off end has to be
    // looked for here.
    if (!text.empty() && text.back() != '\n') ADD_FAILURE() << "the trace does not end in a newline";
    return events;
}

bool hasArg(const std::vector<std::string>& args, const std::string& name) {
    return std::any_of(args.begin(), args.end(),
                       [&](const std::string& a) { return a == name || a.rfind(name + "=", 0) == 0; });
}

}  // namespace

std::vector<nlohmann::json> RunResult::of(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e.value("ev", "") == name) out.push_back(e);
    return out;
}

nlohmann::json RunResult::log(const std::string& message) const {
    for (const auto& e : events)
        if (e.value("ev", "") == "log" && e.value("msg", "") == message) return e;
    return nullptr;
}

std::int64_t RunResult::lastFrame() const {
    std::int64_t f = 0;
    for (const auto& e : events) f = std::max<std::int64_t>(f, e.value("f", 0));
    return f;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-driver-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

RunResult run(const RunRequest& request) {
    TempDir dir;
    std::vector<std::string> args = {request.program};
    if (request.fixtureContent) {
        if (!hasArg(request.args, "--content")) {
            args.push_back("--content");
            args.push_back(kContent.string());
        }
        if (!hasArg(request.args, "--scene")) {
            args.push_back("--scene");
            args.push_back("Probe");
        }
    }
    if (!request.script.empty() && request.scriptFlag) {
        // The temporary stream is closed at the end of this statement, so the script is on disk
        // before the child starts.
        std::ofstream(dir / "script.txt") << request.script;
        args.push_back("--script");
        args.push_back((dir / "script.txt").string());
    }
    const std::filesystem::path traceFile = dir / "trace.jsonl";
    if (request.traceToFile && !hasArg(request.args, "--trace")) {
        args.push_back("--trace");
        args.push_back(traceFile.string());
    }
    args.insert(args.end(), request.args.begin(), request.args.end());

    std::vector<char*> argv;
    // argv points into the strings of args, which must not change from here until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        // The inherited entry is dropped so that the child sees one TMPDIR, the requested one.
        if (!request.tmpdir.empty() && std::strncmp(*e, "TMPDIR=", 7) == 0) continue;
        envStrings.emplace_back(*e);
    }
    if (!request.tmpdir.empty()) envStrings.push_back("TMPDIR=" + request.tmpdir);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outFile = (dir / "stdout").string();
    const std::string errFile = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files rather than pipes: the child cannot block on a full pipe while the parent waits for
    // it.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    // posix_spawn returns the error number instead of setting errno. The result goes back with
    // exitCode still -1.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
        return result;
    }
    int status = 0;
    // A signal to the parent can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else {
        ADD_FAILURE() << argv[0] << " did not exit normally (status " << status << ")";
    }
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    if (request.traceToFile) {
        // The file is absent when the child stopped before opening its trace or when args named
        // another one; events then stays empty.
        if (std::filesystem::exists(traceFile)) result.events = parseLines(readFile(traceFile));
    } else {
        result.events = parseLines(result.out);
    }
    return result;
}

RunResult runScript(const std::string& script, std::vector<std::string> args) {
    RunRequest request;
    request.script = script;
    request.args = std::move(args);
    return run(request);
}

}  // namespace drivertest
