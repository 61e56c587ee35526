/*
 * Checks how a store of int values under string keys behaves against real files: what it reads
 * back, what it writes, when it refuses, and what it logs. Most tests open an IntStore on the
 * fixture's directory, change keys, then compare a reopened store, the raw file bytes or the
 * captured log lines with what is expected. A store that may write keeps others on the same
 * directory from writing while it lives, so tests that reopen put the first one in an inner block.
 * The tests that need a second process fork, use pipes to fix the order of events, and leave the
 * child through _exit so that it never runs the parent's cleanup.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "testkit/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary directory and a log whose lines are captured. Stores are made
// in the test bodies, so they are destroyed before the log they point to.
class StoreTest : public ::testing::Test {
protected:
    testkit::TempDir tmp{"salon-store-test"};
    // Built from `tmp`, so it has to be declared after it. It is only a path at this point: tests
    // that place a file in it before opening a store must create the directory first.
    fs::path dir = tmp / "data";  // made by the store or the test
    Log log;
    CaptureSink capture;

    StoreTest() {
        // Open to others, as the system's temporary directory is: the tests
        // run as a user without root's rights reach `dir` and meet only its
        // own permissions.
        fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // Attached before any test body runs, so what a store logs from its constructor is
        // captured too.
        log.addSink(&capture);
    }

    fs::path file() const { return dir / IntStore::kFileName; }
    // Returns the bytes unchanged. A file that is missing or cannot be opened gives an empty
    // string, the same as an empty file, so tests compare with known content or check existence
    // separately.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces the content in place, without a temporary file or a rename, to plant damaged or
    // foreign files. The parent directory must already exist.
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The log, as "level: message" lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& line : capture.lines())
            out.push_back(std::string(logLevelName(line.level)) + ": " + line.message);
        return out;
    }
    int errors() const {
        int n = 0;
        // The comparison adds 1 or 0, so warnings and lower levels do not count.
        for (const auto& line : capture.lines()) n += line.level == LogLevel::Error;
        return n;
    }
};

TEST_F(StoreTest, NeverWrittenReadsZeroAndDirectoryIsCreated) {
    IntStore store(dir / "nested", &log);
    EXPECT_EQ(store.get("load"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "nested"));
    EXPECT_FALSE(fs::exists(dir / "nested" / IntStore::kFileName));  // nothing written yet
    EXPECT_EQ(errors(), 0);
}

TEST_F(StoreTest, ValueSurvivesAReopen) {
    {
        // The block closes this store before the next one opens, so the values checked below can
        // only have come from the file.
        IntStore store(dir, &log);
        store.set("load", 1);
        store.set("lockbtn1", 5);
        store.set("lockbtn1", -7);
        EXPECT_EQ(store.get("lockbtn1"), -7);
        // Each of the three calls changed a value (0 to 1, 0 to 5, 5 to -7), and each change is
        // one write.
        EXPECT_EQ(store.writeCount(), 3u);
    }
    IntStore again(dir, &log);
    EXPECT_EQ(again.get("load"), 1);
    EXPECT_EQ(again.get("lockbtn1"), -7);
    EXPECT_EQ(again.get("other"), 0);
    EXPECT_EQ(errors(), 0);
}

TEST_F(StoreTest, ExtremeValuesRoundTrip) {
    {
        IntStore store(dir, &log);
        // The minimum has no positive counterpart in an int, so code that parsed the digits first
        // and negated afterwards would overflow on it.
        store.set("min", std::numeric_limits<int>::min());
        store.set("max", std::numeric_limits<int>::max());
    }
    IntStore again(dir, &log);
    EXPECT_EQ(again.get("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.get("max"), std::numeric_limits<int>::max());
}

TEST_F(StoreTest, SameValueAgainTouchesNoFileButTellsTheListener) {
    IntStore store(dir, &log);
    std::vector<std::pair<std::string, int>> told;
    store.setListener([&](std::string_view k, int v) { told.emplace_back(std::string(k), v); });
    store.set("load", 1);
    // The inode and the modification time are taken after the one real write; both must be the
    // same after the hundred repeats.
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    std::uint64_t writes = store.writeCount();
    for (int i = 0; i < 100; ++i) store.set("load", 1);  // the loading bar, every frame
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(store.writeCount(), writes);
    EXPECT_EQ(before.st_ino, after.st_ino);  // every real write renames a new file in
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // One call for the first set and one for each of the 100 repeats: the listener hears of every
    // set, changed or not.
    EXPECT_EQ(told.size(), 101u);
    EXPECT_EQ(told.back(), (std::pair<std::string, int>{"load", 1}));
}

TEST_F(StoreTest, ZeroToANeverWrittenKeyIsNoWrite) {
    IntStore store(dir, &log);
    int told = 0;
    store.setListener([&](std::string_view, int) { ++told; });
    // A key that was never written already reads 0, so this changes nothing and the file is not
    // even created, yet the listener is told.
    store.set("load", 0);  // every scene start
    EXPECT_EQ(store.writeCount(), 0u);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(told, 1);
}

TEST_F(StoreTest, ChangedValueIsOnDiskWhenSetReturns) {
    IntStore store(dir, &log);
    store.set("a", 1);
    // Read while the store is still open, which shows that set itself writes and does not leave it
    // to the destructor.
    std::string first = read(file());
    store.set("a", 2);
    std::string second = read(file());
    EXPECT_NE(first, second);
    IntStore other(dir, &log);  // a second reader sees it at once
    EXPECT_EQ(other.get("a"), 2);
    EXPECT_FALSE(fs::exists(dir / "store.dat.tmp"));
}

TEST_F(StoreTest, OddKeysRoundTripExactly) {
    // Keys holding the characters the format uses itself (newline, colon, equals sign), one shaped
    // like an entry and one like a header. They survive because an entry states its key's length,
    // as in "5:alpha=11". The key with a NUL needs its explicit length of 8, or the string would
    // end after "nul".
    const std::vector<std::string> keys = {
        "",
        " ",
        "two words",
        "line\nbreak",
        "\r\n",
        "a=b",
        "=",
        "12:34",
        "3:abc=4",
        "café ☕ 日本",
        std::string("nul\0byte", 8),
        std::string(1000, 'k'),
        "salon-store 1 0 0 0000000000000000",
    };
    {
        IntStore store(dir, &log);
        // Values start at 1, because 0 is also what a missing key reads and would hide a lost
        // entry.
        for (size_t i = 0; i < keys.size(); ++i) store.set(keys[i], static_cast<int>(i) + 1);
    }
    IntStore again(dir, &log);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(again.get(keys[i]), static_cast<int>(i) + 1) << i;
    // "line" and "a" are the starts of "line\nbreak" and "a=b"; they would read non-zero if a key
    // had been cut at its newline or equals sign.
    EXPECT_EQ(again.get("line"), 0);
    EXPECT_EQ(again.get("a"), 0);
    EXPECT_EQ(errors(), 0);
}

TEST_F(StoreTest, CorruptFileIsMovedAsideReportedOnceAndStoreStartsEmpty) {
    fs::create_directories(dir);
    write(file(), "this is not a store\n");
    {
        IntStore store(dir, &log);
        EXPECT_EQ(store.get("load"), 0);
        store.set("load", 1);
        store.set("load", 2);
    }
    // An ASSERT, because the next line takes the first captured entry. The two sets after the move
    // add no further error.
    ASSERT_EQ(errors(), 1);
    const std::string& line = capture.lines()[0].message;
    EXPECT_NE(line.find(file().string()), std::string::npos) << line;
    EXPECT_NE(line.find("store.dat.corrupt-1"), std::string::npos) << line;
    EXPECT_EQ(read(dir / "store.dat.corrupt-1"), "this is not a store\n");
    IntStore again(dir, &log);  // the new file is good
    EXPECT_EQ(again.get("load"), 2);
    EXPECT_EQ(errors(), 1);
}

TEST_F(StoreTest, TruncatedAndDamagedFilesAreCorrupt) {
    {
        IntStore store(dir, &log);
        store.set("alpha", 11);
        store.set("beta", 22);
    }
    // Taken from a store that has closed, as the valid text that each damaged variant is made
    // from.
    const std::string good = read(file());
    std::vector<std::string> bad = {
        good.substr(0, good.size() - 1),  // truncated
        good.substr(0, good.size() / 2),  // torn
        good + "x",                       // extended
        "",                               // empty
        good.substr(0, good.find('\n')),  // header only
    };
    std::string flipped = good;
    // The text ends with two digits and a newline, so this is the tens digit of the last value.
    // Flipping its low bit turns '1' into '0' or '2' into '3': still a digit and the same length,
    // so the entry stays well formed and only the checksum gives it away.
    flipped[flipped.size() - 3] ^= 1;  // a changed digit
    bad.push_back(flipped);
    for (size_t i = 0; i < bad.size(); ++i) {
        write(file(), bad[i]);
        // Errors are counted per round, so the lines of the round before have to go.
        capture.clear();
        IntStore store(dir, &log);
        EXPECT_EQ(store.get("alpha"), 0) << i;
        EXPECT_EQ(errors(), 1) << i;
        // Earlier copies stay in the directory, so the number goes up each round: corrupt-1 for
        // the first variant, corrupt-6 for the sixth. No copy replaces an older one.
        EXPECT_TRUE(fs::exists(dir / ("store.dat.corrupt-" + std::to_string(i + 1)))) << i;
        EXPECT_FALSE(fs::exists(file())) << i;
    }
}

TEST_F(StoreTest, WhatIsNotARegularFileIsLeftUntouchedAndNotWrittenOver) {
    // A FIFO once hung the start (opened before it was checked); a directory
    // was moved aside; a link was followed. Now each is left as it is, and
    // the game plays on from memory.
    struct Case {
        const char* what;
        // Must return void, because ASSERT_EQ inside one of the lambdas expands to a plain return.
        std::function<void(const fs::path&)> make;
        std::string reason;
        fs::file_type type;
    };
    // A valid store holding 1 for the key read below, so reading 0 shows that the link was not
    // followed.
    const std::string elsewhere = IntStore::encode({{"lockbtn", 1}});
    const Case cases[] = {
        {"a directory", [](const fs::path& f) { fs::create_directories(f); }, "it is a directory, not a regular file",
         fs::file_type::directory},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "it is a FIFO, not a regular file", fs::file_type::fifo},
        {"a link to a store",
         [&](const fs::path& f) {
             write(f.parent_path() / "elsewhere.dat", elsewhere);
             fs::create_symlink(f.parent_path() / "elsewhere.dat", f);
         },
         "it is a symbolic link, which the store does not follow", fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty directory. Nothing clears it after the last case, the
        // link, so elsewhere.dat can still be compared after the loop.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(file());
        capture.clear();
        {
            IntStore store(dir, &log);
            EXPECT_EQ(store.get("lockbtn"), 0);
            EXPECT_FALSE(store.writable());
            store.set("lockbtn", 1);
            store.set("load", 1);
            EXPECT_EQ(store.get("lockbtn"), 1);  // in memory
            EXPECT_EQ(store.writeCount(), 0u);
        }
        // Two changes were made but there is one warning: the refusal to write is reported once
        // per store, not once per set.
        EXPECT_EQ(lines(), (std::vector<std::string>{
                               "error: store: " + file().string() + " cannot be used (" + c.reason +
                                   "); it is left untouched and nothing will be written to it: the store starts "
                                   "empty, in memory only",
                               "warning: store: " + file().string() +
                                   " is not written (the file cannot be used): changes are kept in memory only"}));
        // symlink_status looks at the link itself; plain status would report the regular file it
        // points to.
        EXPECT_EQ(fs::symlink_status(file()).type(), c.type);
        EXPECT_FALSE(fs::exists(dir / "store.dat.corrupt-1"));
    }
    EXPECT_EQ(read(dir / "elsewhere.dat"), elsewhere);
}

// Runs `body` as a user that file permissions apply to: as it is, or, when
// the tests run as root (who reads anything), in a child process that gave
// up root. What `body` returns comes back as text; nullopt when root could
// not be given up.
std::optional<std::string> unprivileged(const std::function<std::string()>& body) {
    // The body may run here or in a child, so it must hand back all it learns in the returned
    // string. Changes it makes to captured variables are lost when it ran in a child.
    if (::geteuid() != 0) return body();
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(out[0]);
        // The group goes first: once the user id is no longer root's, the process may not change
        // its group. The exit code only has to be non-zero, which the parent turns into nullopt.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
        const std::string text = body();
        std::size_t done = 0;
        while (done < text.size()) {
            // A pipe may take only part of the text, so the loop goes on from `done` until all of
            // it is written.
            ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // Reads to the end before waiting for the child; the other way round, a child blocked on a
    // full pipe would never exit. The end is seen only because the parent has closed its own write
    // end.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// Opens a store on `dir`, changes one key, and tells what happened: the
// log lines, then the value read.
std::string openAndChange(const fs::path& dir) {
    // A log of its own, not the fixture's: in a forked child, lines captured there would stay in
    // the child's memory.
    Log log;
    CaptureSink capture;
    log.addSink(&capture);
    std::string report;
    {
        IntStore store(dir, &log);
        report = "read " + std::to_string(store.get("lockbtn")) + "\n";
        store.set("lockbtn", 2);
    }
    // Collected after the store has closed, so the "read" line comes first in the report and the
    // log lines follow in order.
    for (const auto& line : capture.lines())
        report += std::string(logLevelName(line.level)) + ": " + line.message + "\n";
    return report;
}

TEST_F(StoreTest, AnUnreadableFileOrDirectoryIsLeftUntouched) {
    // An unreadable file was once taken for corrupt: moved aside, and the
    // next write made a store without the unlocks.
    const std::string unlocks = IntStore::encode({{"lockbtn", 1}});
    const std::string keep =
        "it is left untouched and nothing will be written to it: the store starts empty, in "
        "memory only";
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::all);  // others may write: only the store's own choice keeps the file
    write(file(), unlocks);
    fs::permissions(file(), fs::perms::none);
    auto report = unprivileged([&] { return openAndChange(dir); });
    if (!report) GTEST_SKIP() << "cannot run as a user without root's rights";
    EXPECT_EQ(*report,
              "read 0\n"
              "error: store: " +
                  file().string() + " cannot be used (it cannot be opened: Permission denied); " + keep +
                  "\n"
                  "warning: store: " +
                  file().string() + " is not written (the file cannot be used): changes are kept in memory only\n");
    // The test's own user needs read permission back to compare the content.
    fs::permissions(file(), fs::perms::owner_read);
    EXPECT_EQ(read(file()), unlocks);
    // The file is the directory's only entry: no copy moved aside, no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir, fs::perms::none);
    report = unprivileged([&] { return openAndChange(dir); });
    // Restored before any check, since a failing ASSERT would leave the test with a directory that
    // can be neither read nor cleaned up.
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_TRUE(report);
    // Directory and file are each reported as an error, and the single warning about the unsaved
    // change names the directory as the reason.
    EXPECT_EQ(*report,
              "read 0\n"
              "error: store: cannot open the data directory " +
                  dir.string() +
                  " (Permission denied); nothing will be written to it: changes are kept in memory only\n"
                  "error: store: " +
                  file().string() + " cannot be used (it cannot be opened: Permission denied); " + keep +
                  "\n"
                  "warning: store: " +
                  file().string() +
                  " is not written (the data directory cannot be opened): changes are kept in memory only\n");
    EXPECT_EQ(read(file()), unlocks);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(StoreTest, AnOversizedFileIsCorruptWithoutBeingRead) {
    // A 3 GB sparse file was once read whole before it was called corrupt.
    fs::create_directories(dir);
    { std::ofstream out(file(), std::ios::binary); }
    // Growing the file this way leaves a hole, so it takes almost no disk space. The ull suffix
    // matters: 3 << 30 is 3221225472, more than an int holds.
    fs::resize_file(file(), 3ull << 30);
    IntStore store(dir, &log);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"error: store: " + file().string() +
                                        " is corrupt (3221225472 bytes, more than a store can be); it was "
                                        "moved to " +
                                        (dir / "store.dat.corrupt-1").string() + ", and the store starts empty"}));
    EXPECT_EQ(fs::file_size(dir / "store.dat.corrupt-1"), 3ull << 30);
    EXPECT_TRUE(store.writable());
}

TEST_F(StoreTest, AWriteThatWouldPassTheSizeCapIsRefused) {
    {
        IntStore store(dir, &log);
        store.set("load", 1);
        // The key alone is as long as the cap, so the header and the rest of the entry push the
        // text past it.
        const std::string big(IntStore::kMaxFileBytes, 'k');
        store.set(big, 1);
        EXPECT_EQ(store.get(big), 1);
        // The message must give the size of the whole store, the earlier key included, so it is
        // computed by encoding both entries.
        const std::size_t size = IntStore::encode({{"load", 1}, {big, 1}}).size();
        EXPECT_EQ(lines(), (std::vector<std::string>{"error: store: cannot write " + file().string() +
                                                     " (the store would be " + std::to_string(size) +
                                                     " bytes, more than the 1048576 a store may be); the file keeps "
                                                     "its previous values, and the new ones are kept in memory only"}));
    }
    IntStore again(dir, &log);
    EXPECT_EQ(again.get("load"), 1);
    // Still the one line of the refused write: reopening found a valid file and had nothing to
    // report.
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(StoreTest, ASecondStoreOnTheDirectoryReadsAndNeverWrites) {
    IntStore first(dir, &log);
    first.set("lockbtn1", 1);
    EXPECT_TRUE(first.writable());
    // Another process's temporary file, mid-write: not the second one's to clear.
    write(dir / "store.dat.tmp-999999", "salon-store 1 1");
    {
        IntStore second(dir, &log);
        EXPECT_FALSE(second.writable());
        EXPECT_EQ(second.get("lockbtn1"), 1);
        second.set("other", 5);
        second.set("other", 6);
        EXPECT_EQ(second.get("other"), 6);
        EXPECT_EQ(second.writeCount(), 0u);
        // The first store goes on writing while the second is open; this key must appear in the
        // file at the end.
        first.set("lockbtn2", 1);
        EXPECT_EQ(lines(), (std::vector<std::string>{
                               "warning: store: another process is using the data directory " + dir.string() + "; " +
                                   file().string() +
                                   " is read but nothing will be written to it: changes are kept "
                                   "in memory only",
                               "warning: store: " + file().string() +
                                   " is not written (another process is using the data directory): changes are kept "
                                   "in memory only"}));
        EXPECT_TRUE(fs::exists(dir / "store.dat.tmp-999999"));
    }
    std::string problem;
    // Decodes the file directly, which shows all its entries: both keys of the first store and no
    // "other" from the second.
    auto values = IntStore::decode(read(file()), problem);
    ASSERT_TRUE(values) << problem;
    EXPECT_EQ(*values, (IntStore::Values{{"lockbtn1", 1}, {"lockbtn2", 1}}));
}

TEST_F(StoreTest, TwoProcessesNeverTearTheFile) {
    // Two processes once shared one temporary file and took no lock: a
    // reader saw torn files and keys were lost. Now the first to open the
    // directory writes and the other only reads, whatever the timing.
    fs::create_directories(dir);
    constexpr int kWrites = 150;
    // The starting gate. Nothing is ever written to it: each child blocks reading until the last
    // write end closes and then gets 0, the end of the pipe. That is why the children close their
    // own copies of the write end.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // One pipe per child, which says that its store is open. The parent waits for that byte
        // before going on, so both stores are open before either writes.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            IntStore store(dir, nullptr);
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 0) ::_exit(1);
            for (int i = 1; i <= kWrites; ++i) store.set("writer" + std::to_string(c), i);
            ::_exit(store.writable() ? 10 : 11);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
    }
    ::close(go[0]);
    ::close(go[1]);  // both start writing now
    int torn = 0;
    int reads = 0;
    int exited = 0;
    int codes[2] = {0, 0};
    // Keeps decoding the file while the children run. WNOHANG makes waitpid return at once, and a
    // code of 0 marks a child not yet collected, since both children end with a non-zero code.
    while (exited < 2) {
        // There is no file until the first write has been renamed into place.
        if (fs::exists(file())) {
            std::string problem;
            ++reads;
            if (!IntStore::decode(read(file()), problem)) ++torn;
        }
        for (int c = 0; c < 2; ++c) {
            int status = 0;
            if (codes[c] == 0 && ::waitpid(children[c], &status, WNOHANG) == children[c]) {
                codes[c] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                ++exited;
            }
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Two writers would give 20 and two readers 22, so 21 means one of each.
    ASSERT_EQ(codes[0] + codes[1], 21) << codes[0] << " " << codes[1];  // one writer (10), one reader (11)
    const int owner = codes[0] == 10 ? 0 : 1;
    std::string problem;
    auto values = IntStore::decode(read(file()), problem);
    ASSERT_TRUE(values) << problem;
    // The writer's last value, 150, is there, and the reader's key never reached the file.
    EXPECT_EQ(*values, (IntStore::Values{{"writer" + std::to_string(owner), kWrites}}));
}

TEST_F(StoreTest, ItsLinesReachTheSinksAWorldGetsAfterwards) {
    fs::create_directories(dir);
    write(file(), "damaged");
    WorldOptions options;
    options.dataDirectory = dir;
    World world(options);  // reads the store before any sink is attached
    world.log().addSink(&capture);
    // The line was logged while the World was being built, so the log has to keep early lines and
    // pass them to a sink that is added later.
    EXPECT_EQ(
        lines(),
        (std::vector<std::string>{"error: store: " + file().string() + " is corrupt (bad header); it was moved to " +
                                  (dir / "store.dat.corrupt-1").string() + ", and the store starts empty"}));
    world.log().removeSink(&capture);
}

TEST_F(StoreTest, CrashBetweenTempWriteAndRenameLosesNothing) {
    {
        IntStore store(dir, &log);
        store.set("load", 1);
        store.set("lockbtn", 1);
    }
    // What a crash after writing the temporary file and before the rename
    // leaves: a temp file (complete or torn) next to the previous file.
    write(dir / "store.dat.tmp", "salon-store 1 1 9 00000000");
    {
        IntStore store(dir, &log);
        EXPECT_EQ(store.get("load"), 1);
        EXPECT_EQ(store.get("lockbtn"), 1);
        EXPECT_EQ(errors(), 0);
        // A real write, since the stored value is 1. After it the leftover temporary file must be
        // gone.
        store.set("load", 0);
    }
    IntStore again(dir, &log);
    EXPECT_EQ(again.get("load"), 0);
    EXPECT_EQ(again.get("lockbtn"), 1);
    EXPECT_FALSE(fs::exists(dir / "store.dat.tmp"));
}

TEST_F(StoreTest, KilledWriterNeverLeavesATornFile) {
    // A child process writes changing values as fast as it can and is killed
    // at some instant; every time the file that is left loads cleanly and
    // holds a value the child had set.
    fs::create_directories(dir);
    // The wait before the kill grows by 7 ms a round (2, 9, 16, 23, 30 ms), so the kills fall at
    // different points of the writing. Each round goes on with the file the last one left.
    for (int round = 0; round < 5; ++round) {
        // The child says when its first value is on disk, so the kill always
        // lands in the middle of later writes however slow the machine is.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            IntStore store(dir, nullptr);
            store.set("counter", 1);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            // Has no end of its own; the parent's SIGKILL stops it. Each value differs from the
            // one before, so each set is a real write.
            for (int i = 2;; ++i) store.set("counter", i);
        }
        ::close(ready[1]);
        char byte = 0;
        // Gets 0 instead of 1 if the child ended before its first value was written, because the
        // parent has closed its own write end.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << round;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(2000 + round * 7000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        capture.clear();
        // Opened only after waitpid, when the child is certainly gone and no longer using the
        // directory.
        IntStore store(dir, &log);
        EXPECT_EQ(errors(), 0) << round;
        EXPECT_GT(store.get("counter"), 0) << round;
    }
}

TEST(StoreMemoryOnly, EmptyDirectoryKeepsValuesInMemory) {
    // Without a directory there is no file path, and a changed value does not count as a write.
    IntStore store;
    EXPECT_TRUE(store.file().empty());
    store.set("a", 3);
    EXPECT_EQ(store.get("a"), 3);
    EXPECT_EQ(store.writeCount(), 0u);
}

// The file's text for a body, with the header the format asks for (entry
// count, body length, FNV-1a checksum in hex).
std::string withHeader(size_t entries, const std::string& body) {
    // The standard 64-bit FNV-1a starting value. Each byte is XORed in before the multiplication,
    // and is taken as unsigned so that bytes above 127 are not sign-extended.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : body) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // 16 hex digits and the terminating NUL.
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(h));
    // For "5:alpha=11\n", which is 11 bytes long, the header is "salon-store 1 1 11 " followed by
    // the checksum and a newline.
    return "salon-store 1 " + std::to_string(entries) + " " + std::to_string(body.size()) + " " + sum + "\n" + body;
}

TEST(StoreFormat, AKeyLengthPastTheBodyIsABadEntryHoweverLarge) {
    std::string problem;
    // The same entry with its true length decodes, so the failures below come from the length
    // alone.
    ASSERT_TRUE(IntStore::decode(withHeader(1, "5:alpha=11\n"), problem)) << problem;
    // With 6 the key would take "alpha=" and be followed by a digit, not an equals sign; 11 runs
    // past the 9 bytes left. 4294967296 is 2^32, which becomes 0 if cut to 32 bits, and the last
    // two are 2^64-2 and 2^64-1, which wrap round when added to a position.
    for (const std::string length : {"6", "11", "4294967296", "18446744073709551614", "18446744073709551615"}) {
        problem.clear();
        // The header is computed anew for each body, so its size and checksum match and decoding
        // gets as far as the entry.
        EXPECT_FALSE(IntStore::decode(withHeader(1, length + ":alpha=11\n"), problem)) << length;
        EXPECT_EQ(problem, "bad entry") << length;
    }
}

}  // namespace
}  // namespace engine
