// The close button on the spa's colour grid, in-process on the real scene
// file, tapped as a child taps it: its size on the reference phone, the
// answer to a touch, the grid and its colours going back to where the scene
// put them from any moment of their way in or out, the colour button pulsing
// again and opening the grid as the first time, and nothing else changing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "harness.h"
#include "spa/colour_grid_close.h"
#include "spa/spa_scene.h"

namespace game {
namespace {

using engine::Vec3;

// The places of the grid and its colours (local): where the scene file puts
// them, and where the colour button slides them in.
constexpr Vec3 kGridHome{0.0f, -900.0f, 0.0f};
constexpr Vec3 kGridIn{0.0f, -414.0f, 0.0f};
constexpr Vec3 kColoursHome{3600.0f, -10.0f, 0.0f};
constexpr Vec3 kColoursIn{2860.0f, -10.0f, 0.0f};

// The reference phone: 1 world unit = 9.7 mm; a button a child aims at as at
// a choice of the grid is at least 15 mm both ways.
constexpr float kMmPerUnit = 9.7f;
constexpr float kCloseMm = 15.0f;

class SpaGridClose : public ::testing::Test {
protected:
    // The spa with its colour station open: the drops have faded and, 5 s
    // later, the colour button pulses and is live.
    void SetUp() override {
        ASSERT_TRUE(game.start("SpaScene"));
        game.frame();
        game.get("spascene").getBehaviour<spa::SpaScene>().dry_move();
        game.frames(301);
        ASSERT_TRUE(game.get("colorbtn").get<engine::Button>().enabled);
        game.rec.clear();
    }

    Vec3 local(std::string_view name) { return game.get(name).transform().localPosition(); }
    Vec3 scale(std::string_view name) { return game.get(name).transform().localScale(); }
    spa::ColourGridClose& close() { return game.get("gridclose").getBehaviour<spa::ColourGridClose>(); }
    size_t clicks() { return game.rec.count("sound", "clicksnd", "play"); }

    // The close button's rectangle, in world units.
    struct Box {
        float left, bottom, right, top;
    };
    Box closeBox() {
        engine::GameObject& b = game.get("gridclose");
        const engine::Vec2 size = b.get<engine::Image>().size;
        const Vec3 s = b.transform().lossyScale();
        const Vec3 c = b.transform().position();
        const float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
        return {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
    }
    bool closeInView() {
        const engine::Camera& cam = game.world().camera();
        const float h = cam.orthographicSize, w = h * cam.aspect;
        const Box b = closeBox();
        return b.right > cam.position.x - w && b.left < cam.position.x + w && b.top > cam.position.y - h &&
               b.bottom < cam.position.y + h;
    }

    // The pointer held on a world point for a frame, and let go there.
    void hold(Vec3 at) { pointer(true, at); }
    void letGo(Vec3 at) { pointer(false, at); }
    void pointer(bool down, Vec3 at) {
        game.world().input().setPointer(down, game.world().camera().worldToScreenPoint(at));
        game.frame();
    }

    // Taps the colour button; returns the frame of its click.
    std::uint64_t open() { return game.tap("colorbtn"); }
    // Taps the close button where it is now; returns the frame of its click.
    std::uint64_t tapClose() { return game.tap("gridclose"); }

    void expectClosed(const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(testing::near(local("hair_grid"), kGridHome, 1e-2f)) << "hair_grid at " << local("hair_grid").y;
        EXPECT_TRUE(testing::near(local("contanier"), kColoursHome, 1e-2f)) << "contanier at " << local("contanier").x;
        EXPECT_FALSE(closeInView());
    }
    void expectOpen(const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(testing::near(local("hair_grid"), kGridIn, 1e-2f)) << "hair_grid at " << local("hair_grid").y;
        EXPECT_TRUE(testing::near(local("contanier"), kColoursIn, 1e-2f)) << "contanier at " << local("contanier").x;
        EXPECT_TRUE(closeInView());
    }

    testing::Game game;
};

// --- the button ---------------------------------------------------------------------------------

// Open and still, it is at least 15 mm both ways, wholly inside the view, and
// it is the button a tap on its middle reaches; with the grid away it is out
// of the view.
TEST_F(SpaGridClose, IsBigEnoughInsideTheViewOnlyWhileTheGridIsOpen) {
    EXPECT_FALSE(closeInView());
    open();
    game.frames(181);
    const Box b = closeBox();
    EXPECT_GE((b.right - b.left) * kMmPerUnit, kCloseMm - 0.05f);
    EXPECT_GE((b.top - b.bottom) * kMmPerUnit, kCloseMm - 0.05f);
    const engine::Camera& cam = game.world().camera();
    const float h = cam.orthographicSize, w = h * cam.aspect;
    EXPECT_GE(b.left, cam.position.x - w);
    EXPECT_LE(b.right, cam.position.x + w);
    EXPECT_GE(b.bottom, cam.position.y - h);
    EXPECT_LE(b.top, cam.position.y + h);
    const Vec3 c = game.get("gridclose").transform().position();
    EXPECT_EQ(game.world().canvasTargetAt({c.x, c.y}), &game.get("gridclose"));
}

// A touch shows at once: pressed (darker) while the finger is on it, the
// click as it lifts.
TEST_F(SpaGridClose, LooksPressedWhileHeldAndClicksAsItLifts) {
    open();
    game.frames(181);
    game.rec.clear();
    engine::GameObject& b = game.get("gridclose");
    const Vec3 c = b.transform().position();
    const engine::Vec2 screen = game.world().camera().worldToScreenPoint(c);
    game.world().input().setPointer(true, screen);
    game.frame();
    EXPECT_EQ(b.get<engine::Button>().state(), engine::ButtonState::Pressed);
    EXPECT_EQ(clicks(), 0u);
    game.world().input().setPointer(false, screen);
    const std::uint64_t up = game.frame();
    EXPECT_EQ(b.get<engine::Button>().state(), engine::ButtonState::Normal);
    EXPECT_EQ(game.rec.firstFrame("sound", "clicksnd", "play"), up);
}

// --- closing from each moment -------------------------------------------------------------------

struct CloseCase {
    const char* name;
    int framesAfterOpen;  // the close's tap starts this many frames after the colour button's click
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class SpaGridCloseAt : public SpaGridClose, public ::testing::WithParamInterface<CloseCase> {};

// From any moment of the colours' way in (the grid is in by then) or once
// they are in, the grid and its colours are back where the scene put them a
// second after the close, and stay there; the colour button, uncovered,
// pulses again and the house takes taps again.
TEST_P(SpaGridCloseAt, TheGridAndItsColoursGoBackAndStay) {
    open();
    game.frames(GetParam().framesAfterOpen);
    ASSERT_TRUE(closeInView());
    const std::uint64_t closed = tapClose();
    ASSERT_EQ(clicks(), 2u);  // the colour button's and the close's
    EXPECT_FALSE(close().open());
    game.untilFrame(closed + 59);
    EXPECT_FALSE(testing::near(local("hair_grid"), kGridHome, 1e-2f)) << "home a frame early";
    game.frame();
    expectClosed("a second after the close");
    game.frames(180);
    expectClosed("three seconds after");
    // Pulsing between 1 and 0.8 high, 0.5 s each way, as wide as ever.
    float lowest = 1.0f, highest = 0.0f;
    for (int f = 0; f < 60; ++f) {
        game.frame();
        const Vec3 s = scale("colorbtn");
        EXPECT_NEAR(s.x, 1.0f, 1e-3f);
        lowest = std::min(lowest, s.y);
        highest = std::max(highest, s.y);
    }
    EXPECT_NEAR(lowest, 0.8f, 0.01f);
    EXPECT_NEAR(highest, 1.0f, 0.01f);
    game.tap("housebtn");
    game.frame();
    EXPECT_EQ(game.world().sceneName(), "SelectionScene");
}

INSTANTIATE_TEST_SUITE_P(Moments, SpaGridCloseAt,
                         ::testing::Values(CloseCase{"AsTheColoursComeIntoView", 82}, CloseCase{"HalfWayIn", 120},
                                           CloseCase{"JustBeforeTheyAreIn", 176}, CloseCase{"JustAfterTheyAreIn", 179},
                                           CloseCase{"LongAfter", 600}),
                         [](const auto& info) { return std::string(info.param.name); });

// Before the colours have come, the close is out of the view: the grid's own
// slide (the first second) cannot be closed.
TEST_F(SpaGridClose, IsOutOfTheViewWhileTheGridComesIn) {
    open();
    for (int f = 0; f < 60; ++f) {
        EXPECT_FALSE(closeInView()) << "frame " << f << " of the grid's slide";
        game.frame();
    }
}

// The colour button tapped twice (the second time just before the grid
// covers it): its second slide of the colours starts after a close that came
// within the second, and is turned round, so the grid does not come back
// without its colours or leave them showing.
TEST_F(SpaGridClose, AColoursSlideStillWaitingIsTurnedRound) {
    const std::uint64_t first = open();
    game.untilFrame(first + 22);
    const std::uint64_t second = open();
    ASSERT_EQ(second, first + 24);
    ASSERT_EQ(game.rec.count("log", "btnchk"), 2u);
    game.untilFrame(first + 81);
    ASSERT_TRUE(closeInView());
    const std::uint64_t closed = tapClose();
    ASSERT_LT(closed, second + 60);  // the second slide still waits
    game.untilFrame(closed + 180);
    expectClosed("3 s after the close");
}

// A second tap on the close while the grid goes only clicks: neither the way
// out nor the colour button's pulse starts again (it is at its lowest, 0.8,
// half a second after the first tap), the grid is home a second after the
// first tap.
TEST_F(SpaGridClose, ASecondTapWhileItGoesOnlyClicks) {
    open();
    game.frames(181);
    const std::uint64_t closed = tapClose();
    game.frames(8);
    ASSERT_TRUE(closeInView());
    tapClose();
    EXPECT_EQ(clicks(), 3u);
    game.untilFrame(closed + 30);
    EXPECT_NEAR(scale("colorbtn").y, 0.8f, 0.005f);
    game.untilFrame(closed + 60);
    expectClosed("a second after the first tap");
}

// --- opening again ------------------------------------------------------------------------------

// Closed and opened again, the grid comes as the first time: in 1 s, its
// colours waiting a second and in 2 s later; the close comes with them.
TEST_F(SpaGridClose, OpensAgainAsTheFirstTime) {
    for (const char* time : {"first", "again"}) {
        SCOPED_TRACE(std::string("opening ") + time);
        const std::uint64_t tapped = open();
        EXPECT_TRUE(close().open());
        game.untilFrame(tapped + 60);
        EXPECT_TRUE(testing::near(local("hair_grid"), kGridIn, 1e-2f));
        EXPECT_TRUE(testing::near(local("contanier"), kColoursHome, 1e-2f));
        game.untilFrame(tapped + 180);
        expectOpen("3 s after the colour button");
        tapClose();
        game.frames(90);
        expectClosed("1.5 s after the close");
    }
}

// The colour button, uncovered while the grid goes, opens it again at once:
// the grid turns round and its colours follow a second later.
TEST_F(SpaGridClose, TheColourButtonOpensItAgainWhileItGoes) {
    open();
    game.frames(181);
    const std::uint64_t closed = tapClose();
    game.untilFrame(closed + 40);
    const std::uint64_t again = open();
    EXPECT_EQ(game.rec.count("log", "btnchk"), 2u);
    EXPECT_TRUE(close().open());
    game.untilFrame(again + 180);
    expectOpen("3 s after the colour button");
}

// --- what stays as it was -----------------------------------------------------------------------

struct ChosenCase {
    const char* name;
    bool painted;  // the colour painted in before the close, else only chosen
};
void PrintTo(const ChosenCase& c, std::ostream* out) { *out << c.name; }

class SpaGridCloseChosen : public SpaGridClose, public ::testing::WithParamInterface<ChosenCase> {};

// After a colour: the close takes the grid away and changes nothing else
// (the brush, its armed flag, the hair, the next button, the store); the
// colour button does not pulse, as the brush (or the next button) is what
// comes next; it still opens the grid again.
TEST_P(SpaGridCloseChosen, AColourChosenStaysAndTheColourButtonStaysStill) {
    open();
    game.frames(181);
    game.tapBound("colr_btn1", 2);
    game.frames(61);
    if (GetParam().painted) {  // the brush held on the hair for its 201 frames
        const Vec3 hair = game.get("hair1").transform().position();
        hold(game.get("bushes").transform().position());
        for (int f = 0; f < 201; ++f) hold(hair);
        letGo(hair);
        game.frames(61);
        ASSERT_TRUE(game.rec.logged("colochk"));
    }
    const bool armed = GameManager::Instance().colralpha1;
    EXPECT_EQ(armed, !GetParam().painted);
    const Vec3 brush = local("bushes");
    const engine::Sprite hair = game.get("hair1").get<engine::SpriteRenderer>().sprite;
    const float hairAlpha = game.get("hair1").get<engine::SpriteRenderer>().color.a;
    game.rec.clear();
    tapClose();
    game.frames(120);
    expectClosed("2 s after the close");
    EXPECT_EQ(GameManager::Instance().colralpha1, armed);
    EXPECT_TRUE(testing::near(local("bushes"), brush));
    EXPECT_EQ(game.get("hair1").get<engine::SpriteRenderer>().sprite, hair);
    EXPECT_EQ(game.get("hair1").get<engine::SpriteRenderer>().color.a, hairAlpha);
    EXPECT_TRUE(game.get("nextbtn").get<engine::Image>().enabled);
    for (int f = 0; f < 30; ++f) {
        game.frame();
        EXPECT_TRUE(testing::near(scale("colorbtn"), {1.0f, 1.0f, 1.0f}, 1e-3f)) << "frame " << f;
    }
    EXPECT_EQ(game.rec.count("store"), 0u);
    EXPECT_EQ(game.rec.inFrame(game.rec.firstFrame("sound", "clicksnd", "play")),
              (std::vector<std::string>{"sound clicksnd play"}));
    open();
    game.frames(181);
    expectOpen("opened again");
}

INSTANTIATE_TEST_SUITE_P(After, SpaGridCloseChosen,
                         ::testing::Values(ChosenCase{"AColourChosen", false}, ChosenCase{"TheColourPainted", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening and closing write nothing to the store and leave the spa's flags
// as they were; the only events are the two clicks and the colour button's
// line.
TEST_F(SpaGridClose, NothingStoredChanges) {
    GameManager& gm = GameManager::Instance();
    const bool flags[] = {gm.colralpha1, gm.wateralpha, gm.waterdropalpha};
    const int load = game.world().store().get("load");
    open();
    game.frames(181);
    tapClose();
    game.frames(240);
    EXPECT_EQ(game.rec.count("store"), 0u);
    EXPECT_EQ(game.world().store().get("load"), load);
    EXPECT_EQ(gm.colralpha1, flags[0]);
    EXPECT_EQ(gm.wateralpha, flags[1]);
    EXPECT_EQ(gm.waterdropalpha, flags[2]);
    std::vector<std::string> events;
    for (const testing::Event& e : game.rec.events) events.push_back(e.ev + " " + e.name);
    EXPECT_EQ(events, (std::vector<std::string>{"log btnchk", "sound clicksnd", "sound clicksnd"}));
}

}  // namespace
}  // namespace game
