// The rasters kept on disk between starts: a raster comes back as it was
// kept, a file that is not whole (cut short, changed, of another version) is
// ignored, removed and made again, and the directory keeps to its budget.

#include "raster_disk_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include "notices.h"
#include "sprite_cache.h"
#include "support.h"
#include "svg_raster.h"

using namespace testing_support;

namespace {

// Reads in binary so the bytes come back untranslated; a file that can't be opened gives an empty
// string, not an error.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and a caller
// can reopen the file at once.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Compares row by row, since each surface's pitch may include padding after the 4 * w bytes of
// pixels. It assumes four bytes a pixel and doesn't look at the format, which callers check
// themselves.
bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

// Counts entries of any kind, so a leftover temporary file shows up too. The error_code overloads
// keep a missing directory from throwing: the count is then 0.
int filesIn(const std::filesystem::path& dir) {
    int n = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

// Gives each test a fresh directory and one 40 by 30 raster of quadrants.svg to store. The fixture
// owns that surface; the tests free only what load gives them.
class RasterDiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok());
        svg = fileBytes(fixtureContent() / "sprites" / "quadrants.svg");
        std::string error;
        raster = frontend::rasterise(svg, true, 40, 30, error);
        ASSERT_NE(raster, nullptr) << error;
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null check.
    void TearDown() override {
        if (raster != nullptr) SDL_FreeSurface(raster);
    }

    Harness h{fixtureScene("Empty")};
    TempDir dir;
    std::string svg;
    SDL_Surface* raster = nullptr;
};

}  // namespace

TEST_F(RasterDiskCacheTest, KeepsARasterAndGivesItBackAsItWas) {
    // The subdirectory isn't made by the test, so the cache has to create it by the time it
    // stores.
    frontend::RasterDiskCache cache(dir.path() / "pictures");
    const auto key = frontend::RasterDiskCache::key(svg, 40, 30, false);
    EXPECT_EQ(cache.load(key), nullptr) << "nothing kept yet";
    ASSERT_TRUE(cache.store(key, raster));
    EXPECT_EQ(filesIn(dir.path() / "pictures"), 1) << "one file, no temporary one left";
    SDL_Surface* back = cache.load(key);
    ASSERT_NE(back, nullptr);
    // samePixels compares bytes only, so the channel order needs its own check.
    EXPECT_EQ(back->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_TRUE(samePixels(back, raster));
    SDL_FreeSurface(back);
    // Another size, another shape, another picture: not this raster.
    for (const auto& other :
         {frontend::RasterDiskCache::key(svg, 41, 30, false), frontend::RasterDiskCache::key(svg, 40, 31, false),
          frontend::RasterDiskCache::key(svg, 40, 30, true), frontend::RasterDiskCache::key(svg + " ", 40, 30, false)})
        EXPECT_EQ(cache.load(other), nullptr);
    // A new cache on the same directory (the next start) finds it.
    frontend::RasterDiskCache next(dir.path() / "pictures");
    // The surface from the first load is already freed; this one comes from an object that has
    // never stored anything, so it can only have been read from disk.
    back = next.load(key);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(samePixels(back, raster));
    SDL_FreeSurface(back);
}

TEST_F(RasterDiskCacheTest, AFileThatIsNotWholeIsIgnoredRemovedAndMadeAgain) {
    frontend::RasterDiskCache cache(dir.path());
    const auto key = frontend::RasterDiskCache::key(svg, 40, 30, false);
    const auto file = cache.fileFor(key);
    // The damage functions capture nothing, so they convert to plain function pointers; each takes
    // the bytes by value and alters its own copy.
    struct Case {
        const char* what;
        std::string (*damage)(std::string);
    };
    const Case cases[] = {
        {"cut short by a byte", [](std::string b) { return b.substr(0, b.size() - 1); }},
        {"cut after its header", [](std::string b) { return b.substr(0, 72); }},
        {"cut inside its header", [](std::string b) { return b.substr(0, 40); }},
        {"empty", [](std::string) { return std::string(); }},
        {"a byte longer", [](std::string b) { return b + 'x'; }},
        {"a pixel changed",
         [](std::string b) {
             // The offset is 72 + 1800 + 2 = 1874, well past the 72 header bytes. Flipping a bit
             // with xor changes the byte whatever it held, and the length stays right, so a length
             // check alone would miss it.
             b[72 + 4 * 30 * 15 + 2] ^= 0x01;
             return b;
         }},
        {"its width changed",
         [](std::string b) {
             b[12] ^= 0x01;
             return b;
         }},
        {"written by another version",
         [](std::string b) {
             b[11] ^= 0x10;
             return b;
         }},
        {"not one of these files",
         [](std::string b) {
             b[0] = 'x';
             return b;
         }},
    };
    for (const Case& c : cases) {
        // Stored anew each round because the previous load removed the file; every kind of damage
        // starts from a whole one.
        ASSERT_TRUE(cache.store(key, raster)) << c.what;
        // The argument is read and damaged completely before writeBytes truncates the same file.
        writeBytes(file, c.damage(fileBytes(file)));
        EXPECT_EQ(cache.load(key), nullptr) << c.what;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what << ": removed";
    }
    // Through the sprite cache: a damaged file is rasterised again and kept
    // again, whole.
    const engine::Sprite sprite =
        h.world().assets().addSprite("quadrants.svg", fixtureContent() / "sprites" / "quadrants.svg");
    frontend::NoticeBoard notices;
    {
        frontend::SpriteCache first(h.platform().renderer(), notices, 1);
        // Has to come before the first picture call, or that picture would be made without the
        // directory.
        first.keepRastersIn(dir.path());
        ASSERT_NE(first.picture(sprite, 40, 30).texture, nullptr);
        EXPECT_EQ(first.rasterisations(), 1u);
    }
    // The last damaged file was removed by its load, so the one entry left here is the file the
    // sprite cache has just kept. Finding it by listing spares the test from knowing which key the
    // sprite cache used.
    std::filesystem::path kept;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) kept = e.path();
    ASSERT_FALSE(kept.empty());
    // 1000 bytes reach past the 72-byte header but end inside the pixels, so the header is intact
    // and only the data is short.
    writeBytes(kept, fileBytes(kept).substr(0, 1000));  // the game killed while writing it
    // The first pass meets the short file, rasterises once and stores the result; the second finds
    // that file whole and only reads it. Each pass builds a new SpriteCache, so no picture held in
    // memory can answer instead of the disk.
    for (const bool damaged : {true, false}) {
        frontend::SpriteCache next(h.platform().renderer(), notices, 1);
        next.keepRastersIn(dir.path());
        ASSERT_NE(next.picture(sprite, 40, 30).texture, nullptr);
        EXPECT_EQ(next.rasterisations(), damaged ? 1u : 0u) << (damaged ? "made again" : "read from disk");
        EXPECT_EQ(next.rastersRead(), damaged ? 0u : 1u);
    }
    // All three sprite caches share this board, so a damaged file must be replaced without telling
    // the player.
    EXPECT_TRUE(notices.take().empty());
}

TEST_F(RasterDiskCacheTest, ASecondStartRasterisesNothingItKept) {
    const engine::Sprite sprite =
        h.world().assets().addSprite("quadrants.svg", fixtureContent() / "sprites" / "quadrants.svg");
    frontend::NoticeBoard notices;
    // One sprite at three sizes: each size has its own key and therefore its own file.
    const frontend::SpriteCache::Request requests[] = {
        {sprite, 40, 30, nullptr}, {sprite, 300, 300, nullptr}, {sprite, 120, 60, nullptr}};
    for (const int run : {1, 2}) {
        // A new cache on the same directory stands for a new start; only the files carry over from
        // run 1 to run 2.
        frontend::SpriteCache cache(h.platform().renderer(), notices, 4);  // on worker threads
        cache.keepRastersIn(dir.path());
        cache.prepare(requests);
        // The counters are read straight after prepare and before any picture call, so they show
        // the work of prepare alone, which must be finished when it returns.
        EXPECT_EQ(cache.rasterisations(), run == 1 ? 3u : 0u) << "run " << run;
        EXPECT_EQ(cache.rastersRead(), run == 1 ? 0u : 3u) << "run " << run;
        for (const auto& r : requests) {
            const frontend::SpriteCache::Picture p = cache.picture(r.sprite, r.width, r.height);
            EXPECT_EQ(p.width, static_cast<int>(r.width)) << "run " << run;
            EXPECT_EQ(p.height, static_cast<int>(r.height)) << "run " << run;
        }
    }
    // One file per size: the second run added none, and the workers left no temporary files.
    EXPECT_EQ(filesIn(dir.path()), 3);
}

TEST_F(RasterDiskCacheTest, TheDirectoryKeepsToItsBudgetTheFilesUsedLongestAgoGoingFirst) {
    // Only the width in the key varies. The same raster is stored under all three keys, so the
    // files are equally long and a budget can be reckoned in whole files.
    const auto key = [&](int w) { return frontend::RasterDiskCache::key(svg, w, 30, false); };
    std::uintmax_t size = 0;
    {
        frontend::RasterDiskCache cache(dir.path());
        for (const int w : {40, 41, 42}) ASSERT_TRUE(cache.store(key(w), raster));
        size = std::filesystem::file_size(cache.fileFor(key(40)));
        // Three stores in a row would have almost equal times, so the ages are set by hand: 41 is
        // three hours old, 40 two and 42 one.
        const auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(cache.fileFor(key(41)), now - std::chrono::hours(3));
        std::filesystem::last_write_time(cache.fileFor(key(40)), now - std::chrono::hours(2));
        std::filesystem::last_write_time(cache.fileFor(key(42)), now - std::chrono::hours(1));
        // Loading must refresh the file's time. The order from oldest is then 40, 42, 41; without
        // the refresh 41 would be the one to go.
        SDL_Surface* used = cache.load(key(41));  // used now: the newest
        ASSERT_NE(used, nullptr);
        SDL_FreeSurface(used);
        writeBytes(dir.path() / "abc-40x30.px.tmp-99-0", "half");  // left by a writer that was killed
    }
    // Room for exactly two of the three files. No load or store follows before the checks, so both
    // the trimming and the removal of the temporary file happen in the constructor.
    frontend::RasterDiskCache trimmed(dir.path(), 2 * size);
    EXPECT_FALSE(std::filesystem::exists(trimmed.fileFor(key(40)))) << "used longest ago";
    EXPECT_TRUE(std::filesystem::exists(trimmed.fileFor(key(41))));
    EXPECT_TRUE(std::filesystem::exists(trimmed.fileFor(key(42))));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "abc-40x30.px.tmp-99-0"));
    // The two files left add up to exactly 2 * size, so a total equal to the budget doesn't count
    // as over it.
    frontend::RasterDiskCache within(dir.path(), 2 * size);  // within its budget: nothing goes
    EXPECT_EQ(filesIn(dir.path()), 2);
}
