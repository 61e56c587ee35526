// Every touch answered: what a child sees at once when she taps something
// that starts a wait, or presses something that is not live yet.

#include <gtest/gtest.h>

#include <string>

#include "common/targets.h"
#include "engine/components.h"
#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

// The buttons that start a scene change after a wait (2 s on the title and the
// activity selection, 1 s in the hairstyle selection): within 100 ms of the
// tap the button has grown and its sparkle shows, and both keep going until
// the wait is over.
struct WaitingTap {
    const char* scene;
    const char* button;
    double wait;  // seconds from the tap to the loading card
};

class TapThatStartsAWait : public ::testing::TestWithParam<WaitingTap> {};

TEST_P(TapThatStartsAWait, IsAnsweredAtOnceAndUntilTheWaitIsOver) {
    const WaitingTap& c = GetParam();
    testing::Game game;
    ASSERT_TRUE(game.start(c.scene));
    game.frames(60);
    engine::GameObject& button = game.get(c.button);
    const std::uint64_t tapped = game.tap(button);
    game.frames(6);  // 100 ms
    EXPECT_GT(button.transform().localScale().x, 1.0f) << "the button grows at once";
    engine::GameObject* sparkle = game.world().find("tap_sparkle");
    ASSERT_NE(sparkle, nullptr) << "its sparkle shows";
    EXPECT_EQ(sparkle->parent(), &button);
    // Still answering just before the loading card shows, which comes on time.
    game.untilFrame(tapped + static_cast<std::uint64_t>(c.wait * testing::Game::kFps) - 2);
    EXPECT_NE(game.world().find("tap_sparkle"), nullptr);
    EXPECT_EQ(game.world().find("loadingpanel"), nullptr);
    game.frames(4);
    EXPECT_NE(game.world().find("loadingpanel"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, TapThatStartsAWait,
    ::testing::Values(WaitingTap{"MainScene", "playbtn", 2.0}, WaitingTap{"SelectionScene", "spa_btn", 2.0},
                      WaitingTap{"SelectionScene", "makeup_btn", 2.0}, WaitingTap{"SelectionScene", "dressup_btn", 2.0},
                      WaitingTap{"SelectionScene", "hairstyle_btn", 2.0},
                      WaitingTap{"HairSelectionScene", "hairbtn1", 1.0},
                      WaitingTap{"HairSelectionScene", "hairbtn2", 1.0},
                      WaitingTap{"HairSelectionScene", "hairbtn3", 1.0},
                      WaitingTap{"HairSelectionScene", "hairbtn4", 1.0}),
    [](const ::testing::TestParamInfo<WaitingTap>& info) { return std::string(info.param.button); });

// A spa tool whose station has not opened yet answers a press with a small
// wiggle and a soft sound, and stays where it is; once its station is open the
// same press picks it up, without the "not yet".
class ToolNotLiveYet : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolNotLiveYet, WigglesWithASoftSoundAndStays) {
    testing::Game game(testing::testOptions("none"));
    ASSERT_TRUE(game.start("SpaScene"));
    game.frames(30);
    engine::GameObject& tool = game.get(GetParam());
    ASSERT_FALSE(tool.get<engine::BoxCollider>().enabled) << "not live at the start";
    const engine::Vec3 home = tool.transform().position();
    const engine::Vec2 at = apps::screenCentre(game.world(), tool);
    game.world().input().setPointer(true, at);
    game.frame();
    EXPECT_EQ(game.rec.count("sound", "notyet_snd", "play"), 1u) << "a soft sound at once";
    game.frames(3);
    EXPECT_NE(tool.transform().localEulerAngles().z, 0.0f) << "it wiggles";
    game.world().input().setPointer(false, at);
    game.frames(30);
    EXPECT_TRUE(testing::near(tool.transform().position(), home)) << "it stays where it is";
    EXPECT_EQ(tool.transform().localEulerAngles().z, 0.0f) << "and stands up again";

    // Live, the press is the tool's own.
    tool.get<engine::BoxCollider>().enabled = true;
    game.frames(2);
    game.world().input().setPointer(true, at);
    game.frames(2);
    game.world().input().setPointer(true, {at.x + 40, at.y});
    game.frames(2);
    EXPECT_EQ(game.rec.count("sound", "notyet_snd", "play"), 1u);
    EXPECT_FALSE(testing::near(tool.transform().position(), home)) << "picked up and dragged";
    game.world().input().setPointer(false, {at.x + 40, at.y});
    game.frames(2);
}

INSTANTIATE_TEST_SUITE_P(Spa, ToolNotLiveYet, ::testing::Values("Shampoo", "shower", "Conditioner", "dryer"));

}  // namespace
}  // namespace game
