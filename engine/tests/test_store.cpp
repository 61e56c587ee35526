#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/log.h"
#include "engine/store.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
protected:
    fs::path dir;
    Log log;
    CaptureSink capture;

    StoreTest() {
        dir = fs::temp_directory_path() / ("salon-store-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        log.addSink(&capture);
    }
    ~StoreTest() override { fs::remove_all(dir); }

    fs::path file() const { return dir / IntStore::kFileName; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    int errors() const {
        int n = 0;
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
        IntStore store(dir, &log);
        store.set("load", 1);
        store.set("lockbtn1", 5);
        store.set("lockbtn1", -7);
        EXPECT_EQ(store.get("lockbtn1"), -7);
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
    EXPECT_EQ(told.size(), 101u);
    EXPECT_EQ(told.back(), (std::pair<std::string, int>{"load", 1}));
}

TEST_F(StoreTest, ZeroToANeverWrittenKeyIsNoWrite) {
    IntStore store(dir, &log);
    int told = 0;
    store.setListener([&](std::string_view, int) { ++told; });
    store.set("load", 0);  // every scene start
    EXPECT_EQ(store.writeCount(), 0u);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(told, 1);
}

TEST_F(StoreTest, ChangedValueIsOnDiskWhenSetReturns) {
    IntStore store(dir, &log);
    store.set("a", 1);
    std::string first = read(file());
    store.set("a", 2);
    std::string second = read(file());
    EXPECT_NE(first, second);
    IntStore other(dir, &log);  // a second reader sees it at once
    EXPECT_EQ(other.get("a"), 2);
    EXPECT_FALSE(fs::exists(dir / "store.dat.tmp"));
}

TEST_F(StoreTest, OddKeysRoundTripExactly) {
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
        for (size_t i = 0; i < keys.size(); ++i) store.set(keys[i], static_cast<int>(i) + 1);
    }
    IntStore again(dir, &log);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(again.get(keys[i]), static_cast<int>(i) + 1) << i;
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
    const std::string good = read(file());
    std::vector<std::string> bad = {
        good.substr(0, good.size() - 1),  // truncated
        good.substr(0, good.size() / 2),  // torn
        good + "x",                       // extended
        "",                               // empty
        good.substr(0, good.find('\n')),  // header only
    };
    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 1;  // a changed digit
    bad.push_back(flipped);
    for (size_t i = 0; i < bad.size(); ++i) {
        write(file(), bad[i]);
        capture.clear();
        IntStore store(dir, &log);
        EXPECT_EQ(store.get("alpha"), 0) << i;
        EXPECT_EQ(errors(), 1) << i;
        EXPECT_TRUE(fs::exists(dir / ("store.dat.corrupt-" + std::to_string(i + 1)))) << i;
        EXPECT_FALSE(fs::exists(file())) << i;
    }
}

TEST_F(StoreTest, UnreadableFileIsMovedAside) {
    fs::create_directories(file());  // a directory where the file should be
    IntStore store(dir, &log);
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(fs::is_directory(dir / "store.dat.corrupt-1"));
    store.set("k", 3);
    IntStore again(dir, &log);
    EXPECT_EQ(again.get("k"), 3);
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
            for (int i = 2;; ++i) store.set("counter", i);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << round;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(2000 + round * 7000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        capture.clear();
        IntStore store(dir, &log);
        EXPECT_EQ(errors(), 0) << round;
        EXPECT_GT(store.get("counter"), 0) << round;
    }
}

TEST(StoreMemoryOnly, EmptyDirectoryKeepsValuesInMemory) {
    IntStore store;
    EXPECT_TRUE(store.file().empty());
    store.set("a", 3);
    EXPECT_EQ(store.get("a"), 3);
    EXPECT_EQ(store.writeCount(), 0u);
}

}  // namespace
}  // namespace engine
