// The front end on the game's real content (content/scenes/MainScene.json):
// the title is drawn letterboxed, its caption moves, the loading bar fills,
// a click reaches the play button through the letterbox, Escape is the back
// key, and the store lives in the directory given.

#include <gtest/gtest.h>

#include <cmath>

#include "common/targets.h"
#include "engine/components.h"
#include "support.h"

using namespace testing_support;

namespace {

// Drives the whole front end through a test harness: each test builds options for a window size,
// runs a counted number of frames, then checks captured pixels and the state of the world. The
// small helpers turn objects into screen rectangles, count changed pixels between two captures,
// and click on objects by name. Simulated time advances by frames, 60 to the second, so waits are
// frame counts. Input is given first and frames are run after it, before the result is read. Each
// test is skipped when the scene file is absent.
frontend::Options title(int w, int h) {
    frontend::Options o;
    o.contentDirectory = gameContent();
    o.scene = "MainScene";
    o.screenWidth = w;
    o.screenHeight = h;
    return o;
}

bool haveTitle() { return std::filesystem::exists(gameContent() / "scenes" / "MainScene.json"); }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: in a
// helper it would leave only the helper, and the test body would go on.
#define REQUIRE_TITLE() \
    if (!haveTitle()) GTEST_SKIP() << "content/scenes/MainScene.json is not there yet"

// The screen rectangle (axis-aligned bounds) of an object's drawn picture.
engine::Rect boundsOf(const frontend::DrawList& list, const engine::GameObject* o) {
    // The first picture item of the object decides. An object without one gives a rectangle of
    // zero area, which callers can test for as "not drawn".
    for (const auto& item : list.items)
        if (item.object == o && item.kind == frontend::DrawItem::Kind::Picture) {
            const auto& q = item.quad;
            // The four corners are the origin, the origin plus either edge, and plus both. Taking
            // the minimum and maximum over them keeps width and height non-negative even when the
            // quad is turned or mirrored.
            const float xs[4] = {q.origin.x, q.origin.x + q.ex.x, q.origin.x + q.ey.x, q.origin.x + q.ex.x + q.ey.x};
            const float ys[4] = {q.origin.y, q.origin.y + q.ex.y, q.origin.y + q.ey.y, q.origin.y + q.ex.y + q.ey.y};
            const float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
            const float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
            return {x0, y0, x1 - x0, y1 - y0};
        }
    return {0, 0, 0, 0};
}

// Counts the pixels in r whose three channel differences add up to more than the tolerance. With
// 24, a grey going from 10 to 18 sums to exactly 24 and is not counted; going to 19 gives 27 and
// is. Both pictures must have the same size, since a's width indexes both.
int differing(const frontend::WorldRenderer::Pixels& a, const frontend::WorldRenderer::Pixels& b, engine::Rect r,
              int tolerance = 24) {
    int n = 0;
    // Clipped to the picture, so a rectangle wholly outside gives an empty loop and 0.
    const int x0 = std::max(0, static_cast<int>(r.x)), x1 = std::min(a.width, static_cast<int>(r.x + r.w));
    const int y0 = std::max(0, static_cast<int>(r.y)), y1 = std::min(a.height, static_cast<int>(r.y + r.h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3;
            if (std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                    std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
                tolerance)
                ++n;
        }
    return n;
}

// The ASSERT leaves only this helper, so a missing object is recorded as a failure while the
// calling test runs on. Callers run frames afterwards to let the game react.
void clickOn(Harness& h, const char* name) {
    engine::GameObject* o = h.world().find(name);
    ASSERT_NE(o, nullptr) << name;
    const engine::Vec2 p = apps::screenCentre(h.world(), *o);
    h.mouse(true, p.x, p.y);
    h.mouse(false, p.x, p.y);
}

bool active(Harness& h, const char* name) { return h.world().find(name) != nullptr; }

}  // namespace

// The three windows cover each case of fitting a 2:3 view: 540x810 fits exactly, 800x600 leaves a
// 400x600 view with side bars of 200, and 300x700 leaves 300x450 with bars of 125 above and below.
TEST(GameTitle, RendersTwoByThreeLetterboxedAndNotBlank) {
    REQUIRE_TITLE();
    for (auto [w, hgt] : {std::pair{540, 810}, std::pair{800, 600}, std::pair{300, 700}}) {
        Harness h(title(w, hgt));
        ASSERT_TRUE(h.ok());
        h.frames(90);
        const auto& px = h.capture();
        ASSERT_EQ(px.width, w);
        ASSERT_EQ(px.height, hgt);
        const engine::Rect vp = h.world().camera().viewport();
        EXPECT_NEAR(vp.w / vp.h, 2.0 / 3.0, 0.01);
        // Bars (if any) are black; the view is full of picture.
        if (vp.x >= 2) {
            // Sampled in the middle of each bar, away from the view's edge: for 800x600 that is x
            // = 100 and x = 699. The tolerance of 0 demands pure black.
            EXPECT_TRUE(near(h.at(static_cast<int>(vp.x) / 2, hgt / 2), {0, 0, 0}, 0));
            EXPECT_TRUE(near(h.at(w - 1 - static_cast<int>(vp.x) / 2, hgt / 2), {0, 0, 0}, 0));
        }
        if (vp.y >= 2) {
            EXPECT_TRUE(near(h.at(w / 2, static_cast<int>(vp.y) / 2), {0, 0, 0}, 0));
            EXPECT_TRUE(near(h.at(w / 2, hgt - 1 - static_cast<int>(vp.y) / 2), {0, 0, 0}, 0));
        }
        std::set<int> colours;
        int notBackground = 0, samples = 0;
        const auto bg = h.world().camera().background;
        const Rgb bgRgb{static_cast<int>(bg.r * 255), static_cast<int>(bg.g * 255), static_cast<int>(bg.b * 255)};
        for (int y = static_cast<int>(vp.y); y < static_cast<int>(vp.y + vp.h); y += 3)
            for (int x = static_cast<int>(vp.x); x < static_cast<int>(vp.x + vp.w); x += 3) {
                const Rgb c = h.at(x, y);
                // Each channel is cut to 16 steps, so slight shading does not count as a new
                // colour: (255, 128, 0) becomes 15, 8, 0 and the key 3968.
                colours.insert((c[0] / 16) * 256 + (c[1] / 16) * 16 + c[2] / 16);
                ++samples;
                if (!near(c, bgRgb, 8)) ++notBackground;
            }
        EXPECT_GT(colours.size(), 60u) << w << "x" << hgt;
        EXPECT_GT(notBackground, samples / 2) << w << "x" << hgt;
    }
}

TEST(GameTitle, TwoScreenshotsASecondApartDifferWhereTheCaptionMoves) {
    REQUIRE_TITLE();
    Harness h(title(540, 810));
    ASSERT_TRUE(h.ok());
    engine::GameObject* caption = h.world().find("text");
    ASSERT_NE(caption, nullptr);
    h.frames(60);  // t = 1 s
    // Held by value, as it must outlast the second capture.
    const auto first = h.capture();
    // Read straight after the capture, so that the rectangle belongs to the frame just drawn.
    const engine::Rect a = boundsOf(h.platform().drawer().lastDrawList(), caption);
    const engine::Vec3 p1 = caption->transform().position();
    h.frames(60);  // t = 2 s
    const auto second = h.capture();
    const engine::Rect b = boundsOf(h.platform().drawer().lastDrawList(), caption);
    const engine::Vec3 p2 = caption->transform().position();
    ASSERT_GT(std::fabs(p2.x - p1.x) + std::fabs(p2.y - p1.y), 0.1f) << "the caption did not move";
    // Where the caption is at 2 s the pictures differ (it was elsewhere at 1 s).
    ASSERT_GT(b.w * b.h, 0.0f) << "the caption is not drawn at 2 s";
    const engine::Rect inView{std::max(b.x, 0.0f), std::max(b.y, 0.0f), b.w, b.h};
    const int changed = differing(first, second, inView);
    // Under a third is enough, because the rectangle may also hold pixels that look alike in both
    // pictures. A caption of 200x50 needs more than 3000 changed pixels.
    EXPECT_GT(changed, static_cast<int>(0.3f * inView.w * inView.h)) << "caption at " << b.x << "," << b.y;
    (void)a;
}

TEST(GameTitle, AClickThroughTheLetterboxReachesThePlayButtonAndTheLoadingBarGrows) {
    REQUIRE_TITLE();
    Harness h(title(800, 600));  // bars left and right
    ASSERT_TRUE(h.ok());
    h.frames(30);
    ASSERT_FALSE(active(h, "loadingpanel"));
    clickOn(h, "playbtn");
    // playButton: the click sound now, the loading overlay 2 s later. The
    // sound is asked of the game's clock: the device plays it in real time, so
    // on a busy machine a short click may already have ended there.
    h.frames(2);
    EXPECT_TRUE(h.world().find("clicksnd")->get<engine::AudioSource>().isPlaying());
    // Counting starts 2 frames after the click, so a delay of 2 s, or 120 frames, should end near
    // 118. The cap of 200 turns an overlay that never comes into a failure instead of an endless
    // loop.
    int waited = 0;
    while (!active(h, "loadingpanel") && waited < 200) {
        h.frames(1);
        ++waited;
    }
    ASSERT_TRUE(active(h, "loadingpanel")) << "the loading overlay did not appear";
    EXPECT_GE(waited, 100);  // about 2 s after the click
    EXPECT_LE(waited, 130);

    engine::GameObject* bar = h.world().find("bar");
    ASSERT_NE(bar, nullptr);
    const auto start = h.capture();
    const float f0 = bar->get<engine::Image>().fillAmount();
    // The bar's whole rectangle (the drawn quad is only the filled part).
    const frontend::Quad q =
        frontend::quadOf(h.world().camera(), bar->transform().worldMatrix(), bar->get<engine::Image>().size);
    // Reading the size from ex.x and ey.y alone holds for an upright bar; the two asserts below
    // reject a rectangle that is flipped or too small to measure.
    const engine::Rect barRect{q.origin.x, q.origin.y, q.ex.x, q.ey.y};
    ASSERT_GT(barRect.w, 100.0f);
    ASSERT_GT(barRect.h, 5.0f);
    int last = 0;
    float lastFill = f0;
    for (int step = 0; step < 3; ++step) {
        h.frames(40);
        const float f = bar->get<engine::Image>().fillAmount();
        ASSERT_GT(f, lastFill);
        h.capture();
        // Compared with the starting picture, not the previous step, so the count must keep
        // growing as the fill does.
        const int changed = differing(start, h.pixels(), barRect);
        EXPECT_GT(changed, last) << "fill " << f;
        // The changed part ends where the fill ends.
        int rightmost = -1;
        for (int x = static_cast<int>(barRect.x); x < static_cast<int>(barRect.x + barRect.w); ++x) {
            const engine::Rect column{static_cast<float>(x), barRect.y, 1, barRect.h};
            // More than 2 changed pixels are needed in a column, so one or two stray ones do not
            // move the edge found. For a bar at x = 100, 300 wide and filled to 0.4, the edge is
            // expected at 220, give or take 4.
            if (differing(start, h.pixels(), column) > 2) rightmost = x;
        }
        EXPECT_NEAR(rightmost, barRect.x + f * barRect.w, 4.0) << "fill " << f;
        last = changed;
        lastFill = f;
    }
}

TEST(GameTitle, EscapeIsTheBackKey) {
    REQUIRE_TITLE();
    Harness h(title(540, 810));
    ASSERT_TRUE(h.ok());
    h.frames(30);
    ASSERT_FALSE(active(h, "exitpanel"));
    h.key(true, SDL_SCANCODE_ESCAPE);
    h.frames(1);
    // Checked again after five more frames: the key must stay held until its release, not just for
    // the frame of the press.
    EXPECT_TRUE(h.world().input().backKeyHeld());
    h.frames(5);
    EXPECT_TRUE(h.world().input().backKeyHeld());
    h.key(false, SDL_SCANCODE_ESCAPE);
    h.frames(1);
    EXPECT_FALSE(h.world().input().backKeyHeld());
    h.frames(5);
    EXPECT_TRUE(active(h, "exitpanel")) << "the exit prompt did not open";
    // The Android back key too.
    Harness h2(title(540, 810));
    ASSERT_TRUE(h2.ok());
    h2.frames(2);
    h2.key(true, SDL_SCANCODE_AC_BACK);
    h2.frames(1);
    EXPECT_TRUE(h2.world().input().backKeyHeld());
    h2.key(false, SDL_SCANCODE_AC_BACK);
    h2.frames(1);
    EXPECT_FALSE(h2.world().input().backKeyHeld());
}

TEST(GameTitle, TheStoreLandsInTheDirectoryGiven) {
    REQUIRE_TITLE();
    TempDir dir;
    frontend::Options o = title(540, 810);
    // The subdirectory is not created here, so the front end has to make it before the store can
    // be written.
    o.dataDirectory = dir.path() / "player";
    {
        Harness h(o);
        ASSERT_TRUE(h.ok());
        EXPECT_EQ(h.world().store().file().parent_path(), dir.path() / "player");
        h.frames(30);
        // The loop below stops as soon as "load" is 1 or the scene changes, and after 600 frames
        // at the latest.
        clickOn(h, "playbtn");
        // The bar fills (about 2 s + 201 frames) and writes 1 to "load".
        for (int i = 0; i < 600 && h.world().store().get("load") != 1 && h.world().sceneName() == "MainScene"; ++i)
            h.frames(1);
    }
    // Looked for once the harness is gone but while the temporary directory still stands, so only
    // what reached the disk counts.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "player" / engine::IntStore::kFileName));
}
