// Drawing, pixel by pixel, on a small fixture scene (tests/fixtures/content/
// scenes/Shapes.json) whose every object tests one rule: sorting order,
// authored order, tint and alpha, rotation, negative scale, fill, solid
// images, text, PNG sprites, inactive objects, disabled renderers, letterbox.

#include <gtest/gtest.h>

#include "support.h"

using namespace testing_support;

namespace {

const Rgb kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kYellow{255, 255, 0}, kWhite{255, 255, 255},
    kBlack{0, 0, 0}, kMagenta{255, 0, 255}, kCyan{0, 255, 255};

}  // namespace

TEST(RenderFixture, BackgroundAndSortingOrder) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    h.capture();
    ASSERT_EQ(h.pixels().width, 400);
    ASSERT_EQ(h.pixels().height, 600);
    EXPECT_TRUE(near(h.at(5, 5), kBlue)) << show(h.at(5, 5));
    // red (order 0) left of green (order 5, authored first): the overlap is green.
    EXPECT_TRUE(near(h.at(sx(-2.2f), sy(2.5f)), kRed)) << show(h.at(sx(-2.2f), sy(2.5f)));
    EXPECT_TRUE(near(h.at(sx(-1.0f), sy(2.5f)), kGreen)) << show(h.at(sx(-1.0f), sy(2.5f)));
    // Same order: the later authored is on top.
    EXPECT_TRUE(near(h.at(sx(1.2f), sy(4.2f)), kMagenta)) << show(h.at(sx(1.2f), sy(4.2f)));
    EXPECT_TRUE(near(h.at(sx(1.7f), sy(4.2f)), kCyan)) << show(h.at(sx(1.7f), sy(4.2f)));
}

TEST(RenderFixture, TintAndAlpha) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    h.capture();
    const Rgb half = h.at(sx(1.8f), sy(2.5f));
    EXPECT_TRUE(near(half, {128, 0, 127}, 6)) << show(half);
    // Alpha past the ends is clamped, never wrapped.
    h.world().find("tinted")->get<engine::SpriteRenderer>().color = {1, 0, 0, 1.7f};
    h.capture();
    EXPECT_TRUE(near(h.at(sx(1.8f), sy(2.5f)), kRed)) << show(h.at(sx(1.8f), sy(2.5f)));
    h.world().find("tinted")->get<engine::SpriteRenderer>().color = {1, 0, 0, -0.4f};
    h.capture();
    EXPECT_TRUE(near(h.at(sx(1.8f), sy(2.5f)), kBlue)) << show(h.at(sx(1.8f), sy(2.5f)));
}

TEST(RenderFixture, RotationAndNegativeScale) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    h.capture();
    // quadrants.svg: top-left red, top-right green, bottom-left yellow,
    // bottom-right white. Turned 90 degrees anticlockwise:
    const float rx = -1.5f, ry = -0.5f;
    EXPECT_TRUE(near(h.at(sx(rx - 0.5f), sy(ry + 0.5f)), kGreen)) << show(h.at(sx(rx - 0.5f), sy(ry + 0.5f)));
    EXPECT_TRUE(near(h.at(sx(rx + 0.5f), sy(ry + 0.5f)), kWhite)) << show(h.at(sx(rx + 0.5f), sy(ry + 0.5f)));
    EXPECT_TRUE(near(h.at(sx(rx - 0.5f), sy(ry - 0.5f)), kRed)) << show(h.at(sx(rx - 0.5f), sy(ry - 0.5f)));
    EXPECT_TRUE(near(h.at(sx(rx + 0.5f), sy(ry - 0.5f)), kYellow)) << show(h.at(sx(rx + 0.5f), sy(ry - 0.5f)));
    // Mirrored left to right by scale x -1:
    const float fx = 1.5f, fy = -0.5f;
    EXPECT_TRUE(near(h.at(sx(fx - 0.5f), sy(fy + 0.5f)), kGreen)) << show(h.at(sx(fx - 0.5f), sy(fy + 0.5f)));
    EXPECT_TRUE(near(h.at(sx(fx + 0.5f), sy(fy + 0.5f)), kRed)) << show(h.at(sx(fx + 0.5f), sy(fy + 0.5f)));
    EXPECT_TRUE(near(h.at(sx(fx - 0.5f), sy(fy - 0.5f)), kWhite)) << show(h.at(sx(fx - 0.5f), sy(fy - 0.5f)));
    EXPECT_TRUE(near(h.at(sx(fx + 0.5f), sy(fy - 0.5f)), kYellow)) << show(h.at(sx(fx + 0.5f), sy(fy - 0.5f)));
    // Upside down (scale y -1): the bottom row on top.
    h.world().find("flipped")->transform().setLocalScale({1, -1, 1});
    h.capture();
    EXPECT_TRUE(near(h.at(sx(fx - 0.5f), sy(fy + 0.5f)), kYellow)) << show(h.at(sx(fx - 0.5f), sy(fy + 0.5f)));
    EXPECT_TRUE(near(h.at(sx(fx + 0.5f), sy(fy - 0.5f)), kGreen)) << show(h.at(sx(fx + 0.5f), sy(fy - 0.5f)));
}

TEST(RenderFixture, InactiveAndDisabledAreNotDrawn) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    h.capture();
    EXPECT_TRUE(near(h.at(sx(0), sy(-2.5f)), kBlue)) << show(h.at(sx(0), sy(-2.5f)));
    EXPECT_TRUE(near(h.at(sx(-2.5f), sy(-2.5f)), kBlue)) << show(h.at(sx(-2.5f), sy(-2.5f)));
    // Turned on, they are.
    h.world().find("disabled")->get<engine::SpriteRenderer>().enabled = true;
    h.world().find("red")->setActive(false);
    h.capture();
    EXPECT_TRUE(near(h.at(sx(-2.5f), sy(-2.5f)), kRed)) << show(h.at(sx(-2.5f), sy(-2.5f)));
    EXPECT_TRUE(near(h.at(sx(-2.2f), sy(2.5f)), kBlue)) << show(h.at(sx(-2.2f), sy(2.5f)));
}

TEST(RenderFixture, ImageFillSolidTextAndPng) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    h.capture();
    // The bar: 300 px wide from x 50, filled half from the left.
    const int by = sy(-380 * 0.00925926f);
    EXPECT_TRUE(near(h.at(60, by), kYellow)) << show(h.at(60, by));
    EXPECT_TRUE(near(h.at(190, by), kYellow)) << show(h.at(190, by));
    EXPECT_TRUE(near(h.at(210, by), kBlue)) << show(h.at(210, by));
    EXPECT_TRUE(near(h.at(340, by), kBlue)) << show(h.at(340, by));
    // An image with no sprite is a solid rectangle of its colour.
    EXPECT_TRUE(near(h.at(sx(-300 * 0.00925926f), sy(-470 * 0.00925926f)), kGreen));
    // The text draws dark pixels inside its box.
    int dark = 0;
    const int tx = sx(250 * 0.00925926f), ty = sy(-470 * 0.00925926f);
    for (int y = ty - 20; y <= ty + 20; ++y)
        for (int x = tx - 50; x <= tx + 50; ++x)
            if (near(h.at(x, y), kBlack, 40)) ++dark;
    EXPECT_GT(dark, 40) << "the label \"Hi\" is not drawn";
    // A PNG sprite.
    EXPECT_TRUE(near(h.at(sx(2.6f), sy(1.2f)), kMagenta)) << show(h.at(sx(2.6f), sy(1.2f)));
}

TEST(RenderFixture, LetterboxBarsAreBlackAndTheViewIsTwoByThree) {
    Harness h(shapes(600, 600));  // wider than 2:3: bars left and right, 100 px each
    ASSERT_TRUE(h.ok());
    h.frames(1);
    h.capture();
    for (int y : {0, 300, 599}) {
        EXPECT_TRUE(near(h.at(50, y), kBlack, 0)) << show(h.at(50, y));
        EXPECT_TRUE(near(h.at(550, y), kBlack, 0)) << show(h.at(550, y));
        EXPECT_TRUE(near(h.at(105, y), kBlue)) << show(h.at(105, y));
        EXPECT_TRUE(near(h.at(495, y), kBlue)) << show(h.at(495, y));
    }
    // The same picture, shifted by the bar.
    EXPECT_TRUE(near(h.at(sx(-2.2f, 100), sy(2.5f)), kRed));
    EXPECT_TRUE(near(h.at(sx(-1.0f, 100), sy(2.5f)), kGreen));
    // Nothing spills into the bars: a sprite moved half out of the view is cut.
    h.world().find("red")->transform().setPosition({-3.3f, 2.5f, 0});
    h.capture();
    EXPECT_TRUE(near(h.at(95, sy(2.5f)), kBlack, 0)) << show(h.at(95, sy(2.5f)));
    EXPECT_TRUE(near(h.at(105, sy(2.5f)), kRed)) << show(h.at(105, sy(2.5f)));
}

TEST(RenderFixture, ParticlesAreDrawnAndFade) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    engine::GameObject& o = h.world().createObject("sparks");
    auto& ps = o.add<engine::ParticleSystem>();
    ps.color = {1, 1, 1, 1};
    ps.size = 0.5f;
    ps.speed = 0;
    ps.burst = 1;
    ps.emissionRate = 0;
    ps.lifetime = 3;
    ps.sortingOrder = 100;
    o.transform().setPosition({0, -2.5f, 0});
    h.frames(1);  // joins
    ps.play();
    h.frames(1);
    h.capture();
    EXPECT_TRUE(near(h.at(sx(0), sy(-2.5f)), kWhite, 30)) << show(h.at(sx(0), sy(-2.5f)));
    EXPECT_EQ(frontend::particleAlpha(0.0f, 3.0f), 1.0f);
    EXPECT_EQ(frontend::particleAlpha(3.0f, 3.0f), 0.0f);
    EXPECT_NEAR(frontend::particleAlpha(2.5f, 3.0f), 0.5f, 1e-5);
}
