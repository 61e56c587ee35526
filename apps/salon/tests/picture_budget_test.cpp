// What a picture may cost the window: a raster within 4096 pixels a side and
// 8,388,608 in all, at most 33,554,432 pixels rasterised for one frame (the
// rest in the next frames), sprite files of at most 8 MiB, SVGs of at most
// 10,000 tags and 10,000 points (1,000 in one shape). What passes is said
// once, naming the file.

#include <gtest/gtest.h>

#include <fstream>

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
