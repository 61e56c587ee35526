// The hairstyle scenes on their real scene files: the comb and its guide dots,
// and what tells the four scene scripts apart.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components.h"
#include "fixture_content.h"
#include "game/game_manager.h"
#include "hairstyle/comb.h"
#include "hairstyle/hair_style_scene.h"
#include "harness.h"

namespace game {
namespace {

using hairstyle::Draghairstyle1;
using hairstyle::HairStyleSceneBase;
using testing::Game;

// A running hairstyle scene with the comb gestures as short calls. Each gesture changes the
// pointer and then runs one frame, so its effects can be checked as soon as the call returns.
class Hair : public Game {
public:
    explicit Hair(int scene) : scene_(scene) {
        // GameManager is one object for the whole process, so dot counts left by an earlier test
        // would carry into this one. They are cleared before the scene starts.
        GameManager& gm = GameManager::Instance();
        gm.dotchk1 = gm.dotchk2 = gm.dotchk3 = gm.dotchk4 = 0;
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor. The frame after it means that a test's own code begins
        // with frame 1 already run.
        EXPECT_TRUE(start("HairStyleScene" + std::to_string(scene)));
        frame();
    }
    // The script is looked up by its base class, so the same tests can drive all four scenes
    // whatever their own script type. A missing script throws, which ends the test with a message
    // instead of a null dereference.
    HairStyleSceneBase& script() {
        auto* script = get("hairstylescene" + std::to_string(scene_)).findBehaviour<HairStyleSceneBase>();
        if (script == nullptr) throw std::logic_error("no hairstyle scene script");
        return *script;
    }
    // The clip and next buttons are hidden at first (named lookup finds only
    // active objects).
    engine::GameObject& clipButton() { return *script().clipbtns; }
    engine::GameObject& nextButton() { return *script().nxt; }
    // The pointer down (or up) on an object's centre, for one frame.
    void pointer(std::string_view name, bool down) {
        // The centre is worked out at the time of the call, so for an object that has moved the
        // pointer goes to where it is now.
        world().input().setPointer(down, apps::screenCentre(world(), get(name)));
        frame();
    }
    void press() { pointer("guide_comb", true); }
    void over(int dot) { pointer("guide_dot" + std::to_string(dot), true); }
    // The pointer is lifted where it last was, so a release adds no movement of its own and can
    // touch no further dot.
    void release() {
        world().input().setPointer(false, world().input().pointerPosition());
        frame();
    }
    bool lit(int dot) { return get("guide_dot" + std::to_string(dot)).get<engine::SpriteRenderer>().enabled; }

private:
    int scene_;
};

// A reference to the live counter of the first scene, so each use reads its present value.
int& dotchk1() { return GameManager::Instance().dotchk1; }

TEST(HairComb, ADotTouchedTwiceCountsOnce) {
    Hair game(1);
    const engine::Vec3 rest = game.get("guide_comb").transform().position();
    game.press();
    game.over(1);
    EXPECT_TRUE(game.lit(1));
    EXPECT_EQ(dotchk1(), 1);
    game.pointer("guide_comb", true);  // the comb is held: the pointer goes back near its rest
    game.world().input().setPointer(true, apps::screenCentre(game.world(), game.get("guide_dot1")));
    game.frame();
    EXPECT_EQ(dotchk1(), 1);
    EXPECT_FALSE(game.lit(2));
    game.release();
    EXPECT_TRUE(testing::near(game.get("guide_comb").transform().position(), rest));
}

// Letting go moves the comb home but undoes nothing of the stroke: the lit dots and the count of 2
// stay. The next drag therefore needs just dot 3 to reach three, which logs "Aa1" and sets the
// count back to 0.
TEST(HairComb, AReleaseBeforeTheThirdDotPutsTheCombBackAndKeepsTheCount) {
    Hair game(1);
    const engine::Vec3 rest = game.get("guide_comb").transform().position();
    game.press();
    game.over(1);
    game.over(2);
    game.release();
    EXPECT_TRUE(testing::near(game.get("guide_comb").transform().position(), rest));
    EXPECT_TRUE(testing::near(GameManager::Instance().is_old_position, rest));
    EXPECT_TRUE(game.lit(1) && game.lit(2) && !game.lit(3));
    EXPECT_EQ(dotchk1(), 2);
    EXPECT_FALSE(game.rec.logged("Aa1"));
    // The next drag of the same comb goes on from there.
    game.press();
    game.over(3);
    EXPECT_TRUE(game.rec.logged("Aa1"));
    EXPECT_EQ(dotchk1(), 0);
}

TEST(HairComb, TheThirdDotBeginsTheStepWhileHeldAndTheCombIsUsedUp) {
    Hair game(1);
    const engine::Vec3 rest = game.get("guide_comb").transform().position();
    game.press();
    game.over(1);
    game.over(2);
    game.over(3);
    // The step begins within the very frame of the third contact, with the pointer still down;
    // waiting for the release would leave this frame without the line.
    EXPECT_EQ(game.rec.inFrame(game.now()).back(), "log arrow_count1 info");
    EXPECT_FALSE(game.get("guide_comb").get<engine::BoxCollider>().enabled);
    // "chk2" is logged for a contact before the dot's tag is looked at, so an unchanged count
    // shows that the comb touches nothing more, not merely that the dots were refused.
    const size_t contacts = game.rec.count("log", "chk2");
    game.over(2);
    game.over(1);
    EXPECT_EQ(game.rec.count("log", "chk2"), contacts);  // no more contacts
    game.release();
    EXPECT_TRUE(testing::near(game.get("guide_comb").transform().position(), rest));
    // It cannot be picked up again.
    game.press();
    game.over(3);
    EXPECT_TRUE(testing::near(game.get("guide_comb").transform().position(), rest));
    EXPECT_EQ(game.rec.count("log", "Aa1"), 1u);
}

using testing::SpaDragStandIn;

// The third dot removes the spa drag behaviour from the comb and nothing earlier does: it is still
// there after two dots. The comb's own Draghairstyle1 has to survive, as the rest of this file
// relies on it to handle the drag.
TEST(HairComb, TheThirdDotTakesASpaDragOffTheCombAndLeavesItsCombDrag) {
    Hair game(1);
    engine::GameObject& comb = game.get("guide_comb");
    comb.addBehaviour<SpaDragStandIn>();
    game.press();
    game.over(1);
    game.over(2);
    EXPECT_NE(comb.findBehaviour<SpaDragStandIn>(), nullptr);
    game.over(3);
    EXPECT_EQ(comb.findBehaviour<SpaDragStandIn>(), nullptr);
    EXPECT_NE(comb.findBehaviour<Draghairstyle1>(), nullptr);
}

TEST(HairComb, ADotWithAnotherScenesTagIsIgnored) {
    Hair game(1);
    // The first scene's comb does not accept "dotstag2". The contact itself is still noticed
    // ("chk2" once), but the tag test stops it before "chk3", so the dot stays dark and the count
    // stays 0.
    game.get("guide_dot1").setTag("dotstag2");
    game.press();
    game.over(1);
    EXPECT_EQ(game.rec.count("log", "chk2"), 1u);
    EXPECT_EQ(game.rec.count("log", "chk3"), 0u);
    EXPECT_FALSE(game.lit(1));
    EXPECT_EQ(dotchk1(), 0);
}

TEST(HairComb, AStrokeLeftHalfDoneCarriesIntoTheNextVisit) {
    Hair game(1);
    game.press();
    game.over(1);
    game.over(2);
    game.release();
    // The scene is loaded again inside the same game, as a new Hair would clear the counters. The
    // reload gives unlit dots but leaves the count at 2, so touching dot 1 again makes it 3 and
    // begins the step after a single dot.
    game.world().loadScene("HairStyleScene1");
    game.frames(2);
    EXPECT_EQ(dotchk1(), 2);
    game.press();
    game.over(1);
    EXPECT_TRUE(game.rec.logged("Aa1"));
    EXPECT_EQ(dotchk1(), 0);
}

// With the scene object inactive the third contact is still recognised ("chk4"), but the call to
// the script finds nobody and leaves one error line. The count must return to 0 all the same, or
// the next stroke would start from 3.
TEST(HairComb, TheCountGoesBackToZeroEvenWhenTheStepCannotBegin) {
    Hair game(1);
    game.get("hairstylescene1").setActive(false);  // no active scene object to call
    game.press();
    game.over(1);
    game.over(2);
    game.over(3);
    EXPECT_EQ(game.rec.count("log", "chk4"), 1u);
    EXPECT_FALSE(game.rec.logged("Aa1"));
    EXPECT_EQ(dotchk1(), 0);
    EXPECT_EQ(game.rec.count("log", {}, "error"), 1u);
}

// --- the members -------------------------------------------------------------------

struct Member {
    int scene;
    // Number of steps in the scene. Setting arrow_count to steps - 1 and calling dot1fun() begins
    // the last one; starting from steps goes past the end.
    int steps;
    bool earlyClip;        // the clip button shows when the last step begins
    bool clipButtonStays;  // clip_btn leaves the button pressable
    bool backInterstitial;
    std::string loadTarget;  // where "load" = 1 leads
};

// What the shared tests expect of each scene. The differences do not follow one pattern: scenes 2
// and 4 show the clip button early, scene 1 alone keeps it pressable and shows an advert on back,
// and scenes 3 and 4 leave for the activity selection when loading ends.
const std::vector<Member> kMembers{
    {1, 23, false, true, true, "HairSelectionScene"},
    {2, 35, true, false, false, "HairSelectionScene"},
    {3, 30, false, false, false, "SelectionScene"},
    {4, 29, true, false, false, "SelectionScene"},
};

class HairMember : public ::testing::TestWithParam<Member> {};

TEST_P(HairMember, TheClipButtonAfterTheLastStep) {
    const Member& m = GetParam();
    Hair game(m.scene);
    HairStyleSceneBase& script = game.script();
    script.arrow_count = m.steps - 1;
    script.dot1fun();  // the last step, a turn: work1 begins in the next frame
    const std::uint64_t begun = game.now();
    EXPECT_EQ(game.clipButton().activeSelf(), m.earlyClip);
    // Counted from the request: 1 frame until work1 begins, 72 frames (1.2 s) to the sparkle, then
    // 120 frames (2 s) to the clip button. This stops one frame short, at begun + 192, where the
    // button may show only in the scenes with earlyClip.
    game.untilFrame(begun + 1 + 72 + 119);
    EXPECT_EQ(game.clipButton().activeSelf(), m.earlyClip);
    game.frame();
    EXPECT_TRUE(game.clipButton().activeSelf());
    // The first scene's log lines and list names carry no number, while the others end in theirs:
    // "yahooooooooo" but "yahooooooooo2".
    const std::string suffix = m.scene == 1 ? "" : std::to_string(m.scene);
    EXPECT_TRUE(game.rec.logged("yahooooooooo" + suffix));
    // The last step's sound is the ta-da, then the sparkle.
    EXPECT_EQ(game.rec.firstFrame("sound", "snd13", "play"), begun + 120);
    EXPECT_EQ(game.rec.firstFrame("particles", "Spiral_02.1.2 Fairydust", "play"), begun + 1 + 72);
}

// The counterpart of the test above: one step earlier, neither the start of the step nor its end
// may show the button, even in the earlyClip scenes. In scene 1 arrow_count starts at 21, so step
// 22 of 23 runs.
TEST_P(HairMember, TheClipButtonStaysHiddenThroughTheStepBeforeTheLast) {
    const Member& m = GetParam();
    Hair game(m.scene);
    HairStyleSceneBase& script = game.script();
    script.arrow_count = m.steps - 2;
    script.dot1fun();
    EXPECT_FALSE(game.clipButton().activeSelf()) << "when step " << m.steps - 1 << " begins";
    // The last step would show the button 193 frames after its request, so 400 frames leave ample
    // room for a wrong one to appear.
    game.frames(400);  // past its work1
    EXPECT_FALSE(game.clipButton().activeSelf()) << "after step " << m.steps - 1;
}

TEST_P(HairMember, TheArrowTurnsToMinus360At500DegreesASecond) {
    // The last step is a turn. From -240 the arrow has 120 degrees to go:
    // 0.24 s, so frame 6 after the request is 0.1 s (50 degrees) in, and
    // work1 begins in frame 15, the first at or past 0.24 s.
    const Member& m = GetParam();
    Hair game(m.scene);
    HairStyleSceneBase& script = game.script();
    engine::Transform& arrow = game.get("arrow_1").transform();
    arrow.setLocalEulerAngles({0.0f, 0.0f, -240.0f});
    script.arrow_count = m.steps - 1;
    script.dot1fun();
    const std::uint64_t begun = game.now();
    game.untilFrame(begun + 6);
    // After 50 degrees the arrow is at -240 - 50 = -290. The remainder folds whole turns away, so
    // the check holds whether the engine reports -290 or 70.
    EXPECT_NEAR(std::remainder(arrow.localEulerAngles().z + 290.0f, 360.0f), 0.0f, 0.05f) << "50 degrees in 0.1 s";
    const std::string work = m.scene == 1 ? "moveeeess" : "moveeeess" + std::to_string(m.scene);
    game.untilFrame(begun + 14);
    EXPECT_FALSE(game.rec.logged(work));
    game.frame();
    EXPECT_EQ(game.rec.firstFrame("log", work), begun + 15);
    EXPECT_NEAR(std::remainder(arrow.localEulerAngles().z, 360.0f), 0.0f, 0.05f) << "at -360";
}

TEST_P(HairMember, TheClipAndNextButtonsRockToMinus5At20DegreesASecond) {
    // Both still hidden; the start sequence asks for the rocking in frame 1.
    const Member& m = GetParam();
    for (const bool clip : {true, false}) {
        // A fresh game for each button, since the rocking starts with the scene and the first
        // button's check has already run past its beginning.
        Hair g(m.scene);
        engine::GameObject& b = clip ? g.clipButton() : g.nextButton();
        SCOPED_TRACE(b.name());
        const float from = b.transform().localEulerAngles().z;
        // The shorter way round to -5, so an angle reported as 355 counts as no swing at all. The
        // check below then fails the test, because a button that never has to move would prove
        // nothing about its speed.
        const float swing = std::fabs(std::remainder(-5.0f - from, 360.0f));
        ASSERT_GT(swing, 1.0f) << "it stands at its angle already";
        const double seconds = swing / 20.0;
        const auto half = static_cast<std::uint64_t>(std::lround(seconds * 60.0 / 2.0));
        g.untilFrame(1 + half);
        // The fraction comes from the whole frames that were run, not from an assumed 0.5. From 10
        // degrees, for example, the swing is 15 degrees, 0.75 s or 45 frames; half rounds to 23,
        // and the angle expected there is 10 - 15 * 23 / 45, about 2.33.
        const float halfWay = from + (-5.0f - from) * static_cast<float>(half / (seconds * 60.0));
        EXPECT_NEAR(std::remainder(b.transform().localEulerAngles().z - halfWay, 360.0f), 0.0f, 0.05f)
            << "on its way at 20 degrees a second";
        g.untilFrame(1 + static_cast<std::uint64_t>(std::lround(seconds * 60.0)));
        EXPECT_NEAR(std::remainder(b.transform().localEulerAngles().z + 5.0f, 360.0f), 0.0f, 0.05f) << "at -5";
    }
}

// Once the steps are used up, a further call still counts and logs its "Aa" line ("Aa24" in the
// first scene) but starts no work: no comb tween, no completion sound and no step log. The
// earlyClip scenes show the clip button even so.
TEST_P(HairMember, ACallPastTheLastStepOnlyMovesTheCounters) {
    const Member& m = GetParam();
    Hair game(m.scene);
    HairStyleSceneBase& script = game.script();
    script.arrow_count = m.steps;
    script.dot1fun();
    EXPECT_EQ(script.arrow_count, m.steps + 1);
    EXPECT_EQ(script.hairCount(), 2);
    EXPECT_TRUE(game.rec.logged("Aa" + std::to_string(m.steps + 1)));
    EXPECT_EQ(game.clipButton().activeSelf(), m.earlyClip);
    game.frames(200);
    EXPECT_EQ(game.rec.count("sound", "Scene Comp_snd"), 0u);
    EXPECT_EQ(game.world().tweens().activeCountOf(game.get("comb1")), 0u);
    for (const testing::Event& e : game.rec.events) {
        // rfind with position 0 matches at the very start of the name, so this is a prefix test
        // and covers the numbered names of every scene.
        EXPECT_NE(e.name.rfind("arrow_count", 0), 0u) << e.name;
        EXPECT_NE(e.name.rfind("moveeeess", 0), 0u) << e.name;
    }
}

TEST_P(HairMember, AStepPastTheScenesListsNamesTheList) {
    // The scene file's lists of hair stages and step guides, shorter than
    // the steps: the step's run ends with a line naming the list (it read
    // "vector::_M_range_check: ..." before) and the game goes on.
    const Member& m = GetParam();
    const std::string n = m.scene == 1 ? "" : std::to_string(m.scene);
    struct Case {
        int hairStages, guides;
        std::string error;
    };
    // The first step needs entry 2 of the hair list, entry 1 of the guides for itself and entry 2
    // for the step after it. The 40 is more than the longest scene's 35 steps, so in each case
    // just the shortened list can run out.
    const Case cases[] = {
        {1, 40, "no entry 2 in hairChar" + n + " (1 entry, 0 to 0)"},
        {40, 1, "no entry 1 in arrows" + n + " (1 entry, 0 to 0)"},
        {40, 2, "no entry 2 in arrows" + n + " (2 entries, 0 to 1)"},  // the next step's guide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Hair game(m.scene);
        HairStyleSceneBase& script = game.script();
        // resize cuts a longer list and fills a shorter one with copies of its first entry, so the
        // sizes hold whatever the scene file supplies.
        script.hairChar.resize(static_cast<std::size_t>(c.hairStages), script.hairChar.front());
        script.arrows.resize(static_cast<std::size_t>(c.guides), script.arrows.front());
        script.arrow_count = 0;
        script.dot1fun();
        game.frames(400);
        std::vector<std::string> errors;
        for (const testing::Event& e : game.rec.events)
            if (e.ev == "log" && e.detail == "error") errors.push_back(e.name);
        // Exactly one error: the sequence has to end at the missing entry, not carry on and fail
        // again. ASSERT also guards the errors[0] below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(", sequence work1: " + c.error), std::string::npos) << errors[0];
        game.frame();
    }
}

// In scenes 2 to 4 the first tap switches the Button off, so the second tap gives no click sound.
// In the first scene it stays on and both taps are answered, each with its "btnchk" line.
TEST_P(HairMember, TheClipButtonWorksOnceExceptInTheFirstScene) {
    const Member& m = GetParam();
    Hair game(m.scene);
    game.clipButton().setActive(true);
    game.frame();
    game.tap("clipbtn");
    EXPECT_EQ(game.clipButton().get<engine::Button>().enabled, m.clipButtonStays);
    EXPECT_EQ(game.rec.count("log", "btnchk"), m.clipButtonStays ? 1u : 0u);
    // Time for the panels to slide: the clip grid and its container have to stand at their final
    // places before the second tap.
    game.frames(200);
    EXPECT_TRUE(testing::near(game.get("clip_grid").transform().localPosition(), {0.0f, -436.0f, 0.0f}));
    EXPECT_TRUE(testing::near(game.get("contanier").transform().localPosition(), {3703.0f, -62.0f, 0.0f}));
    game.tap("clipbtn");
    EXPECT_EQ(game.rec.count("log", "btnchk"), m.clipButtonStays ? 2u : 0u);
    EXPECT_EQ(game.rec.count("sound", "clicksnd", "play"), m.clipButtonStays ? 2u : 1u);
}

// Both ways out must finish within one frame, and the exact list also fixes the order: the advert
// if there is one, the request, then the new scene. In scenes 3 and 4 the two ways lead to
// different scenes.
TEST_P(HairMember, TheBackKeyAndTheLoadingFlag) {
    const Member& m = GetParam();
    {
        Hair game(m.scene);
        game.back(1);
        std::vector<std::string> expected;
        if (m.backInterstitial) expected.push_back("ads Show_Interstatial");
        expected.push_back("scene-request HairSelectionScene");
        expected.push_back("scene HairSelectionScene");
        EXPECT_EQ(game.rec.inFrame(game.now()), expected);
    }
    {
        Hair game(m.scene);
        game.world().store().set("load", 1);
        game.frame();
        // The script has to reset the flag as it acts on it, as a stored 1 would still be there
        // for the next scene to read.
        EXPECT_EQ(game.load(), 0);
        EXPECT_EQ(game.rec.inFrame(game.now()),
                  (std::vector<std::string>{"scene-request " + m.loadTarget, "scene " + m.loadTarget}));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, HairMember, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return "HairStyleScene" + std::to_string(info.param.scene); });

TEST(HairClips, AClipPutsItsPictureOnTheCharacterAndShowsTheNextButton) {
    Hair game(2);
    HairStyleSceneBase& script = game.script();
    script.clip_btn1(3);
    const engine::SpriteRenderer& clip = game.get("clip").get<engine::SpriteRenderer>();
    EXPECT_TRUE(clip.enabled);
    EXPECT_EQ(clip.sprite, script.clipChar[3]);
    EXPECT_TRUE(game.nextButton().activeSelf());
    // A choice without a picture: the picture stays, the child can go on.
    script.clip_btn1(99);
    EXPECT_EQ(clip.sprite, script.clipChar[3]);
    EXPECT_EQ(game.rec.count("log",
                             "HairStyleScene2: clip_btn1(99): no entry 99 in clipChar (" +
                                 std::to_string(script.clipChar.size()) + " entries, 0 to " +
                                 std::to_string(script.clipChar.size() - 1) + "); the choice is ignored",
                             "error"),
              1u);
    EXPECT_TRUE(game.nextButton().activeSelf());
    EXPECT_EQ(game.rec.count("sound", "clicksnd", "play"), 2u);
}

// The button stays live during the 2 s exit, so a second press shows a second advert. It does not
// put off the first exit: the scene still changes 120 frames after the first press.
TEST(HairClips, ASecondNextPressStartsASecondExit) {
    Hair game(3);
    game.nextButton().setActive(true);
    game.frame();
    const std::uint64_t first = game.tap("nextbtn");
    game.frames(30);
    const std::uint64_t second = game.tap("nextbtn");
    EXPECT_EQ(game.rec.firstFrame("ads", "Show_Interstatial"), first);
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 2u);
    EXPECT_EQ(game.rec.of("ads", "Show_Interstatial").back().frame, second);
    game.untilFrame(first + 120);
    EXPECT_EQ(game.world().sceneName(), "SelectionScene");
    EXPECT_EQ(game.rec.firstFrame("scene", "SelectionScene"), first + 120);
}

}  // namespace
}  // namespace game
