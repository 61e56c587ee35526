/*
 * Starts a program with posix_spawn, waits for it and returns its exit code and what it wrote. The
 * outputs go to files rather than pipes, so a child that writes a lot cannot block on a full pipe
 * while the parent sits in waitpid. A program that does not start or is ended by a signal is
 * recorded as a test failure and leaves exitCode at -1.
 */
#include "testkit/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "testkit/temp_dir.h"

extern char** environ;

namespace testkit {

namespace {

// The parent's environment with the request's entries set or replaced.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> out;
    // Keeps the '=': "TMPDIR=/x" gives "TMPDIR=". Without an '=', npos + 1 wraps to 0 and the name
    // is "".
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& c : changes) replaced = replaced || nameOf(c) == nameOf(entry);
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), changes.begin(), changes.end());
    return out;
}

// The result points into the strings' own buffers, so the vector passed in must outlive it and
// stay unchanged. The closing null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request) {
    ProcessResult result;
    if (request.argv.empty()) {
        ADD_FAILURE() << "runProcess: no program";
        return result;
    }
    TempDir dir("salon-process");
    std::vector<std::string> args = request.argv;
    std::vector<std::string> env = childEnvironment(request.environment);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    const std::string outFile = (dir / "stdout").string();
    const std::string errFile = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order they were added, so descriptor 1 is already the output file when 2
    // is duplicated from it. Sharing one file offset, the two streams interleave instead of
    // overwriting each other.
    if (request.mergeErrorIntoOutput)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the message uses rc and not errno.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
        return result;
    }
    int status = 0;
    // A signal handled by the parent can interrupt the wait before the child has ended, so EINTR
    // means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else {
        ADD_FAILURE() << argv[0] << " did not exit normally (status " << status << ")";
    }
    result.out = readFile(outFile);
    if (!request.mergeErrorIntoOutput) result.err = readFile(errFile);
    return result;
}

}  // namespace testkit
