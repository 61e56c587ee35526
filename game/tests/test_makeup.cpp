// The make-up scene on the real MakeupScene.json: the categories and their
// grids, the choices, the painting of the five tools and the two ways out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/targets.h"
#include "engine/components.h"
#include "fixture_content.h"
#include "game/game_manager.h"
#include "harness.h"
#include "makeup/dragmakeup.h"
#include "makeup/makeup_scene.h"

namespace game {
namespace {

using testing::Game;
using testing::near;
using GM = GameManager;
using makeup::Dragmakeup;
using makeup::MakeupScene;

// The suite runs 60 frames to the second, as the exit test's 120 frames for 2 s show, so a 1 s
// tween takes 60 frames and one more is allowed for.
constexpr int kTween = 61;  // frames until a 1 s tween asked for now has ended

// The raw alpha, not limited to 0..1: the painting tests read 1.5 and values just below 0 through
// it.
float alpha(Game& game, std::string_view overlay) { return game.get(overlay).get<engine::SpriteRenderer>().color.a; }
bool buttonEnabled(Game& game, std::string_view name) { return game.get(name).get<engine::Button>().enabled; }
// The scene's script itself, so a test can compare sprites against its lists or call a handler
// directly without a tap.
MakeupScene& script(Game& game) { return game.get("makeupscene").getBehaviour<MakeupScene>(); }

// A fresh make-up scene, its first frame run.
class Makeup : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs on a scene that did not
    // load. The one frame run here is frame 1, from which the tests count.
    void SetUp() override {
        ASSERT_TRUE(game.start("MakeupScene"));
        game.frame();
    }

    // Opens a category by its handler (whether or not its button is enabled
    // yet) and taps choice `index` in its grid; the grid and the tool have
    // finished moving when this returns.
    void choose(const std::string& category, const std::string& choice, int index) {
        // The message reaches the handler by name and so passes by the button's enabled state. The
        // first wait is needed because the tile is tapped where it lies, and it must have slid in;
        // the second lets the tool arrive before a test presses it.
        game.world().sendMessage(game.get("makeupscene"), category);
        game.frames(kTween);
        game.tapBound(choice, index);
        game.frames(kTween);
    }

    // Presses the tool on its own position (its tip): offset 0.
    void press(std::string_view tool) {
        // With no offset between pointer and tool, the points later given to holdAt are where the
        // tool itself goes, so they can be compared directly with the paint areas. The press frame
        // adds no paint: the drag starts on the next frame.
        engine::World& w = game.world();
        w.input().setPointer(true, apps::screenCentre(w, game.get(tool)));
        game.frame();
    }
    // Drag frames with the pointer at world point (x, y).
    void holdAt(float x, float y, int frames) {
        // The pointer is set once and then stays still; every frame it is held still counts as a
        // drag frame, so `frames` is also the number of paint steps.
        engine::World& w = game.world();
        w.input().setPointer(true, apps::screenPoint(w, {x, y}));
        game.frames(frames);
    }
    void release() {
        // Letting go at the last pointer position keeps the release frame from dragging the tool
        // somewhere else.
        engine::World& w = game.world();
        w.input().setPointer(false, w.input().pointerPosition());
        game.frame();
    }
    // A running total since the game started, in which choices and finished tools both count.
    // Tests therefore either know the choices made so far or compare with a count taken before.
    size_t sparkles() { return game.rec.count("particles", "Spiral_02.1.2 Fairydust", "play"); }
    float scaleOf(std::string_view name) { return game.get(name).transform().localScale().x; }

    Game game;
};

// The recorder lists a frame's events in order, so the first check also fixes that the advert
// comes before the banner. The next button is present but hidden through its Image, which is why
// later tests look at Image::enabled and not at whether the object is active.
TEST_F(Makeup, TheStartShowsAnInterstitialThenTheBannerAndOnlyTheLensButtonPulses) {
    EXPECT_EQ(game.rec.inFrame(1), (std::vector<std::string>{"ads Show_Interstatial", "ads ShowBanner TopLeft"}));
    EXPECT_FALSE(game.get("makeupscene").child(1).activeSelf());
    for (const char* b : {"blushbtn", "eyeshadebtn", "hairbtn", "linerbtn", "maskrabtn", "lipstickbtn"})
        EXPECT_FALSE(buttonEnabled(game, b)) << b;
    EXPECT_TRUE(buttonEnabled(game, "lensebtn"));
    EXPECT_FALSE(game.get("nextbtn").get<engine::Image>().enabled);
    // Thirty frames after the first one, half a second into the pulse, the button is at its
    // largest, 1.1.
    game.untilFrame(31);
    EXPECT_NEAR(scaleOf("lensebtn"), 1.1f, 1e-3f);
    game.untilFrame(61);
    EXPECT_EQ(game.rec.firstFrame("sound", "experience_snd", "play"), 61u);
}

// The flags live in the GameManager singleton and not in the scene, so they outlast it. The
// fixture is not used because it would start the scene before the flags could be raised.
TEST(MakeupStart, ClearsThePaintFlagsLeftByAnEarlierVisit) {
    GM& gm = GM::Instance();
    for (bool GM::*f : {&GM::blushalpha1, &GM::blushalpha2, &GM::shadealpha1, &GM::shadealpha2, &GM::lineralpha1,
                        &GM::lineralpha2, &GM::maskraalpha1, &GM::maskraalpha2, &GM::lipstickalpha})
        gm.*f = true;
    Game game;
    ASSERT_TRUE(game.start("MakeupScene"));
    game.frame();
    EXPECT_FALSE(gm.blushalpha1 || gm.blushalpha2 || gm.shadealpha1 || gm.shadealpha2 || gm.lineralpha1 ||
                 gm.lineralpha2 || gm.maskraalpha1 || gm.maskraalpha2 || gm.lipstickalpha);
}

TEST_F(Makeup, ACategoryButtonOpensItsGridOnceAndTheOthersSlideOut) {
    game.frames(10);
    // "lensbtn" is the handler the button is bound to; the button object is called "lensebtn".
    // tapBound looks for the first, get and tap for the second.
    const std::uint64_t click = game.tapBound("lensbtn");
    // An entry reads as kind, name and detail: "log Grid call info" is the log line "Grid call" at
    // level info. Comparing the whole frame also shows that nothing else happened on the click.
    EXPECT_EQ(game.rec.inFrame(click), (std::vector<std::string>{"log Grid call info", "sound clicksnd play"}));
    EXPECT_FALSE(buttonEnabled(game, "lensebtn"));
    game.frames(kTween);
    EXPECT_NEAR(scaleOf("lensebtn"), 1.0f, 1e-4f);  // the pulse is replaced
    const std::vector<std::string> grids{"lensegrid", "blushgrid",  "shadegrid",   "linergrid",
                                         "hairgrid",  "maskragrid", "lipstickgrid"};
    // x = 249 is the open place and 479 the place of the grids moved out by opening another
    // category. A choice parks them at 402 instead, as the next test checks.
    for (const std::string& g : grids)
        EXPECT_TRUE(near(game.get(g).transform().localPosition(), {g == "lensegrid" ? 249.0f : 479.0f, 86, 0})) << g;
    // Disabled, it does nothing more.
    game.tap("lensebtn");
    // Still the one line from the first tap: the second tap ran no handler.
    EXPECT_EQ(game.rec.count("log", "Grid call"), 1u);
}

// One index picks from three lists at once: the brush in use and the left and right cheek. The
// lens choice before it shows that each choice brings its own sparkle and sound, two of each in
// the end.
TEST_F(Makeup, AChoiceDressesTheFaceArmsTheToolAndParksEveryGrid) {
    MakeupScene& s = script(game);
    choose("lensbtn", "lense_btn1", 0);
    choose("blush_btn", "blushon_btn1", 2);
    EXPECT_EQ(game.get("blushbrush").get<engine::SpriteRenderer>().sprite, s.brushUse[2]);
    EXPECT_EQ(game.get("blush_l").get<engine::SpriteRenderer>().sprite, s.blushonChar1[2]);
    EXPECT_EQ(game.get("blush_r").get<engine::SpriteRenderer>().sprite, s.blushonChar2[2]);
    EXPECT_TRUE(GM::Instance().blushalpha1 && GM::Instance().blushalpha2);
    EXPECT_TRUE(near(game.get("blushbrush").transform().localPosition(), {-2.12f, -1.96f, 0}));
    for (const char* g : {"lensegrid", "blushgrid", "shadegrid", "linergrid", "hairgrid", "maskragrid", "lipstickgrid"})
        EXPECT_TRUE(near(game.get(g).transform().localPosition(), {402, 86, 0})) << g;
    EXPECT_EQ(sparkles(), 2u);
    EXPECT_EQ(game.rec.count("sound", "Scene Comp_snd", "play"), 2u);
    EXPECT_EQ(alpha(game, "blush_l"), 0.0f);  // painting raises it, not the choice
}

TEST_F(Makeup, TwoQuickChoicesInOneGridBothApplyAndTheLaterWins) {
    game.tapBound("lensbtn");
    game.frames(kTween);
    game.tapBound("lense_btn1", 1);
    // The first choice must not close the grid to taps at once. Two sparkles show that both
    // handlers ran, and the sprite of entry 3 shows that the second one overwrote entry 1.
    game.tapBound("lense_btn1", 3);  // the grid has only begun to slide out
    EXPECT_EQ(game.get("eyes").get<engine::SpriteRenderer>().sprite, script(game).lenseChar[3]);
    EXPECT_EQ(sparkles(), 2u);
}

// A grid sliding away after a choice never lies over the tool that the
// choice brings (on its way in and as it arrives) nor over the next button
// the lipstick shows: a tap there is theirs from the moment of the choice,
// not a choice tile's.
TEST_F(Makeup, TheGridSlidingAwayNeverCoversTheToolComingInOrTheNextButton) {
    struct Case {
        const char* category;
        const char* choice;
        const char* tool;
    };
    const Case cases[] = {{"blush_btn", "blushon_btn1", "blushbrush"},
                          {"shade_btn", "shade_btn1", "eyeshadebrush"},
                          {"liner_btn", "liner_btn1", "eyeliner1"},
                          {"maskra_btn", "maskra_btn1", "maskra"},
                          {"lip_btn", "lip_btn1", "lipstick"}};
    engine::World& w = game.world();
    // A choice tile is told apart by its binding, which carries an argument, the choice index. A
    // point with nothing under it, or with a target that has no button, is no tile.
    auto aTile = [&](engine::Vec2 p) {
        const engine::GameObject* t = w.canvasTargetAt(p);
        const auto* button = t != nullptr ? t->find<engine::Button>() : nullptr;
        return button != nullptr && !button->bindings.empty() && button->bindings.front().argument.has_value();
    };
    // Five points across a box: its centre and, a little inside, its corners.
    auto points = [](engine::Vec2 min, engine::Vec2 max) {
        // The corners are drawn in by 5% of the box, so that no point falls exactly on an edge,
        // where a hit could go either way.
        const float ix = (max.x - min.x) * 0.05f, iy = (max.y - min.y) * 0.05f;
        return std::vector<engine::Vec2>{{(min.x + max.x) / 2, (min.y + max.y) / 2},
                                         {min.x + ix, min.y + iy},
                                         {max.x - ix, min.y + iy},
                                         {min.x + ix, max.y - iy},
                                         {max.x - ix, max.y - iy}};
    };
    // The cases share one game, so the later ones start from what the earlier ones left. The
    // lipstick is last because its choice shows the next button; the check on that button is
    // skipped while its Image is off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        w.sendMessage(game.get("makeupscene"), c.category);
        game.frames(kTween);
        game.tapBound(c.choice, 1);
        // Each frame of the slide is tried, since an overlap could last just a few frames while
        // the grid and the tool pass each other. The tool's box is read again every time because
        // the tool is moving.
        for (int frame = 0; frame < kTween; ++frame) {
            game.frame();
            engine::Vec2 min, max;
            game.get(c.tool).get<engine::BoxCollider>().worldBounds(min, max);
            for (const engine::Vec2 p : points(min, max))
                EXPECT_FALSE(aTile(p)) << "a tile lies over the tool at (" << p.x << ", " << p.y << "), " << frame
                                       << " frames after the choice";
            const engine::GameObject& next = game.get("nextbtn");
            if (!next.get<engine::Image>().enabled) continue;
            const engine::Vec2 size = next.get<engine::Image>().size;
            // The size is in the button's own space, so half of it to either side is taken through
            // the transform to get world corners that canvasTargetAt can be asked about.
            const engine::Vec3 a = next.transform().transformPoint({-size.x / 2, -size.y / 2, 0});
            const engine::Vec3 b = next.transform().transformPoint({size.x / 2, size.y / 2, 0});
            for (const engine::Vec2 p : points({a.x, a.y}, {b.x, b.y}))
                EXPECT_EQ(w.canvasTargetAt(p), &next) << "the next button at (" << p.x << ", " << p.y
                                                      << ") is not on top, " << frame << " frames after the choice";
        }
        game.frames(kTween);
    }
}

// Three ways of handing on: the lens choice enables the blush button without a tween, btnscale3
// enables the eyeshade button with a pulse and a sparkle, and the hair choice enables and pulses
// the eyeliner button directly, as hair has no tool to paint with.
TEST_F(Makeup, TheLensHandsOnWithoutAPulseEveryLaterHandOnPulses) {
    choose("lensbtn", "lense_btn1", 0);
    EXPECT_TRUE(buttonEnabled(game, "blushbtn"));
    EXPECT_NEAR(scaleOf("blushbtn"), 1.0f, 1e-4f);
    EXPECT_EQ(game.world().tweens().activeCountOf(game.get("blushbtn")), 0u);

    // Called directly, so no painting is needed first. The two sparkles are the lens choice's and
    // this hand-on's.
    script(game).btnscale3();
    EXPECT_TRUE(buttonEnabled(game, "eyeshadebtn"));
    EXPECT_EQ(sparkles(), 2u);
    game.frames(30);
    EXPECT_NEAR(scaleOf("eyeshadebtn"), 1.1f, 1e-3f);

    // The hair choice pulses the eyeliner button itself.
    choose("hair_btn", "hair_btn1", 1);
    EXPECT_TRUE(buttonEnabled(game, "linerbtn"));
    EXPECT_EQ(game.world().tweens().activeCountOf(game.get("linerbtn")), 1u);
    EXPECT_EQ(game.get("hair").get<engine::SpriteRenderer>().sprite, script(game).hairChar[1]);
}

// The four two-sided tools: a point inside each side's area, the log lines.
struct TwoSided {
    const char* category;
    const char* choice;
    const char* tool;
    engine::Vec2 first, second;
    const char* firstDone;  // log line when the first side is done ("" none)
    const char* finished;   // log line at the finish ("" none)
    const char* next;       // the button handed on to
    engine::Vec2 rest;
};

// The rows follow the order in which the categories hand on, with hair between eyeshade and
// eyeliner left out as it has no tool. The test goes through them in one game, so each row begins
// after the tools before it have finished.
const TwoSided kTwoSided[] = {
    {"blush_btn",
     "blushon_btn1",
     "blushbrush",
     {-1.22f, -0.5f},
     {1.18f, -0.5f},
     "",
     "",
     "eyeshadebtn",
     {-5.22f, -1.96f}},
    {"shade_btn",
     "shade_btn1",
     "eyeshadebrush",
     {-0.85f, 0.9f},
     {0.8f, 0.9f},
     "eyeshadechk1",
     "eyeshadechk2",
     "hairbtn",
     {-5.22f, -1.96f}},
    {"liner_btn",
     "liner_btn1",
     "eyeliner1",
     {-0.85f, 0.75f},
     {0.8f, 0.75f},
     "linerchk1",
     "linercheck2",
     "maskrabtn",
     {-12.76f, 0.34f}},
    {"maskra_btn", "maskra_btn1", "maskra", {-0.85f, 0.45f}, {0.8f, 0.45f}, "", "", "lipstickbtn", {5.76f, 0.34f}},
};

// The overlays and flags of a tool, from its name.
struct Sides {
    std::string first, second;
    // Pointers to members, so that one test body can read whichever tool's flags as gm.*flag1 and
    // gm.*flag2. True means that side still takes paint.
    bool GM::*flag1;
    bool GM::*flag2;
};
Sides sidesOf(std::string_view tool) {
    if (tool == "blushbrush") return {"blush_l", "blush_r", &GM::blushalpha1, &GM::blushalpha2};
    if (tool == "eyeshadebrush") return {"eyeshade_l", "eyeshade_r", &GM::shadealpha1, &GM::shadealpha2};
    if (tool == "eyeliner1") return {"liner_l", "liner_r", &GM::lineralpha1, &GM::lineralpha2};
    // Every name not matched above ends here, so a tool added to kTwoSided needs its own line
    // before this one.
    return {"maskra_l", "maskra_r", &GM::maskraalpha1, &GM::maskraalpha2};
}

// For each tool: nine frames leave a side unfinished, the tenth finishes it and drops its flag.
// The first side only ends its own painting; the second also brings the sparkle, the next button
// and the fly-off.
TEST_F(Makeup, TenFramesOverEachSidePaintItAndTheFinishedToolFliesOffForGood) {
    GM& gm = GM::Instance();
    for (const TwoSided& t : kTwoSided) {
        SCOPED_TRACE(t.tool);
        const Sides s = sidesOf(t.tool);
        choose(t.category, t.choice, 1);
        // Fatal on failure, because without both flags raised by the choice nothing below could be
        // painted.
        ASSERT_TRUE(gm.*s.flag1 && gm.*s.flag2);
        const engine::Vec3 pickedAt = game.get(t.tool).transform().position();
        press(t.tool);
        holdAt(t.first.x, t.first.y, 9);
        EXPECT_LT(alpha(game, s.first), 1.0f);
        EXPECT_TRUE(gm.*s.flag1);
        holdAt(t.first.x, t.first.y, 1);  // 0.1 ten times: 1.0000001
        EXPECT_FALSE(gm.*s.flag1);
        EXPECT_GE(alpha(game, s.first), 1.0f);
        // With the flag down, the three extra frames add nothing; if they did, alpha would be near
        // 1.3.
        holdAt(t.first.x, t.first.y, 3);  // the first side takes no more paint
        EXPECT_LT(alpha(game, s.first), 1.01f);
        if (*t.firstDone) {
            EXPECT_EQ(game.rec.count("log", t.firstDone), 1u);
        }

        // Taken after the choice and the first side, so the one sparkle more can come only from
        // finishing the second side.
        const size_t before = sparkles();
        holdAt(t.second.x, t.second.y, 9);
        EXPECT_TRUE(gm.*s.flag2);
        holdAt(t.second.x, t.second.y, 1);
        EXPECT_FALSE(gm.*s.flag2);
        EXPECT_EQ(sparkles(), before + 1);
        if (*t.finished) {
            EXPECT_EQ(game.rec.count("log", t.finished), 1u);
        }
        EXPECT_TRUE(buttonEnabled(game, t.next));
        EXPECT_EQ(game.world().tweens().activeCountOf(game.get(t.next)), 1u);

        // Still held past its 1 s fly-off, then released: it stays at rest.
        holdAt(t.second.x, t.second.y, kTween + 10);
        release();
        EXPECT_TRUE(near(game.get(t.tool).transform().localPosition(), {t.rest.x, t.rest.y, 0})) << t.tool;
        EXPECT_NEAR(game.get(t.tool).transform().localScale().x, 1.0f, 1e-4f);  // put down as it flew off
        // The drag behaviour is removed at the finish, so the release cannot send the tool back to
        // where it was picked up, as it does for an unfinished one.
        EXPECT_EQ(game.get(t.tool).findBehaviour<Dragmakeup>(), nullptr);
        EXPECT_FALSE(near(game.get(t.tool).transform().position(), pickedAt));
    }
    EXPECT_GT(game.rec.count("log", "brusssssh"), 0u);
    EXPECT_GT(game.rec.count("log", "alphachk"), 0u);
    EXPECT_GT(game.rec.count("log", "alphachk2"), 0u);
}

using testing::SpaDragStandIn;

TEST_F(Makeup, AFinishedToolGivesUpASpaDragItCarries) {
    engine::GameObject& brush = game.get("blushbrush");
    brush.addBehaviour<SpaDragStandIn>();
    choose("blush_btn", "blushon_btn1", 0);
    press("blushbrush");
    holdAt(-1.22f, -0.5f, 10);
    // The first side alone must not remove it: both drag behaviours go together, when the second
    // side is finished.
    EXPECT_NE(brush.findBehaviour<SpaDragStandIn>(), nullptr);
    holdAt(1.18f, -0.5f, 10);
    EXPECT_EQ(brush.findBehaviour<SpaDragStandIn>(), nullptr);
    EXPECT_EQ(brush.findBehaviour<Dragmakeup>(), nullptr);
}

// The lipstick has one area and one flag but two overlays: each frame raises "lips" by 0.1 and
// lowers "lip" by 0.1. After nine frames "lip" is still above 0; the tenth takes "lips" to 1 and
// "lip" a rounding error below 0. No sparkle is added at the finish.
TEST_F(Makeup, TheLipstickFinishesOnItsTenthFrameWithoutAHandOn) {
    GM& gm = GM::Instance();
    choose("lip_btn", "lip_btn1", 3);
    EXPECT_TRUE(game.get("nextbtn").get<engine::Image>().enabled);  // with the choice, before painting
    EXPECT_EQ(game.get("lips").get<engine::SpriteRenderer>().sprite, script(game).lipChar1[3]);
    const size_t before = sparkles();
    press("lipstick");
    holdAt(0.03f, -1.09f, 9);
    EXPECT_TRUE(gm.lipstickalpha);
    EXPECT_GT(alpha(game, "lip"), 0.0f);
    holdAt(0.03f, -1.09f, 1);
    EXPECT_FALSE(gm.lipstickalpha);
    EXPECT_GE(alpha(game, "lips"), 1.0f);
    EXPECT_LT(alpha(game, "lip"), 0.0f);  // just below 0
    EXPECT_EQ(sparkles(), before);
    holdAt(0.03f, -1.09f, kTween);
    release();
    EXPECT_TRUE(near(game.get("lipstick").transform().localPosition(), {5.46f, -0.95f, 0}));
}

// The second side is judged finished only while the tool is over it and the first side's flag is
// down. So 15 frames bring it to 1.5 with its flag still up, ten frames on the first side drop
// only that side's flag, and one frame back on the second finishes the tool.
TEST_F(Makeup, TheSecondSidePaintedFirstKeepsTakingPaintAndFinishesOnlyAfterTheFirst) {
    GM& gm = GM::Instance();
    choose("blush_btn", "blushon_btn1", 0);
    press("blushbrush");
    holdAt(1.18f, -0.5f, 15);
    EXPECT_NEAR(alpha(game, "blush_r"), 1.5f, 1e-4f);  // past 1, not clamped
    EXPECT_TRUE(gm.blushalpha2);
    EXPECT_EQ(sparkles(), 1u);  // the choice's only
    holdAt(-1.22f, -0.5f, 10);
    EXPECT_FALSE(gm.blushalpha1);
    EXPECT_TRUE(gm.blushalpha2);
    holdAt(1.18f, -0.5f, 1);  // the first frame back over the second side
    EXPECT_FALSE(gm.blushalpha2);
    EXPECT_EQ(sparkles(), 2u);
}

TEST_F(Makeup, AToolDraggedBeforeItsChoicePaintsNothingAndGoesBackOnRelease) {
    engine::GameObject& brush = game.get("blushbrush");
    // No choice has flown the brush in, so it is put by hand where the choice would bring it, with
    // a frame run before it is pressed.
    brush.transform().setPosition({-2.12f, -1.96f, 0});
    game.frame();
    press("blushbrush");
    holdAt(-1.22f, -0.5f, 12);
    EXPECT_TRUE(near(brush.transform().position(), {-1.22f, -0.5f, 0}, 1e-3f));
    EXPECT_EQ(alpha(game, "blush_l"), 0.0f);
    // The line depends on where the tool is and not on the flag: it is written on each of the 12
    // drag frames although no paint is applied. The press itself, also inside the area, writes
    // none.
    EXPECT_EQ(game.rec.count("log", "alphachk"), 12u);
    EXPECT_NEAR(brush.transform().localScale().x, Dragmakeup::kLift, 1e-4f);  // held: lifted
    release();
    // The position returns within the release frame, to the place kept in GameManager's
    // is_old_position; the scale takes some frames more to come down from kLift.
    EXPECT_TRUE(near(brush.transform().position(), {-2.12f, -1.96f, 0}));
    EXPECT_TRUE(near(GM::Instance().is_old_position, {-2.12f, -1.96f, 0}));
    game.frames(10);
    EXPECT_NEAR(brush.transform().localScale().x, 1.0f, 1e-4f);
}

// Painting runs on every drag frame: an overlay missing from the scene is one
// error line, not one a frame, and the scene goes on.
TEST_F(Makeup, AMissingOverlayIsOneErrorLineWhilePaintingGoesOn) {
    choose("blush_btn", "blushon_btn1", 0);
    // The lookup by name finds active objects only, so switching the overlay off is enough to make
    // it missing.
    game.get("blush_l").setActive(false);
    press("blushbrush");
    holdAt(-1.22f, -0.5f, 30);
    holdAt(1.18f, -0.5f, 30);
    // Thirty failing frames over the left side gave one line. The 30 frames over the right side
    // added none, because they do not need "blush_l".
    const auto errors = game.rec.of("log", std::nullopt, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].name,
              "error in scene \"MakeupScene\": Dragmakeup on \"blushbrush\", onPointerDrag: no active object named "
              "\"blush_l\"");
    EXPECT_GE(alpha(game, "blush_r"), 1.0f);  // the other side still takes paint
    release();
    game.back(1);
    EXPECT_EQ(game.world().sceneName(), "SelectionScene");
}

// The index is checked before anything is changed: the flag stays down and no sparkle plays. The
// handler uses the index on several lists, yet one error line is written, naming brushUse. An
// index of -1 is refused in the same way, which brings the total to two.
TEST_F(Makeup, AChoiceIndexOutsideASpriteListIsIgnoredWithOneErrorLine) {
    script(game).blushon_btn1(4);
    EXPECT_EQ(game.rec.count("log",
                             "MakeupScene: blushon_btn1(4): no entry 4 in brushUse (4 entries, 0 to 3); the "
                             "choice is ignored",
                             "error"),
              1u);
    EXPECT_FALSE(GM::Instance().blushalpha1);
    EXPECT_EQ(sparkles(), 0u);
    script(game).lense_btn1(-1);
    EXPECT_EQ(game.rec.count("log", std::nullopt, "error"), 2u);
    game.frames(5);
    EXPECT_EQ(game.world().sceneName(), "MakeupScene");
}

TEST_F(Makeup, MoveGridVisitsExactlySevenGridsOfALongerList) {
    MakeupScene& s = script(game);
    engine::GameObject& eighth = game.world().createObject("eighth");
    s._Grid.push_back(eighth.ref());
    s.MoveGrid(2);
    game.frames(kTween);
    // Never moved, so it is still at the origin where it was created; a loop over the whole list
    // would have slid it out with the others.
    EXPECT_TRUE(near(eighth.transform().localPosition(), {0, 0, 0}));
    EXPECT_NEAR(game.get("shadegrid").transform().localPosition().x, 249.0f, 1e-3f);
    EXPECT_EQ(game.rec.count("log", std::nullopt, "error"), 0u);
}

// Cut to five entries, the list lacks two of the seven that a move visits, but each move writes
// one line and not two. MoveGrid(6) has no grid to bring in and still slides the open blush grid
// out.
TEST_F(Makeup, AShortGridListGetsOneErrorLinePerMoveAndTheRestStillMoves) {
    MakeupScene& s = script(game);
    s._Grid.resize(5);
    s.MoveGrid(1);
    EXPECT_EQ(game.rec.count("log", std::nullopt, "error"), 1u);
    game.frames(kTween);
    EXPECT_NEAR(game.get("blushgrid").transform().localPosition().x, 249.0f, 1e-3f);
    EXPECT_NEAR(game.get("lensegrid").transform().localPosition().x, 479.0f, 1e-3f);
    s.MoveGrid(6);  // not in the list: nothing slides in
    EXPECT_EQ(game.rec.count("log", std::nullopt, "error"), 2u);
    game.frames(kTween);
    EXPECT_NEAR(game.get("blushgrid").transform().localPosition().x, 479.0f, 1e-3f);
    // No longer in the list, so no move touches it and it stays at 479.
    EXPECT_NEAR(game.get("lipstickgrid").transform().localPosition().x, 479.0f, 1e-3f);
}

struct Exit {
    const char* handler;
    bool interstitial;
    const char* target;
};

TEST(MakeupExits, NextAndBackLeaveTwoSecondsAfterTheTap) {
    for (const Exit& e : {Exit{"next_btn", false, "SelectionScene"}, Exit{"back_btn", true, "HairSelectionScene"}}) {
        SCOPED_TRACE(e.handler);
        // A new game for each exit, since the first one ends by leaving the scene.
        Game game;
        ASSERT_TRUE(game.start("MakeupScene"));
        game.frames(5);
        // The scene's start has already shown an interstitial, so the exit's own is counted from
        // here.
        const size_t adsBefore = game.rec.count("ads", "Show_Interstatial");
        engine::GameObject& button = game.get(e.handler == std::string("next_btn") ? "nextbtn" : "backbtn");
        button.get<engine::Image>().enabled = true;  // the next button shows with the lipstick choice
        const std::uint64_t click = game.tap(button);
        std::vector<std::string> atClick{"sound clicksnd play"};
        // The back button's advert is asked for before the click sound, hence the insertion at the
        // front.
        if (e.interstitial) atClick.insert(atClick.begin(), "ads Show_Interstatial");
        EXPECT_EQ(game.rec.inFrame(click), atClick);
        // Two seconds are 120 frames: nothing is requested up to 119 frames after the click, and
        // the request comes on the very next frame.
        game.untilFrame(click + 119);
        EXPECT_EQ(game.rec.count("scene-request", e.target), 0u);
        game.frame();
        EXPECT_EQ(game.rec.firstFrame("scene-request", e.target), click + 120);
        EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), adsBefore + (e.interstitial ? 1 : 0));
    }
}

TEST_F(Makeup, TheBackKeyAndAFullLoadFlagLeaveForTheSelectionWithoutAnAdvert) {
    game.frames(5);
    // The number of the frame in which the key press will be handled. Unlike the two buttons, the
    // key requests and enters the selection scene within that single frame, and the exact list
    // shows that no advert goes with it.
    const std::uint64_t at = game.now() + 1;
    game.back(1);
    EXPECT_EQ(game.rec.inFrame(at), (std::vector<std::string>{"scene-request SelectionScene", "scene SelectionScene"}));

    Game again;
    ASSERT_TRUE(again.start("MakeupScene"));
    again.frames(5);
    // Setting the stored value is all it takes: the scene notices it on its next frame and leaves
    // just as with the back key.
    again.world().store().set("load", 1);
    const std::uint64_t next = again.frame();
    EXPECT_EQ(again.rec.inFrame(next),
              (std::vector<std::string>{"scene-request SelectionScene", "scene SelectionScene"}));
}

}  // namespace
}  // namespace game
