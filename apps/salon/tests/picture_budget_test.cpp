// What a picture may cost the window: a raster within 4096 pixels a side and
// 8,388,608 in all, at most 33,554,432 pixels rasterised for one frame (the
// rest in the next frames), sprite files of at most 8 MiB, SVGs of at most
// 10,000 tags and 10,000 points (1,000 in one shape). What passes is said
// once, naming the file. The textures kept are within 96 MiB, and a sprite
// keeps no more of its file than the file holds.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "alloc_counter.h"
#include "notices.h"
#include "support.h"

using namespace testing_support;

namespace {

struct Fixture {
    Harness h{fixtureScene("Empty", 540, 810)};
    TempDir dir;
    frontend::NoticeBoard notices;

    engine::Sprite sprite(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.path() / name, std::ios::binary) << bytes;
        return h.world().assets().addSprite(name, dir.path() / name);
    }
    // Lines said about `name`, taken.
    std::vector<std::string> said(const std::string& name) {
        std::vector<std::string> out;
        for (auto& n : notices.take())
            if (n.message.find((dir.path() / name).string()) != std::string::npos) out.push_back(n.message);
        return out;
    }
};

std::string svg(const std::string& size, const std::string& inside = "<rect width=\"100%\" height=\"100%\"/>") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + inside + "</svg>";
}

// A path of `points` points.
std::string path(int points) {
    std::string d = "M 0 0";
    for (int i = 1; i < points; ++i) d += " L " + std::to_string(i % 97) + " " + std::to_string(i % 89);
    return "<path d=\"" + d + "\" fill=\"none\" stroke=\"#000\"/>";
}

}  // namespace

TEST(PictureBudget, AThinPictureIsRasterisedWithinTheBudgetOnBothSidesAndSaidOnce) {
    // A 110-byte SVG of 1x2000 drawn into a 540x810 box was rasterised at
    // its own aspect: 540 x 1,080,000 pixels, 2.3 GB (1x4000: twice that).
    struct Case {
        const char* name;
        std::string svg;
        float width, height;  // drawn at
        int threads;
        int rasterWidth, rasterHeight;  // the largest within 4096 a side and 8,388,608 in all
    };
    const Case cases[] = {
        {"thin.svg", svg("width=\"1\" height=\"2000\""), 540, 810, 1, 2, 4000},
        {"thin-view.svg", svg("width=\"1\" height=\"2000\" viewBox=\"0 0 1 2000\""), 540, 810, 4, 2, 4000},
        {"thinner.svg", svg("width=\"1\" height=\"4000\""), 540, 810, 1, 1, 4000},
        {"tall.svg", svg("width=\"1\" height=\"100\""), 540, 810, 4, 40, 4000},
        {"flat.svg", svg("width=\"4000\" height=\"1\""), 810, 540, 1, 4000, 1},
        // A nested <svg> the library sizes the picture by: the box it is
        // asked to fit into holds it all the same.
        {"nested.svg",
         svg("width=\"100\" height=\"100\"", "<svg width=\"2000\" height=\"1\"/><rect width=\"9\" height=\"9\"/>"), 540,
         810, 1, 4096, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.h.ok());
        frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, c.threads);
        const engine::Sprite s = f.sprite(c.name, c.svg);
        const frontend::SpriteCache::Request request{s, c.width, c.height, nullptr};
        cache.prepare(std::span(&request, 1));
        const frontend::SpriteCache::Picture p = cache.picture(s, c.width, c.height);
        ASSERT_NE(p.texture, nullptr);
        EXPECT_EQ(p.width, c.rasterWidth);
        EXPECT_EQ(p.height, c.rasterHeight);
        const auto lines = f.said(c.name);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("is larger than a picture may be rasterised (4096 pixels a side, 8388608 in all)"),
                  std::string::npos)
            << lines[0];
        cache.endFrame();
        cache.picture(s, c.width * 0.5f, c.height * 0.5f);
        EXPECT_TRUE(f.said(c.name).empty()) << "said once";
    }
}

TEST(PictureBudget, SpriteFilesPastTheirBudgetAreSaidOnceAndNotDrawn) {
    // A 1 GB sprite peaked at 15 GB; a stroked path of 10,000 points stalled
    // the window for 6.5 s.
    std::string shapes1000, shapes1001;
    for (int i = 0; i < 10; ++i) shapes1000 += path(1000);
    shapes1001 = shapes1000 + path(1000);
    std::string tags;
    for (int i = 0; i < 10000; ++i) tags += "<g/>";
    const std::string size = "width=\"50\" height=\"50\" viewBox=\"0 0 100 100\"";
    // An SVG of exactly `bytes` bytes, padded with a comment.
    const auto ofBytes = [&](std::size_t bytes) {
        const std::size_t bare = svg(size, "<!---->").size();
        return svg(size, "<!--" + std::string(bytes - bare, ' ') + "-->");
    };
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0", 29);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // nullptr: drawn
    };
    const Case cases[] = {
        {"big.svg", ofBytes(8388609), "its file is 8388609 bytes, more than a sprite may be (8388608)"},
        {"big-ok.svg", ofBytes(8388608), nullptr},
        {"shape.svg", svg(size, path(1001)), "it is too complex to draw (a shape of 1001 points, more than 1000)"},
        {"shape-ok.svg", svg(size, path(1000)), nullptr},
        {"points.svg", svg(size, shapes1001), "it is too complex to draw (11000 points in all, more than 10000)"},
        {"points-ok.svg", svg(size, shapes1000), nullptr},
        {"tags.svg", svg(size, tags + "<g/>"), "it is too complex to draw (10002 tags, more than 10000)"},
        {"tags-ok.svg", svg(size, tags.substr(4)), nullptr},
        {"huge.png", png, "it is 5000x5000 pixels, more than a picture may be (4096 a side, 8388608 in all)"},
    };
    Fixture f;
    ASSERT_TRUE(f.h.ok());
    frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Sprite s = f.sprite(c.name, c.bytes);
        for (int i = 0; i < 3; ++i) {
            const frontend::SpriteCache::Picture p = cache.picture(s, 50, 50);
            EXPECT_EQ(p.texture == nullptr, c.why != nullptr);
        }
        const auto lines = f.said(c.name);
        if (c.why == nullptr) {
            EXPECT_TRUE(lines.empty()) << lines[0];
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << "said once";
        EXPECT_EQ(lines[0], "the sprite " + (f.dir.path() / c.name).string() + " is not drawn: " + c.why);
    }
}

TEST(PictureBudget, AFrameRasterisesAtMostItsBudgetAndTheRestInTheNextFrames) {
    // Ten 2048x2048 pictures (4,194,304 pixels each): eight fit a frame's
    // 33,554,432, the other two come a frame later.
    Fixture f;
    ASSERT_TRUE(f.h.ok());
    frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, 4);
    std::vector<frontend::SpriteCache::Request> requests;
    for (int i = 0; i < 10; ++i)
        requests.push_back(
            {f.sprite("p" + std::to_string(i) + ".svg", svg("width=\"64\" height=\"64\"")), 2048.0f, 2048.0f, nullptr});
    cache.prepare(requests);
    EXPECT_EQ(cache.rasterisations(), 8u);
    int drawn = 0;
    for (const auto& r : requests) drawn += cache.picture(r.sprite, r.width, r.height).texture != nullptr ? 1 : 0;
    EXPECT_EQ(drawn, 8) << "the rest wait for the next frame, also when asked for outside prepare()";
    EXPECT_EQ(cache.rasterisations(), 8u);
    cache.endFrame();
    cache.prepare(requests);
    EXPECT_EQ(cache.rasterisations(), 10u);
    for (const auto& r : requests) EXPECT_NE(cache.picture(r.sprite, r.width, r.height).texture, nullptr);
    EXPECT_TRUE(f.notices.take().empty());
}

TEST(PictureBudget, TexturesAreKeptWithinTheirBytesTheOldestFirstAndNeverOneThisFrameDraws) {
    // 96 MiB of textures at 4 bytes a pixel: six pictures of 2048x2048
    // (16 MiB each). Past it the textures drawn longest ago go, but never
    // one the frame being drawn uses, however many it draws.
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kBudget = 96 * kMiB;
    constexpr std::size_t kPicture = 16 * kMiB;
    struct Case {
        const char* name;
        int threads;
        bool prepared;  // asked for through prepare() first, as a frame does
    };
    const Case cases[] = {{"one thread, prepared", 1, true}, {"workers, prepared", 4, true}, {"drawn only", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.h.ok());
        frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, c.threads);
        std::vector<engine::Sprite> p;
        for (int i = 0; i < 9; ++i)
            p.push_back(f.sprite("m" + std::to_string(i) + ".svg", svg("width=\"64\" height=\"64\"")));
        // One frame drawing these pictures; whether each came out.
        const auto frame = [&](std::vector<int> drawn) {
            std::vector<frontend::SpriteCache::Request> requests;
            for (int i : drawn) requests.push_back({p[static_cast<std::size_t>(i)], 2048.0f, 2048.0f, nullptr});
            if (c.prepared) cache.prepare(requests);
            bool all = true;
            for (const auto& r : requests) all = all && cache.picture(r.sprite, r.width, r.height).texture != nullptr;
            cache.endFrame();
            return all;
        };
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(frame({i}));  // m0 drawn longest ago, m5 last
        EXPECT_EQ(cache.textureBytes(), kBudget) << "at the budget: nothing goes";
        EXPECT_EQ(cache.textureCount(), 6u);
        EXPECT_EQ(cache.rasterisations(), 6u);

        // m0 is drawn again and m6 is new: the oldest not drawn now, m1, goes.
        ASSERT_TRUE(frame({0, 6}));
        EXPECT_EQ(cache.rasterisations(), 7u) << "m0 was kept";
        EXPECT_EQ(cache.textureBytes(), kBudget);
        ASSERT_TRUE(frame({2, 3, 4, 5, 6, 0}));
        EXPECT_EQ(cache.rasterisations(), 7u) << "m2 to m6 and m0 were all kept";
        ASSERT_TRUE(frame({1}));
        EXPECT_EQ(cache.rasterisations(), 8u) << "m1 had gone";
        EXPECT_EQ(cache.textureBytes(), kBudget);

        // One frame drawing eight pictures (128 MiB): every one of them is
        // drawn and kept for that frame, over the budget. (Drawn without
        // prepare(), a picture the frame draws later is not known yet.)
        if (!c.prepared) continue;
        ASSERT_TRUE(frame({0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(cache.textureBytes(), 8 * kPicture);
        EXPECT_EQ(cache.textureCount(), 8u);
        // The next picture made brings the rest back within the budget.
        ASSERT_TRUE(frame({8}));
        EXPECT_EQ(cache.textureBytes(), kBudget);
        EXPECT_EQ(cache.textureCount(), 6u);
        EXPECT_TRUE(f.notices.take().empty());
    }
}

TEST(PictureBudget, ASpriteKeepsNoMoreOfItsFileThanTheFileHolds) {
    // Each sprite read kept a string of the file budget's size (8 MiB): the
    // browser's memory grew by that for every sprite a scene drew.
    Fixture f;
    ASSERT_TRUE(f.h.ok());
    frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, 1);
    std::size_t files = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string text =
            svg("width=\"64\" height=\"64\"", std::string(static_cast<std::size_t>(i) * 1000, ' '));
        files += text.size();
        ASSERT_NE(cache.picture(f.sprite("k" + std::to_string(i) + ".svg", text), 64, 64).texture, nullptr);
    }
    EXPECT_GE(cache.fileBytes(), files);
    EXPECT_LE(cache.fileBytes(), files + 20 * 64) << "what the files hold, give or take a few bytes each";
}

TEST(PictureBudget, APictureThatRunsOutOfMemoryIsSkippedWithOneLineAndTheOthersAreDrawn) {
    // Memory running out (every allocation of 200,000 bytes or more refused,
    // as std::bad_alloc) while a sprite's file is read, while its bands are
    // rasterised on the workers, or while its raster is kept on disk: that
    // picture is skipped with one error line, the others are drawn, and
    // nothing is tried again.
    struct Case {
        const char* name;
        int threads;
        bool readBefore;  // the file read (a small raster) before memory runs out
        bool onDisk;      // rasters kept on disk
        const char* line;
    };
    const Case cases[] = {
        {"reading the file", 1, false, false, "the sprite FILE is not drawn: out of memory"},
        {"bands on the workers", 4, true, false, "cannot draw the sprite FILE: out of memory"},
        {"kept on disk", 4, true, true, "cannot draw the sprite FILE: out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.h.ok());
        TempDir rasters;
        frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, c.threads);
        if (c.onDisk) cache.keepRastersIn(rasters.path());
        // 300 KB of SVG (each band copies its text), and a small one.
        const engine::Sprite big = f.sprite(
            "big.svg", svg("width=\"64\" height=\"64\" viewBox=\"0 0 64 64\"",
                           "<rect width=\"64\" height=\"32\" fill=\"#f00\"/><!--" + std::string(300000, ' ') + "-->"));
        const engine::Sprite small = f.sprite("small.svg", svg("width=\"64\" height=\"64\""));
        if (c.readBefore) {
            ASSERT_NE(cache.picture(big, 16, 16).texture, nullptr);
            cache.endFrame();
        }
        const std::vector<frontend::SpriteCache::Request> requests{{big, 1024, 1024, nullptr},
                                                                   {small, 64, 64, nullptr}};
        for (int frame = 0; frame < 3; ++frame) {
            const std::uint64_t refused = engine::testing::AllocationFailure::refused();
            {
                engine::testing::AllocationFailure outOfMemory(200000);
                cache.prepare(requests);
                EXPECT_EQ(cache.picture(big, 1024, 1024).texture, nullptr);
                EXPECT_NE(cache.picture(small, 64, 64).texture, nullptr);
            }
            if (frame == 0) {
                EXPECT_GT(engine::testing::AllocationFailure::refused(), refused);
            }
            cache.endFrame();
        }
        const auto lines = f.said("big.svg");
        ASSERT_EQ(lines.size(), 1u) << "said once";
        std::string line = c.line;
        line.replace(line.find("FILE"), 4, (f.dir.path() / "big.svg").string());
        EXPECT_EQ(lines[0], line);
    }
}

TEST(PictureBudget, AFrameThatRunsOutOfMemoryBetweenItsPicturesSaysSoOnceAndDrawsThemAsTheyCome) {
    // Memory running out (every allocation of 100,000 bytes or more refused)
    // while a frame's pictures are being laid out, outside the rasterising
    // of any one picture: while the frame's list of pictures to make grows
    // (2,500 of them on one thread), or while the workers' tasks are listed
    // after the bands of two large pictures were given their surfaces (the
    // list of pictures grown in a frame before). The frame makes nothing,
    // the surfaces already made are freed, one line says it, and the
    // pictures are made as they are drawn once there is memory again.
    constexpr int kMany = 2500;
    struct Case {
        const char* name;
        int threads;
        bool grownBefore;  // a frame of kMany pictures drawn before memory runs out
        int banded;        // large pictures (cut into bands) first in the frame
    };
    const Case cases[] = {{"the frame's list", 1, false, 0}, {"the workers' tasks, bands made", 4, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.h.ok());
        frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, c.threads);
        const engine::Sprite s = f.sprite("many.svg", svg("width=\"64\" height=\"64\" viewBox=\"0 0 64 64\""));
        // A frame asking for the picture at kMany sizes never made before,
        // after its large ones.
        const auto frameOf = [&](int row) {
            std::vector<frontend::SpriteCache::Request> requests;
            for (int i = 0; i < c.banded; ++i) {
                const auto side = static_cast<float>(1000 + 10 * row + i);
                requests.push_back({s, side, side, nullptr});
            }
            for (int w = 1; w <= kMany; ++w)
                requests.push_back({s, static_cast<float>(w), static_cast<float>(row), nullptr});
            return requests;
        };
        const auto drawn = [&](const std::vector<frontend::SpriteCache::Request>& requests) {
            int n = 0;
            for (const auto& r : requests) n += cache.picture(r.sprite, r.width, r.height).texture != nullptr ? 1 : 0;
            return n;
        };
        if (c.grownBefore) {
            const auto before = frameOf(1);
            cache.prepare(before);
            ASSERT_EQ(drawn(before), kMany + c.banded);
            cache.endFrame();
        }
        for (int row = 2; row <= 3; ++row) {
            SCOPED_TRACE(row == 2 ? "first frame" : "second frame");
            const std::uint64_t made = cache.rasterisations();
            const auto requests = frameOf(row);
            const std::uint64_t refused = engine::testing::AllocationFailure::refused();
            const int sdlBlocks = SDL_GetNumAllocations();
            {
                engine::testing::AllocationFailure outOfMemory(100000);
                EXPECT_NO_THROW(cache.prepare(requests));
            }
            EXPECT_GT(engine::testing::AllocationFailure::refused(), refused) << "memory ran out";
            EXPECT_EQ(cache.rasterisations(), made) << "nothing made in that frame";
            EXPECT_EQ(SDL_GetNumAllocations(), sdlBlocks) << "the bands' surfaces are freed";
            const auto lines = f.notices.take();
            if (row == 2) {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].message, "out of memory making this frame's pictures: some are not drawn");
            } else {
                EXPECT_TRUE(lines.empty()) << "said once";
            }
            EXPECT_EQ(drawn(requests), kMany + c.banded) << "each made as it is drawn";
            cache.endFrame();
        }
    }
}

TEST(PictureBudget, ARasterThatRunsOutOfMemoryWhileKeptOnDiskIsDrawnAndMadeAgainNextTime) {
    // Two pictures rasterised on the workers, kept on disk in a directory of
    // a long path. Memory runs out only in writing their rasters there: the
    // one allocation of the limit's size or more is the name of the
    // temporary file, the raster file's path with a suffix appended (which
    // doubles its string, about twice the file's path); reading asks for at
    // most twice the directory's path. Both pictures are drawn, nothing is
    // said and nothing is left on disk; the next start makes them again.
    Fixture f;
    ASSERT_TRUE(f.h.ok());
    TempDir rasters;
    std::filesystem::path dir = rasters.path() / "rasters";
    for (int i = 0; i < 6; ++i) dir /= std::string(200, 'd');
    const std::size_t limit = 2 * dir.string().size() + 24;  // a raster's name: 23 to 30 characters
    const std::vector<frontend::SpriteCache::Request> requests{
        {f.sprite("a.svg", svg("width=\"64\" height=\"64\"")), 64, 64, nullptr},
        {f.sprite("b.svg", svg("width=\"64\" height=\"64\"", "<circle r=\"20\"/>")), 64, 64, nullptr}};
    const auto files = [&] {
        int n = 0;
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(rasters.path(), ec), end; !ec && it != end;
             it.increment(ec))
            n += it->is_regular_file() ? 1 : 0;
        return n;
    };
    {
        frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, 4);
        // Their files read first (reading takes a buffer larger than the limit).
        for (const auto& r : requests) ASSERT_NE(cache.picture(r.sprite, 16, 16).texture, nullptr);
        cache.endFrame();
        cache.keepRastersIn(dir);
        const std::uint64_t refused = engine::testing::AllocationFailure::refused();
        {
            engine::testing::AllocationFailure outOfMemory(limit);
            cache.prepare(requests);
        }
        EXPECT_GE(engine::testing::AllocationFailure::refused(), refused + 2) << "both writes ran out of memory";
        EXPECT_EQ(cache.rasterisations(), 4u);
        for (const auto& r : requests) EXPECT_NE(cache.picture(r.sprite, r.width, r.height).texture, nullptr);
        EXPECT_EQ(files(), 0) << "no raster, whole or half written, is left";
        EXPECT_TRUE(f.notices.take().empty());
    }
    for (const std::uint64_t read : {0u, 2u}) {
        SCOPED_TRACE(read == 0 ? "the next start" : "the one after");
        frontend::SpriteCache cache(f.h.platform().renderer(), f.notices, 4);
        cache.keepRastersIn(dir);
        cache.prepare(requests);
        EXPECT_EQ(cache.rastersRead(), read);
        EXPECT_EQ(cache.rasterisations(), 2u - read);
        EXPECT_EQ(files(), 2);
    }
    EXPECT_TRUE(f.notices.take().empty());
}
