// The photo album on disk: pictures kept newest first, the newest 24 only,
// broken files skipped with one log line each, a write cut short by a kill
// or refused by a full disk leaving the album as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/photo_album.h"
#include "engine/world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xffu);
}

void chunk(std::string& out, const std::string& type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    out += type + data;
    put32(out, crc32(data, crc32(type)));
}

// A grey PNG of width x height pixels of `shade`, written by hand from the
// file format (stored deflate blocks of at most 65535 bytes).
std::string pngOf(int width, int height, unsigned char shade = 128) {
    std::string raw;
    for (int y = 0; y < height; ++y) raw += '\0' + std::string(static_cast<size_t>(width), static_cast<char>(shade));
    std::string z = "\x78\x01";
    for (size_t at = 0; at < raw.size();) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n == raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xff);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xff);
        z += static_cast<char>((~n >> 8) & 0xff);
        z += raw.substr(at, n);
        at += n;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    put32(z, (b << 16) | a);
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

Picture pictureOf(int width, int height, unsigned char shade = 128) {
    return {width, height, pngOf(width, height, shade)};
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PhotoAlbumTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("salon-album-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        dir_ = root_ / "photos";
        log_.addSink(&capture_);
        album_.open(dir_, &log_);
    }
    void TearDown() override {
        log_.removeSink(&capture_);
        fs::remove_all(root_);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const Photo& p : album_.photos()) out.push_back(p.file);
        return out;
    }
    int errors() const {
        int n = 0;
        for (const auto& line : capture_.lines()) n += line.level == LogLevel::Error ? 1 : 0;
        return n;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_, ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path root_, dir_;
    Log log_;
    CaptureSink capture_;
    PhotoAlbum album_;
};

TEST_F(PhotoAlbumTest, KeptPicturesAreListedNewestFirstWithTheirSizes) {
    EXPECT_TRUE(album_.photos().empty());
    EXPECT_FALSE(fs::exists(dir_)) << "nothing made before the first picture";
    for (int k = 1; k <= 3; ++k) {
        auto photo = album_.keep(pictureOf(4 * k, 6 * k));
        ASSERT_TRUE(photo.has_value());
        EXPECT_EQ(photo->number, static_cast<std::uint64_t>(k));
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"photo-000003.png", "photo-000002.png", "photo-000001.png"}));
    const std::vector<Photo> photos = album_.photos();
    EXPECT_EQ(photos[0].width, 12);
    EXPECT_EQ(photos[0].height, 18);
    EXPECT_EQ(photos[0].bytes, pngOf(12, 18).size());
    EXPECT_EQ(readFile(photos[2].path), pngOf(4, 6)) << "the camera's bytes, as they were";
    EXPECT_EQ(album_.writeCount(), 3u);
    EXPECT_EQ(errors(), 0);
}

// The newest 24 stay: the 24th keeps them all, the 25th drops the first,
// the 26th the second.
TEST_F(PhotoAlbumTest, TheNewest24AreKept) {
    for (int k = 1; k <= 24; ++k) ASSERT_TRUE(album_.keep(pictureOf(2, 3)));
    EXPECT_EQ(album_.photos().size(), 24u);
    EXPECT_TRUE(fs::exists(dir_ / "photo-000001.png"));
    ASSERT_TRUE(album_.keep(pictureOf(2, 3)));
    std::vector<std::string> kept = files();
    ASSERT_EQ(kept.size(), 24u);
    EXPECT_EQ(kept.front(), "photo-000025.png");
    EXPECT_EQ(kept.back(), "photo-000002.png");
    EXPECT_FALSE(fs::exists(dir_ / "photo-000001.png"));
    ASSERT_TRUE(album_.keep(pictureOf(2, 3)));
    EXPECT_EQ(files().back(), "photo-000003.png");
    EXPECT_EQ(names().size(), 24u) << "nothing else is left in the directory";
}

// Files of the album's names that are not whole pictures: each is skipped
// with one line naming it (once, however often the album is read), the
// others are listed, and the next picture is numbered after all of them.
TEST_F(PhotoAlbumTest, ABrokenFileIsSkippedWithALogLine) {
    const std::string good = pngOf(4, 6);
    std::string damaged = good;
    damaged[40] = static_cast<char>(damaged[40] ^ 0x20);
    std::string badHeader = good;
    badHeader[12] = 'X';  // the first chunk is not the header
    const struct {
        const char* file;
        std::string bytes;
        const char* problem;
    } broken[] = {
        {"photo-000002.png", "", "not a PNG file"},
        {"photo-000003.png", "a text file", "not a PNG file"},
        {"photo-000004.png", good.substr(0, good.size() - 12), "cut short (no end chunk)"},
        {"photo-000005.png", good.substr(0, 60), "cut short (a chunk runs past the end of the file)"},
        {"photo-000006.png", damaged, "damaged (the checksum of a chunk does not match)"},
        {"photo-000007.png", badHeader, "damaged (the checksum of a chunk does not match)"},
        {"photo-000008.png", good + "more", "bytes after the end chunk"},
    };
    ASSERT_TRUE(album_.keep(pictureOf(4, 6)));
    for (const auto& b : broken) std::ofstream(dir_ / b.file, std::ios::binary) << b.bytes;
    std::ofstream(dir_ / "photo-000009.png", std::ios::binary) << good;
    std::ofstream(dir_ / "holiday.png", std::ios::binary) << good;   // not one of ours: not listed
    std::ofstream(dir_ / "photo-10.png", std::ios::binary) << good;  // not our spelling
    EXPECT_EQ(files(), (std::vector<std::string>{"photo-000009.png", "photo-000001.png"}));
    for (const auto& b : broken)
        EXPECT_TRUE(capture_.contains("photo: " + (dir_ / b.file).string() + " is skipped: " + b.problem)) << b.file;
    EXPECT_EQ(errors(), 7);
    album_.photos();
    EXPECT_EQ(errors(), 7) << "each broken file is told once";
    auto next = album_.keep(pictureOf(4, 6));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->file, "photo-000010.png");
}

TEST_F(PhotoAlbumTest, CheckPngReadsTheSizeFromTheHeader) {
    int w = 0, h = 0;
    std::string problem;
    EXPECT_TRUE(PhotoAlbum::checkPng(pngOf(720, 1080), w, h, problem)) << problem;
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1080);
    EXPECT_FALSE(PhotoAlbum::checkPng(pngOf(720, 1080).substr(0, 100), w, h, problem));
}

TEST_F(PhotoAlbumTest, NamesAreNumberedOneWay) {
    EXPECT_EQ(PhotoAlbum::fileName(7), "photo-000007.png");
    EXPECT_EQ(PhotoAlbum::fileName(1234567), "photo-1234567.png");
    EXPECT_EQ(PhotoAlbum::numberOf("photo-000007.png"), 7u);
    EXPECT_EQ(PhotoAlbum::numberOf("photo-1234567.png"), 1234567u);
    for (const char* other : {"photo-7.png", "photo-000000.png", "photo-00000a.png", "photo-000007.png.tmp-12",
                              "Photo-000007.png", "photo-000007.PNG", "photo-.png"})
        EXPECT_FALSE(PhotoAlbum::numberOf(other).has_value()) << other;
}

// What a write cut short leaves, a temporary file, is never listed, and the
// next opening clears it (unless the directory is another process's).
TEST_F(PhotoAlbumTest, ALeftoverTemporaryFileIsNotAPicture) {
    ASSERT_TRUE(album_.keep(pictureOf(4, 6)));
    const std::string half = pngOf(4, 6).substr(0, 30);
    std::ofstream(dir_ / "photo-000002.png.tmp-99999", std::ios::binary) << half;
    EXPECT_EQ(files(), (std::vector<std::string>{"photo-000001.png"}));
    PhotoAlbum other;
    other.open(dir_, &log_, false);
    EXPECT_TRUE(fs::exists(dir_ / "photo-000002.png.tmp-99999"));
    PhotoAlbum owner;
    owner.open(dir_, &log_);
    EXPECT_EQ(names(), (std::vector<std::string>{"photo-000001.png"}));
    EXPECT_EQ(errors(), 0);
}

// A full disk (here: a limit on the size of files this process may write)
// is told once in the log; the pictures kept, the directory and the next
// number are as they were.
TEST_F(PhotoAlbumTest, AFullDiskIsToldAndChangesNothingElse) {
    ASSERT_TRUE(album_.keep(pictureOf(4, 6, 10)));
    ASSERT_TRUE(album_.keep(pictureOf(4, 6, 20)));
    const std::vector<std::string> before = names();
    const std::string second = readFile(dir_ / "photo-000002.png");

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<Photo> kept = album_.keep(pictureOf(200, 300));
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(kept.has_value());
    ASSERT_EQ(errors(), 1);
    const std::string& line = capture_.lines().back().message;
    EXPECT_EQ(line.rfind("photo: the picture could not be kept (cannot write ", 0), 0u) << line;
    EXPECT_NE(line.find("the pictures kept are as they were"), std::string::npos) << line;
    EXPECT_EQ(names(), before) << "no temporary file is left";
    EXPECT_EQ(readFile(dir_ / "photo-000002.png"), second);
    EXPECT_EQ(files(), (std::vector<std::string>{"photo-000002.png", "photo-000001.png"}));
    EXPECT_EQ(album_.writeCount(), 2u);
    auto next = album_.keep(pictureOf(4, 6));
    ASSERT_TRUE(next) << "the disk has room again";
    EXPECT_EQ(next->file, "photo-000003.png");
}

// Two games on one data directory: another keeps a picture under the number
// this one chose, after this one read the directory and before its picture
// takes its name. The other's picture stays as it was; this one takes the
// next number. When every number it tries is taken, it is told and nothing
// of the others changes.
TEST_F(PhotoAlbumTest, APictureNeverReplacesOneAnotherGameKeptMeanwhile) {
    ASSERT_TRUE(album_.keep(pictureOf(4, 6, 10)));
    PhotoAlbum other;
    other.open(dir_, &log_, false);
    std::vector<std::string> tried;
    album_.setBeforeNaming([&](const fs::path& name) {
        tried.push_back(name.filename().string());
        if (tried.size() == 1) {
            EXPECT_TRUE(other.keep(pictureOf(4, 6, 20)).has_value());
        }
    });
    const std::optional<Photo> mine = album_.keep(pictureOf(6, 9, 30));
    ASSERT_TRUE(mine);
    EXPECT_EQ(tried, (std::vector<std::string>{"photo-000002.png", "photo-000003.png"}));
    EXPECT_EQ(mine->file, "photo-000003.png");
    EXPECT_EQ(readFile(dir_ / "photo-000002.png"), pngOf(4, 6, 20)) << "the other game's picture is kept";
    EXPECT_EQ(readFile(dir_ / "photo-000003.png"), pngOf(6, 9, 30));
    EXPECT_EQ(names(), (std::vector<std::string>{"photo-000001.png", "photo-000002.png", "photo-000003.png"}))
        << "no temporary file is left";
    EXPECT_EQ(errors(), 0);

    // Every number taken before this picture gets to it.
    tried.clear();
    album_.setBeforeNaming([&](const fs::path& name) {
        tried.push_back(name.filename().string());
        std::ofstream(name, std::ios::binary) << "another game's " << name.filename().string();
    });
    EXPECT_FALSE(album_.keep(pictureOf(6, 9, 40)));
    EXPECT_EQ(tried.size(), static_cast<size_t>(PhotoAlbum::kNamingAttempts));
    EXPECT_EQ(tried.front(), "photo-000004.png");
    ASSERT_EQ(errors(), 1);
    const std::string& line = capture_.lines().back().message;
    EXPECT_EQ(line.rfind("photo: the picture could not be kept (every number up to photo-000011.png is taken", 0), 0u)
        << line;
    EXPECT_EQ(readFile(dir_ / "photo-000004.png"), "another game's photo-000004.png");
    EXPECT_EQ(readFile(dir_ / "photo-000002.png"), pngOf(4, 6, 20));
    for (const std::string& name : names()) EXPECT_TRUE(PhotoAlbum::numberOf(name).has_value()) << name;
}

// Storage that refuses (the album's directory cannot be made) is the same:
// one line, nothing kept, nothing thrown.
TEST_F(PhotoAlbumTest, RefusedStorageIsToldAndNothingIsKept) {
    std::ofstream(dir_) << "a file where the directory should be";
    EXPECT_FALSE(album_.keep(pictureOf(4, 6)).has_value());
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(album_.photos().empty());
    PhotoAlbum none;  // never opened: keeps no files
    none.open({}, &log_);
    EXPECT_FALSE(none.keep(pictureOf(4, 6)).has_value());
    EXPECT_EQ(errors(), 2);
}

// Storage that lasts only this visit (a browser refusing the page its
// storage): each picture is kept for now and says, once, that it could not
// be kept beyond the visit; an album on lasting storage says nothing.
TEST_F(PhotoAlbumTest, StorageOfThisVisitOnlyIsToldForEachPicture) {
    ASSERT_TRUE(album_.keep(pictureOf(4, 6)));
    album_.setStorageLastsThisVisitOnly(true);
    ASSERT_TRUE(album_.keep(pictureOf(4, 6)));
    ASSERT_TRUE(album_.keep(pictureOf(4, 6)));
    std::vector<std::string> warnings;
    for (const auto& line : capture_.lines())
        if (line.level == LogLevel::Warning) warnings.push_back(line.message);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "photo: photo-000002.png could not be kept beyond this visit (the storage is refused)",
                            "photo: photo-000003.png could not be kept beyond this visit (the storage is refused)"}));
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(files().size(), 3u) << "kept for this visit";
}

// A picture that is not a whole PNG is refused before anything is written.
TEST_F(PhotoAlbumTest, ACameraPictureThatIsNoPngIsRefused) {
    EXPECT_FALSE(album_.keep({4, 6, "not a picture"}).has_value());
    EXPECT_EQ(errors(), 1);
    EXPECT_FALSE(fs::exists(dir_));
}

// Killed at any moment while pictures are written, the album lists only
// whole pictures, and after the next opening nothing else is left.
TEST_F(PhotoAlbumTest, AKillWhileWritingLeavesTheAlbumSound) {
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PhotoAlbum writer;
            writer.open(dir_, nullptr);
            for (unsigned char shade = 0;; ++shade) writer.keep(pictureOf(300, 450, shade));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        PhotoAlbum reader;
        reader.open(dir_, &log_);
        const std::vector<Photo> photos = reader.photos();
        EXPECT_LE(photos.size(), PhotoAlbum::kKept);
        for (const Photo& p : photos) EXPECT_EQ(readFile(p.path).size(), pngOf(300, 450).size()) << p.file;
        for (const std::string& name : names()) EXPECT_TRUE(PhotoAlbum::numberOf(name).has_value()) << name;
    }
    EXPECT_EQ(errors(), 0);
}

// take() asks the world's camera and tells the world's observers.
TEST(PhotoAlbumTake, APictureKeptIsAPhotoEvent) {
    struct Events : WorldObserver {
        void onEvent(std::string_view name, std::span<const Field> fields) override {
            std::string line(name);
            for (const auto& [k, v] : fields) line += " " + std::string(k) + "=" + std::string(v);
            lines.push_back(line);
        }
        std::vector<std::string> lines;
    } events;
    const fs::path dir = fs::temp_directory_path() / ("salon-album-take-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    World world;
    world.addObserver(&events);
    CaptureSink capture;
    world.log().addSink(&capture);
    PhotoAlbum& album = photoAlbum(world);
    EXPECT_EQ(&album, &photoAlbum(world));
    album.open(dir, &world.log());
    EXPECT_FALSE(album.take(world).has_value()) << "no camera";
    EXPECT_TRUE(capture.contains("photo: the picture could not be kept (this game has no camera); the game goes on"));
    album.setCamera([](Picture& p, std::string&) {
        p = pictureOf(6, 9);
        return true;
    });
    ASSERT_TRUE(album.take(world).has_value());
    album.setCamera([](Picture&, std::string& error) {
        error = "the window is gone";
        return false;
    });
    EXPECT_FALSE(album.take(world).has_value());
    EXPECT_TRUE(capture.contains("photo: the picture could not be kept (the window is gone); the game goes on"));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"photo file=photo-000001.png width=6 height=9 bytes=" +
                                                      std::to_string(pngOf(6, 9).size())}));
    world.removeObserver(&events);
    world.log().removeSink(&capture);
    fs::remove_all(dir);
}
}  // namespace
}  // namespace engine
