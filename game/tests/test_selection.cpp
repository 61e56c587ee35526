// The activity selection and the hairstyle selection on
// the real scene files.

#include <gtest/gtest.h>

#include "engine/components.h"
#include "game/game_manager.h"
#include "harness.h"

namespace game {
namespace {

using testing::Game;

// Writes the shared GameManager directly, as if an earlier visit had left every choice set.
// Without this the check that the start clears the flags could pass with nothing to clear.
void setSelectionFlags(bool v) {
    GameManager& gm = GameManager::Instance();
    gm.enterscen1 = gm.enterscen2 = gm.enterscen3 = gm.enterscen4 = v;
}
void setHairFlags(bool v) {
    GameManager& gm = GameManager::Instance();
    gm.hairenterscen1 = gm.hairenterscen2 = gm.hairenterscen3 = gm.hairenterscen4 = v;
}

TEST(SelectionScene, StartClearsTheFlagsShowsTheBannerAndAnimates) {
    setSelectionFlags(true);
    Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    engine::GameObject& title = game.get("title");
    // Taken before the first frame, because the bobbing moves the title from then on. It serves as
    // the expected place after the return leg and supplies the z that must not change.
    const engine::Vec3 authored = title.transform().position();
    game.frame();
    const GameManager& gm = GameManager::Instance();
    EXPECT_FALSE(gm.enterscen1 || gm.enterscen2 || gm.enterscen3 || gm.enterscen4);
    // The whole frame is compared, in order, so an extra sound or advert at the start would fail
    // here too.
    EXPECT_EQ(game.rec.inFrame(1), (std::vector<std::string>{"particles sparkles play", "ads ShowBanner TopLeft"}));
    EXPECT_FALSE(game.get("selectionscene").child(1).activeSelf());
    EXPECT_FLOAT_EQ(game.world().camera().aspect, 0.6666667f);

    // The title bobs to (-0.17, 2.3) in 1 s, linear, and back; z unchanged.
    game.untilFrame(61);
    // The movement begins in frame 1, so one second at 60 frames a second ends in frame 61 and the
    // way back in frame 121.
    EXPECT_TRUE(testing::near(title.transform().position(), {-0.17f, 2.3f, authored.z}));
    EXPECT_EQ(game.rec.firstFrame("sound", "select_snd", "play"), 61u);
    game.untilFrame(121);
    EXPECT_TRUE(testing::near(title.transform().position(), authored));
    // The buttons rock to -5 at 10 degrees a second: 0.5 s a leg.
    game.untilFrame(31);
    for (const char* b : {"spa_btn", "makeup_btn", "dressup_btn", "hairstyle_btn"})
        EXPECT_EQ(game.world().tweens().activeCountOf(game.get(b)), 1u) << b;
}

// The press only plays the click. The flag and the overlay follow 120 frames later, and the load
// waits for the overlay's bar to fill.
TEST(SelectionScene, AChoiceSetsItsFlagTwoSecondsAfterThePressAndLoadsWithAnInterstitial) {
    Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    game.frames(10);
    const std::uint64_t click = game.tapBound("hairstylebtn");
    EXPECT_EQ(game.rec.inFrame(click), std::vector<std::string>{"sound clicksnd play"});
    engine::GameObject& overlay = game.get("selectionscene").child(1);
    // Stopping one frame short and then stepping once pins the change to exactly click + 120, not
    // merely to some frame before it.
    game.untilFrame(click + 119);
    EXPECT_FALSE(GameManager::Instance().enterscen4);
    EXPECT_FALSE(overlay.activeSelf());
    game.frame();
    EXPECT_TRUE(GameManager::Instance().enterscen4);
    EXPECT_TRUE(overlay.activeSelf());
    // 120 frames of wait, 201 for the bar to fill and one more for the full bar to be acted on. A
    // click in frame 12 would set the flag in frame 132 and load in frame 334.
    const std::uint64_t loadAt = click + 120 + 202;
    game.untilFrame(loadAt - 1);
    EXPECT_EQ(game.rec.count("scene-request", "HairSelectionScene"), 0u);
    game.frame();
    EXPECT_EQ(game.rec.inFrame(loadAt),
              (std::vector<std::string>{"ads Show_Interstatial", "scene-request HairSelectionScene",
                                        "scene HairSelectionScene"}));
    // Leaving does not clear the flag.
    EXPECT_TRUE(GameManager::Instance().enterscen4);
}

// Each press runs its own two-second wait, and a second press does not cancel the first. The flags
// are read in number order at the load, so spa (1) comes before dressup (3) although dressup was
// pressed first.
TEST(SelectionScene, ASecondChoiceSetsASecondFlagAndBothLoadsAreIssuedInFlagOrder) {
    Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    game.frames(10);
    const std::uint64_t dressup = game.tapBound("dressupbtn");
    game.frames(20);
    const std::uint64_t spa = game.tapBound("spabtn");
    game.untilFrame(dressup + 120);
    EXPECT_TRUE(GameManager::Instance().enterscen3);
    EXPECT_FALSE(GameManager::Instance().enterscen1);
    game.untilFrame(spa + 120);
    EXPECT_TRUE(GameManager::Instance().enterscen1);
    // Counted from the first press: its flag shows the overlay and starts the bar, and the later
    // choice does not start the fill again.
    const std::uint64_t loadAt = dressup + 120 + 202;
    game.untilFrame(loadAt);
    // Both loads are asked for (spa first); the engine keeps the last.
    std::vector<std::string> frame = game.rec.inFrame(loadAt);
    // Guards the three indexed reads below. Entries after the third are left open.
    ASSERT_GE(frame.size(), 3u);
    // One interstitial covers both requests, since the second entry is already a scene request and
    // so is the third.
    EXPECT_EQ(frame[0], "ads Show_Interstatial");
    EXPECT_EQ(frame[1], "scene-request SpaScene");
    EXPECT_EQ(frame[2], "scene-request DressupScene");
    EXPECT_EQ(game.world().sceneName(), "DressupScene");
    // "scene-request" records the asking and "scene" the actual load, so the spa appears under the
    // first only.
    EXPECT_EQ(game.rec.count("scene", "SpaScene"), 0u);
}

TEST(SelectionScene, TheBackKeyDuringTheWaitLeavesForTheTitleWithAnInterstitial) {
    Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    game.frames(10);
    const std::uint64_t click = game.tapBound("makeupbtn");
    game.frames(60);
    game.back(1);
    // The click, 60 frames of waiting, then the first frame of the key press: the scene is left at
    // once, about halfway through the choice's wait.
    const std::uint64_t at = click + 61;
    EXPECT_EQ(game.rec.inFrame(at),
              (std::vector<std::string>{"ads Show_Interstatial", "scene-request MainScene", "scene MainScene"}));
    // Runs well past click + 120, when the flag would have been set had the wait outlived its
    // scene.
    game.frames(200);
    EXPECT_FALSE(GameManager::Instance().enterscen2);  // its sequence ended with the scene
}

TEST(SelectionScene, TheBackKeyWhileTheBarFillsKeepsTheFlagUntilTheNextStart) {
    Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    game.frames(10);
    const std::uint64_t click = game.tapBound("spabtn");
    // 30 frames after the flag was set and long before the load at click + 322, so the bar is only
    // partly full.
    game.untilFrame(click + 150);
    game.back(1);
    EXPECT_EQ(game.world().sceneName(), "MainScene");
    EXPECT_TRUE(GameManager::Instance().enterscen1);
    // The title scene leaves the flag alone. Only entering the selection again runs the start that
    // clears it.
    game.world().loadScene("SelectionScene");
    game.frames(2);
    EXPECT_FALSE(GameManager::Instance().enterscen1);
}

TEST(SelectionScene, AFullBarAndTheBackKeyInOneFrameIssueBothLoadsTheFlagsFirst) {
    Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    game.frames(10);
    const std::uint64_t click = game.tapBound("makeupbtn");
    const std::uint64_t loadAt = click + 120 + 202;
    // One frame short of the load, so that the key goes down in the very frame in which the full
    // bar is acted on.
    game.untilFrame(loadAt - 1);
    game.back(1);
    // Each way out asks for its own interstitial. The order decides where the child lands: the
    // last request wins, so the back key beats the choice only because it is handled after the
    // flags.
    EXPECT_EQ(game.rec.inFrame(loadAt),
              (std::vector<std::string>{"ads Show_Interstatial", "scene-request MakeupScene", "ads Show_Interstatial",
                                        "scene-request MainScene",
                                        "log several scene loads were asked for in frame " + std::to_string(loadAt) +
                                            ": loading \"MainScene\", dropping \"MakeupScene\" warning",
                                        "scene MainScene"}));
}

TEST(HairSelectionScene, StartClearsTheFlagsAndTheSparklesStartWhenTheCaptionLeaves) {
    setHairFlags(true);
    Game game;
    ASSERT_TRUE(game.start("HairSelectionScene"));
    game.frame();
    const GameManager& gm = GameManager::Instance();
    EXPECT_FALSE(gm.hairenterscen1 || gm.hairenterscen2 || gm.hairenterscen3 || gm.hairenterscen4);
    EXPECT_EQ(game.rec.inFrame(1), std::vector<std::string>{"ads ShowBanner TopLeft"});
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(game.world().tweens().activeCountOf(game.get("hairbtn" + std::to_string(i))), 1u);
    // Rotating to -10 at 30 degrees a second: a third of a second a leg.
    game.untilFrame(11);
    // Ten frames after frame 1 at 30 degrees a second is 30 * 10 / 60 = 5 degrees, halfway through
    // the leg.
    EXPECT_NEAR(game.get("hairbtn3").transform().localEulerAngles().z, -5.0f, 0.01f);
    game.untilFrame(241);
    EXPECT_EQ(game.rec.firstFrame("sound", "select_snd", "play"), 61u);
    // Frame 241 is four seconds after the start; unlike in the activity selection, no particles
    // play in frame 1.
    EXPECT_EQ(game.rec.firstFrame("particles", "bg_p", "play"), 241u);
}

// Here the interstitial comes with the overlay, after 60 frames, and not with the load.
TEST(HairSelectionScene, AChoiceShowsTheOverlayWithAnInterstitialAfterOneSecondAndLoadsWithoutOne) {
    Game game;
    ASSERT_TRUE(game.start("HairSelectionScene"));
    game.frames(10);
    const std::uint64_t click = game.tapBound("hair3");
    EXPECT_EQ(game.rec.inFrame(click), std::vector<std::string>{"sound clicksnd play"});
    game.untilFrame(click + 59);
    EXPECT_FALSE(GameManager::Instance().hairenterscen3);
    game.frame();
    EXPECT_TRUE(GameManager::Instance().hairenterscen3);
    EXPECT_TRUE(game.get("hairselectionscene").child(1).activeSelf());
    EXPECT_EQ(game.rec.inFrame(click + 60), std::vector<std::string>{"ads Show_Interstatial"});
    // The wait is 60 frames instead of 120, but the bar takes the same 202: a click in frame 12
    // would load in frame 274.
    const std::uint64_t loadAt = click + 60 + 202;
    game.untilFrame(loadAt);
    std::vector<std::string> frame = game.rec.inFrame(loadAt);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[0], "scene-request HairStyleScene3");
    // Still one in total, the overlay's, which shows that the load added none.
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 1u);
}

TEST(HairSelectionScene, ASecondChoiceAsksForASecondInterstitialAndBothLoadsAreIssued) {
    Game game;
    ASSERT_TRUE(game.start("HairSelectionScene"));
    game.frames(10);
    const std::uint64_t four = game.tapBound("hair4");
    game.frames(10);
    const std::uint64_t one = game.tapBound("hair1");
    // By now both one-second waits are over, and each has asked for its interstitial while the bar
    // is still filling.
    game.untilFrame(one + 60);
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 2u);
    const std::uint64_t loadAt = four + 60 + 202;
    game.untilFrame(loadAt);
    std::vector<std::string> frame = game.rec.inFrame(loadAt);
    ASSERT_GE(frame.size(), 2u);
    // Flag order again, not press order: hair4 was pressed first but is requested second, and so
    // is the one the engine would keep.
    EXPECT_EQ(frame[0], "scene-request HairStyleScene1");
    EXPECT_EQ(frame[1], "scene-request HairStyleScene4");
}

TEST(HairSelectionScene, TheBackKeyLeavesForTheSelectionWithoutAnInterstitial) {
    Game game;
    ASSERT_TRUE(game.start("HairSelectionScene"));
    game.frames(10);
    game.tapBound("hair2");
    // Half of the 60-frame wait, so leaving now must also end the pending choice before it asks
    // for its interstitial.
    game.frames(30);
    const std::uint64_t at = game.now() + 1;
    game.back(1);
    EXPECT_EQ(game.rec.inFrame(at), (std::vector<std::string>{"scene-request SelectionScene", "scene SelectionScene"}));
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 0u);
}

// One press of the back key, however long, goes back one level: a hold
// carried over a load does not act in the new scene until it is let go.
TEST(BackKey, EachPressGoesBackOneLevelToTheExitPrompt) {
    Game game;
    ASSERT_TRUE(game.start("HairSelectionScene"));
    game.frame();
    // Held for 30 frames, far longer than the load takes, so the key is still down when the next
    // scene begins.
    game.back(30);
    auto loads = game.rec.of("scene");
    // Two entries: the load that started the game and the single step back.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].name, "SelectionScene");
    game.frames(2);
    game.back(30);
    loads = game.rec.of("scene");
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[2].name, "MainScene");
    // The lookup by name finds active objects only, so null means the prompt is still hidden.
    EXPECT_EQ(game.world().find("exitpanel"), nullptr) << "the press that left the selection opened the prompt";
    game.frames(2);
    game.back(3);
    EXPECT_TRUE(game.get("exitpanel").activeSelf());
    // Opening the prompt is not a scene change, so the count stays at the three earlier loads.
    EXPECT_EQ(game.rec.count("scene"), 3u);
}

}  // namespace
}  // namespace game
