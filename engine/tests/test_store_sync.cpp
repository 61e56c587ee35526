// A failed sync of the data directory, after the new file was renamed into
// place: the file was written, and the log says that, not that the values
// were kept in memory only. fsync is replaced for this test binary so that
// the failure can be made to happen: while `failDirectorySync` is set it
// fails on directories; otherwise it is the system's.

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "engine/log.h"
#include "engine/store.h"
#include "testkit/temp_dir.h"

namespace {
std::atomic<bool> failDirectorySync{false};
}  // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    if (failDirectorySync.load() && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(StoreDirectorySync, AFailureAfterTheRenameSaysTheFileWasWritten) {
    const testkit::TempDir tmp("salon-store-sync");
    const fs::path dir = tmp / "data";
    Log log;
    CaptureSink capture;
    log.addSink(&capture);
    {
        IntStore store(dir, &log);
        failDirectorySync = true;
        store.set("load", 1);
        store.set("lockbtn", 1);  // reported once, not at every write
        failDirectorySync = false;
        EXPECT_EQ(store.writeCount(), 2u);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(capture.lines()[0].message, "store: wrote " + store.file().string() +
                                                  ", but syncing its directory failed (Input/output error): the "
                                                  "change may be lost if the power fails");
        store.set("load", 0);
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    IntStore again(dir, &log);
    EXPECT_EQ(again.get("lockbtn"), 1);
    EXPECT_EQ(again.get("load"), 0);
    EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace engine
