// The parts of the front end that need no window: options, the pointer and
// back-key queues, the window-to-screen mapping, size buckets, quads.

#include <gtest/gtest.h>

#include "draw_list.h"
#include "input_state.h"
#include "options.h"
#include "sdl_platform.h"
#include "sprite_cache.h"
#include "turn_cache.h"

using frontend::BackKeyState;
using frontend::Options;
using frontend::PointerState;

TEST(Options, Defaults) {
    Options o;
    std::string error;
    ASSERT_TRUE(frontend::parseOptions({}, o, error));
    EXPECT_EQ(o.scene, "MainScene");
    EXPECT_EQ(o.screenWidth, 540);
    EXPECT_EQ(o.screenHeight, 810);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_EQ(o.adsMode, "fill");
    EXPECT_FALSE(o.frames.has_value());
    EXPECT_EQ(o.seed, 1u);
    EXPECT_TRUE(o.gate);
}

TEST(Options, Every) {
    Options o;
    std::string error;
    ASSERT_TRUE(
        frontend::parseOptions({"--scene",    "SelectionScene", "--script",     "s.txt",     "--screenshot", "a.png",
                                "--data-dir", "/tmp/d",         "--content",    "/tmp/c",    "--seed",       "7",
                                "--size",     "800x600",        "--fullscreen", "--offline", "--frames",     "30",
                                "--fast",     "--no-gate"},
                               o, error))
        << error;
    EXPECT_EQ(o.scene, "SelectionScene");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.dataDirectory, "/tmp/d");
    EXPECT_EQ(o.contentDirectory, "/tmp/c");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 600);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.adsMode, "offline");
    EXPECT_EQ(o.frames, 30u);
    EXPECT_TRUE(o.fast);
    EXPECT_FALSE(o.gate);
    // --ads picks the test networks' mode; --offline is --ads offline.
    ASSERT_TRUE(frontend::parseOptions({"--ads", "nofill"}, o, error)) << error;
    EXPECT_EQ(o.adsMode, "nofill");
    ASSERT_TRUE(frontend::parseOptions({"--ads", "none", "--offline"}, o, error)) << error;
    EXPECT_EQ(o.adsMode, "offline");
    // --screen is the driver's name for the size; --size stays for old scripts; --opt=VALUE as in the driver.
    ASSERT_TRUE(frontend::parseOptions({"--screen", "300x200"}, o, error)) << error;
    EXPECT_EQ(o.screenWidth, 300);
    EXPECT_EQ(o.screenHeight, 200);
    ASSERT_TRUE(frontend::parseOptions({"--screen=640x960", "--seed=9"}, o, error)) << error;
    EXPECT_EQ(o.screenWidth, 640);
    EXPECT_EQ(o.screenHeight, 960);
    EXPECT_EQ(o.seed, 9u);
}

TEST(Options, Errors) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--scene"}, "--scene needs a value"},
        {{"--size", "800"}, "--size: \"800\" is not a screen size WxH (such as 720x1080, each side 1 to 16384)"},
        {{"--screen", "0x10"}, "--screen: \"0x10\" is not a screen size WxH (such as 720x1080, each side 1 to 16384)"},
        {{"--screen", "16385x10"},
         "--screen: \"16385x10\" is not a screen size WxH (such as 720x1080, each side 1 to 16384)"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a number of frames (0 or more)"},
        {{"--seed", "x"}, "--seed: \"x\" is not a seed (a whole number, 0 or more)"},
        {{"--ads", "sometimes"}, "--ads: \"sometimes\" is not an ads mode (fill, nofill, offline or none)"},
        {{"--scene", ""}, "--scene: \"\" is not a value"},
        {{"--fast=yes"}, "--fast takes no value"},
        {{"stray"}, "unexpected argument \"stray\""},
    };
    for (const auto& [args, message] : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(frontend::parseOptions(args, o, error)) << args[0];
        EXPECT_EQ(error, message);
    }
}

TEST(Input, WindowToScreenScalesForDenseScreens) {
    const auto p = frontend::windowToScreen(100, 50, 540, 810, 1080, 1620);
    EXPECT_FLOAT_EQ(p.x, 200);
    EXPECT_FLOAT_EQ(p.y, 100);
    const auto q = frontend::windowToScreen(100, 50, 540, 810, 540, 810);
    EXPECT_FLOAT_EQ(q.x, 100);
    EXPECT_FLOAT_EQ(q.y, 50);
}

TEST(Input, AQuickClickGetsAFrameForThePressAndOneForTheRelease) {
    PointerState p;
    p.mouseDown({10, 20});
    p.mouseUp({12, 22});
    bool down = false;
    engine::Vec2 at{};
    p.nextFrame(down, at);
    EXPECT_TRUE(down);
    EXPECT_FLOAT_EQ(at.x, 10);
    p.nextFrame(down, at);
    EXPECT_FALSE(down);
    EXPECT_FLOAT_EQ(at.x, 12);
    p.nextFrame(down, at);
    EXPECT_FALSE(down);
}

TEST(Input, MotionMovesTheHeldPointer) {
    PointerState p;
    p.mouseDown({10, 10});
    bool down = false;
    engine::Vec2 at{};
    p.nextFrame(down, at);
    p.mouseMove({30, 40});
    p.mouseMove({50, 60});
    p.nextFrame(down, at);
    EXPECT_TRUE(down);
    EXPECT_FLOAT_EQ(at.x, 50);
    EXPECT_FLOAT_EQ(at.y, 60);
    // Motion after a queued release belongs to the released pointer.
    p.mouseUp({55, 65});
    p.mouseMove({70, 80});
    p.nextFrame(down, at);
    EXPECT_FALSE(down);
    EXPECT_FLOAT_EQ(at.x, 70);
}

TEST(Input, TheFirstFingerDrivesThePointer) {
    PointerState p;
    bool down = false;
    engine::Vec2 at{};
    p.fingerDown(7, {100, 100});
    p.fingerDown(8, {300, 300});  // a second finger: ignored
    p.mouseDown({1, 1});          // and the mouse while a finger is down
    p.nextFrame(down, at);
    EXPECT_TRUE(down);
    EXPECT_FLOAT_EQ(at.x, 100);
    p.fingerMove(8, {310, 310});
    p.fingerMove(7, {120, 130});
    p.nextFrame(down, at);
    EXPECT_FLOAT_EQ(at.x, 120);
    p.fingerUp(8, {310, 310});
    p.nextFrame(down, at);
    EXPECT_TRUE(down);
    p.fingerUp(7, {125, 135});
    p.nextFrame(down, at);
    EXPECT_FALSE(down);
    EXPECT_FLOAT_EQ(at.x, 125);
    // The next finger takes over.
    p.fingerDown(8, {200, 200});
    p.nextFrame(down, at);
    EXPECT_TRUE(down);
    EXPECT_FLOAT_EQ(at.x, 200);
}

// A finger resting on the screen does not keep the pointer for good: when
// the finger that drives it lifts, the next one still down takes over, with a
// press of its own where it is; the ones that lifted meanwhile are forgotten.
TEST(Input, WhenTheFirstFingerLiftsTheNextStillDownTakesOver) {
    PointerState p;
    bool down = false;
    engine::Vec2 at{};
    const auto next = [&] {
        p.nextFrame(down, at);
        return std::pair{down, at.x};
    };
    p.fingerDown(1, {10, 10});    // a palm
    p.fingerDown(2, {200, 200});  // the finger that taps
    p.fingerDown(3, {300, 300});
    p.fingerUp(3, {300, 300});  // came and went while the palm was down
    EXPECT_EQ(next(), std::pair(true, 10.0f));
    p.fingerMove(2, {210, 200});  // waits, but is followed
    p.fingerUp(1, {15, 10});
    EXPECT_EQ(next(), std::pair(false, 15.0f));  // the palm's release
    EXPECT_EQ(next(), std::pair(true, 210.0f));  // finger 2 presses where it is now
    p.fingerMove(2, {220, 200});
    EXPECT_EQ(next(), std::pair(true, 220.0f));
    p.mouseDown({1, 1});  // the mouse waits for the fingers
    p.fingerUp(2, {225, 200});
    EXPECT_EQ(next(), std::pair(false, 225.0f));
    EXPECT_EQ(p.fingersDown(), 0u);
    p.mouseDown({5, 5});
    EXPECT_EQ(next(), std::pair(true, 5.0f));
}

TEST(Input, TheBackKeyIsHeldWhileDownAndAtLeastOneFrame) {
    BackKeyState b;
    EXPECT_FALSE(b.nextFrame());
    b.keyDown();
    EXPECT_TRUE(b.nextFrame());
    EXPECT_TRUE(b.nextFrame());
    b.keyUp();
    EXPECT_FALSE(b.nextFrame());
    b.keyDown();
    b.keyUp();  // pressed and let go between two frames
    EXPECT_TRUE(b.nextFrame());
    EXPECT_FALSE(b.nextFrame());
}

TEST(SpriteCache, BucketsGrowGeometricallyAndHoldTheSize) {
    EXPECT_EQ(frontend::SpriteCache::bucket(0), 16);
    EXPECT_EQ(frontend::SpriteCache::bucket(3), 16);
    EXPECT_EQ(frontend::SpriteCache::bucket(16), 16);
    EXPECT_EQ(frontend::SpriteCache::bucket(17), 20);  // 16 * 2^(1/4) = 19.03
    EXPECT_EQ(frontend::SpriteCache::bucket(32), 32);
    EXPECT_EQ(frontend::SpriteCache::bucket(100000), frontend::SpriteCache::kMaxPixels);
    int last = 0, buckets = 0;
    for (float px = 1; px < 4096; px += 0.5f) {
        const int b = frontend::SpriteCache::bucket(px);
        EXPECT_GE(static_cast<float>(b), px);
        EXPECT_LE(static_cast<float>(b), std::max(16.0f, px * 1.19f + 1.0f)) << px;
        EXPECT_GE(b, last);
        if (b != last) ++buckets;
        last = b;
    }
    EXPECT_LE(buckets, 34);  // a handful of sizes from 16 to 4096 pixels
}

TEST(Quad, AnglesMirrorsAndSkew) {
    frontend::Quad upright{{0, 0}, {10, 0}, {0, 20}};
    EXPECT_TRUE(upright.axisAligned());
    EXPECT_TRUE(upright.rectangular());
    EXPECT_FALSE(upright.mirrored());
    EXPECT_FLOAT_EQ(upright.angleDegrees(), 0);
    frontend::Quad turned{{0, 0}, {0, 10}, {-20, 0}};  // a quarter turn clockwise on the screen
    EXPECT_FALSE(turned.axisAligned());
    EXPECT_FLOAT_EQ(turned.angleDegrees(), 90);
    EXPECT_FALSE(turned.mirrored());
    frontend::Quad mirrored{{10, 0}, {-10, 0}, {0, 20}};
    EXPECT_TRUE(mirrored.mirrored());
    frontend::Quad skewed{{0, 0}, {10, 0}, {5, 20}};
    EXPECT_FALSE(skewed.rectangular());
    // Skewed by less than a pixel at the corners (a logo shaking about x and
    // y): drawn as a rectangle.
    frontend::Quad nearly{{0, 0}, {340, 0}, {0.9f, 170}};
    EXPECT_TRUE(nearly.rectangular());
    frontend::Quad more{{0, 0}, {340, 0}, {1.1f, 170}};
    EXPECT_FALSE(more.rectangular());
    EXPECT_FLOAT_EQ(upright.centre().x, 5);
    EXPECT_FLOAT_EQ(upright.centre().y, 10);
}

TEST(TurnCache, TheBucketStepKeepsCornersWithinAPixel) {
    EXPECT_DOUBLE_EQ(frontend::TurnCache::stepDegrees(24, 24), frontend::TurnCache::kMaxStep);
    EXPECT_DOUBLE_EQ(frontend::TurnCache::stepDegrees(5000, 5000), frontend::TurnCache::kMinStep);
    for (int side : {60, 135, 210, 340, 800}) {
        const double step = frontend::TurnCache::stepDegrees(side, side);
        const double corner = side * 0.70710678;  // pixels from the centre
        if (step > frontend::TurnCache::kMinStep) {
            EXPECT_LE(corner * step / 2 * 3.14159265 / 180, 1.0 + 1e-9) << side;
        }
    }
}

TEST(Renderer, AGpuWhereThereIsADisplaySoftwareWithout) {
    using frontend::RendererKind;
    const struct {
        const char* video;
        const char* named;
        RendererKind first;
    } cases[] = {
        {"x11", "", RendererKind::Accelerated},      {"wayland", "", RendererKind::Accelerated},
        {"windows", "", RendererKind::Accelerated},  {"offscreen", "", RendererKind::Software},
        {"dummy", "", RendererKind::Software},       {"offscreen", "opengl", RendererKind::Accelerated},
        {"x11", "software", RendererKind::Software}, {"x11", "opengles2", RendererKind::Accelerated},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frontend::firstRenderer(c.video, c.named), c.first) << c.video << " / " << c.named;
}
