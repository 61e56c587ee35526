// Every touch answered: what a child sees at once when she taps something
// that starts a wait, or presses something that is not live yet.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "common/targets.h"
#include "engine/components.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "harness.h"
#include "spa/spa_scene.h"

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

// The spa's colour button is drawn half see-through until its station opens;
// a press then answers with the same wiggle and soft sound, and opens nothing.
// Once live, a tap is the colour button's own.
TEST(ColourButtonNotLiveYet, WigglesWithASoftSoundThenOpensTheColours) {
    testing::Game game(testing::testOptions("none"));
    ASSERT_TRUE(game.start("SpaScene"));
    game.frames(30);
    engine::GameObject& button = game.get("colorbtn");
    ASSERT_FALSE(button.get<engine::Button>().enabled) << "not live at the start";
    const engine::Vec3 home = button.transform().position();
    const engine::Vec2 at = apps::screenCentre(game.world(), button);
    game.world().input().setPointer(true, at);
    game.frame();
    EXPECT_EQ(game.rec.count("sound", "notyet_snd", "play"), 1u) << "a soft sound at once";
    game.frames(3);
    EXPECT_NE(button.transform().localEulerAngles().z, 0.0f) << "it wiggles";
    game.world().input().setPointer(false, at);
    game.frames(30);
    EXPECT_TRUE(testing::near(button.transform().position(), home)) << "it stays where it is";
    EXPECT_EQ(button.transform().localEulerAngles().z, 0.0f) << "and stands up again";
    EXPECT_FALSE(game.rec.logged("btnchk")) << "the colours do not open";
    EXPECT_EQ(game.rec.count("sound", "clicksnd", "play"), 0u);

    // Live (as the drying's end makes it), the tap opens the colours and wiggles nothing.
    button.get<engine::Button>().enabled = true;
    game.frames(2);
    game.world().input().setPointer(true, at);
    game.frames(2);
    game.world().input().setPointer(false, at);
    game.frames(3);
    EXPECT_TRUE(game.rec.logged("btnchk"));
    EXPECT_EQ(game.rec.count("sound", "notyet_snd", "play"), 1u);
    EXPECT_EQ(button.transform().localEulerAngles().z, 0.0f);
}

// A painting tool's tip (the point that paints) glows while the tool is held,
// and only then.
struct PaintingTool {
    const char* scene;
    const char* tool;
};

class PaintingTip : public ::testing::TestWithParam<PaintingTool> {};

TEST_P(PaintingTip, GlowsWhileTheToolIsHeld) {
    testing::Game game(testing::testOptions("none"));
    ASSERT_TRUE(game.start(GetParam().scene));
    game.frames(30);
    engine::GameObject& tool = game.get(GetParam().tool);
    tool.transform().setPosition({0.0f, -0.5f, 0.0f});  // in view, wherever it waits
    game.frames(1);
    engine::GameObject* tip = nullptr;
    for (engine::GameObject* child : tool.children())
        if (child->name() == "tip_glow") tip = child;
    ASSERT_NE(tip, nullptr);
    const auto& glow = tip->get<engine::SpriteRenderer>();
    EXPECT_FALSE(glow.enabled) << "not held: no glow";
    const engine::Vec2 at = apps::screenCentre(game.world(), tool);
    game.world().input().setPointer(true, at);
    game.frames(2);
    EXPECT_TRUE(glow.enabled) << "held: the tip glows";
    EXPECT_TRUE(testing::near(tip->transform().position(), tool.transform().position())) << "at the painting point";
    game.world().input().setPointer(false, at);
    game.frames(2);
    EXPECT_FALSE(glow.enabled) << "let go: the glow goes";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PaintingTip,
    ::testing::Values(PaintingTool{"MakeupScene", "blushbrush"}, PaintingTool{"MakeupScene", "eyeshadebrush"},
                      PaintingTool{"MakeupScene", "eyeliner1"}, PaintingTool{"MakeupScene", "maskra"},
                      PaintingTool{"MakeupScene", "lipstick"}, PaintingTool{"SpaScene", "bushes"}),
    [](const ::testing::TestParamInfo<PaintingTool>& info) { return std::string(info.param.tool); });

// The shower rinses the foam of a child's natural sweep within about 10 s:
// the shower held by its grip, moved back and forth over the hair in rows
// from the crown down, a second a row, the water going where it is drawn
// (down and to the left of the head).
TEST(ShowerSweep, RinsesAllTheFoamWithinAboutTenSeconds) {
    testing::Game game(testing::testOptions("none"));
    ASSERT_TRUE(game.start("SpaScene"));
    game.frame();
    game.get("spascene").getBehaviour<spa::SpaScene>().move2();  // the lather done: the shower opens 3 s later
    game.frames(181);
    for (int i = 1; i <= 35; ++i) game.get("buble" + std::to_string(i)).get<engine::SpriteRenderer>().color.a = 1.0f;
    engine::World& w = game.world();
    auto hold = [&](engine::Vec3 p) {
        w.input().setPointer(true, w.camera().worldToScreenPoint(p));
        game.frame();
    };
    hold(game.get("shower").transform().position());
    const float rows[] = {2.07f, 1.5f, 0.9f, 0.3f, -0.3f, -0.9f, -1.5f, -2.1f};
    int frames = 0;
    for (int pass = 0; pass < 3 && GameManager::Instance().buble_remove < 35; ++pass)
        for (size_t r = 0; r < std::size(rows) && GameManager::Instance().buble_remove < 35; ++r)
            for (int f = 0; f < 60 && GameManager::Instance().buble_remove < 35; ++f, ++frames) {
                const float t = static_cast<float>(f) / 59.0f;
                const float x = (r % 2 == 0) ? 0.42f + t * 2.6f : 3.02f - t * 2.6f;
                hold({x, rows[r], 0});
            }
    EXPECT_EQ(GameManager::Instance().buble_remove, 35) << "bubbles left after " << frames / 60.0 << " s";
    EXPECT_LE(frames, 10 * 60) << "took " << frames / 60.0 << " s";
    w.input().setPointer(false, w.camera().worldToScreenPoint({1, 0, 0}));
    game.frame();
}

// The shampoo's target is drawn where it reacts: a bottle whose cap rests
// anywhere on the drawn ring (its middle, its edges) is on the head. The cap
// is the top of the bottle's picture; the scene tests the bottle's centre.
class ShampooOnTheRing : public ::testing::TestWithParam<engine::Vec2> {};

TEST_P(ShampooOnTheRing, CountsAsOnTheHead) {
    testing::Game game(testing::testOptions("none"));
    ASSERT_TRUE(game.start("SpaScene"));
    game.frame();
    game.get("spascene").getBehaviour<spa::SpaScene>().bottlemove();  // the water done: the shampoo opens 3 s later
    game.frames(190);
    engine::GameObject& ring = game.get("indication");
    ASSERT_TRUE(ring.get<engine::SpriteRenderer>().enabled);
    const auto& picture = ring.get<engine::SpriteRenderer>();
    const engine::Vec3 c = ring.transform().position();
    // The point of the ring, as a fraction of its drawn half-size.
    const engine::Vec2 on{c.x + GetParam().x * picture.size.x / 2, c.y + GetParam().y * picture.size.y / 2};
    engine::GameObject& shampoo = game.get("Shampoo");
    const float capAbove = 0.4f * shampoo.get<engine::SpriteRenderer>().size.y;  // the cap's middle, above the centre
    engine::World& w = game.world();
    const engine::Vec3 from = shampoo.transform().position();
    w.input().setPointer(true, w.camera().worldToScreenPoint(from));
    game.frame();
    w.input().setPointer(true, w.camera().worldToScreenPoint({on.x, on.y - capAbove, 0}));
    game.frame();
    EXPECT_FALSE(game.get("indication").get<engine::SpriteRenderer>().enabled) << "placed: the ring goes";
    w.input().setPointer(false, w.camera().worldToScreenPoint({on.x, on.y - capAbove, 0}));
    game.frame();
}

INSTANTIATE_TEST_SUITE_P(Spa, ShampooOnTheRing,
                         ::testing::Values(engine::Vec2{0, 0}, engine::Vec2{0, -0.9f}, engine::Vec2{0, 0.9f},
                                           engine::Vec2{-0.9f, 0}, engine::Vec2{0.9f, 0}));

// The house in the corner of a scene with no other way back on the screen
// does what the back key does there: the same advert, then the same scene.
struct HouseCase {
    const char* scene;
    const char* back;   // the scene the back key leads to
    bool interstitial;  // whether the back key shows an interstitial first
};

class HouseButton : public ::testing::TestWithParam<HouseCase> {};

TEST_P(HouseButton, DoesWhatTheBackKeyDoes) {
    const HouseCase& c = GetParam();
    auto leave = [&](bool house) {
        testing::Game game;
        EXPECT_TRUE(game.start(c.scene));
        game.frames(90);
        game.rec.clear();
        if (house)
            game.tap("housebtn");
        else
            game.back(1);
        game.frames(2);
        std::vector<std::string> out;
        for (const testing::Event& e : game.rec.events)
            if (e.ev == "ads" || e.ev == "scene") out.push_back(e.ev + " " + e.name);
        return out;
    };
    std::vector<std::string> expected;
    if (c.interstitial) expected.emplace_back("ads Show_Interstatial");
    expected.push_back(std::string("scene ") + c.back);
    const std::vector<std::string> byHouse = leave(true);
    ASSERT_GE(byHouse.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(byHouse.begin(), byHouse.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(byHouse, leave(false)) << "the same as the back key";
}

INSTANTIATE_TEST_SUITE_P(Scenes, HouseButton,
                         ::testing::Values(HouseCase{"SelectionScene", "MainScene", true},
                                           HouseCase{"HairSelectionScene", "SelectionScene", false},
                                           HouseCase{"SpaScene", "SelectionScene", false},
                                           HouseCase{"HairStyleScene1", "HairSelectionScene", true},
                                           HouseCase{"HairStyleScene2", "HairSelectionScene", false},
                                           HouseCase{"HairStyleScene3", "HairSelectionScene", false},
                                           HouseCase{"HairStyleScene4", "HairSelectionScene", false}),
                         [](const ::testing::TestParamInfo<HouseCase>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace game
