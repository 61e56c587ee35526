// The test adverts in the window on the game's content, driven by the test ad
// networks: the title's banner, an interstitial the child closes, and a
// rewarded video that counts down before it pays out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/components.h"
#include "engine/world.h"
#include "game/reward_lock.h"
#include "support.h"

using namespace testing_support;

namespace {

frontend::Options game(const std::string& scene = "MainScene") {
    frontend::Options o;
    o.contentDirectory = gameContent();
    o.scene = scene;
    o.screenWidth = 540;
    o.screenHeight = 810;
    return o;
}

engine::Vec2 centre(const engine::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

void tapAt(Harness& h, engine::Vec2 p) {
    h.mouse(true, p.x, p.y);
    h.mouse(false, p.x, p.y);
    h.frames(2);
}

const Rgb kTestYellow{255, 217, 51};

TEST(AdsInTheWindow, TheTitlesBannerShowsAtTheTopLeftOnceLoadedAndKeepsItsTaps) {
    Harness h(game());
    ASSERT_TRUE(h.ok());
    h.frames(30);
    EXPECT_FALSE(h.loop().ads().bannerShown());  // asked for, not loaded yet
    h.frames(40);
    ASSERT_TRUE(h.loop().ads().bannerShown());
    const engine::Rect r = *h.loop().ads().bannerRect();
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 480);  // 320 of 360 points
    EXPECT_FLOAT_EQ(r.h, 75);   // 50 points
    h.capture();
    EXPECT_TRUE(near(h.at(40, 40), kTestYellow, 20)) << show(h.at(40, 40));
    EXPECT_FALSE(near(h.at(520, 40), kTestYellow, 20)) << show(h.at(520, 40));
    // A tap on the banner is the banner's; the game goes on.
    const std::uint64_t before = h.world().frame();
    tapAt(h, centre(r));
    EXPECT_EQ(h.world().frame(), before + 2);
    EXPECT_FALSE(h.log().contains("HandleAdOpened event received"));
}

TEST(AdsInTheWindow, AnInterstitialStopsTheGameUntilTheChildTapsItsCloseButton) {
    Harness h(game("SelectionScene"));
    ASSERT_TRUE(h.ok());
    h.world().loadScene("MainScene");  // the facade's object and the ad manager
    h.frames(3);
    h.world().loadScene("SelectionScene");
    h.frames(90);
    // The back key on the selection: an interstitial, and back to the title.
    h.key(true, SDL_SCANCODE_ESCAPE);
    h.frames(1);
    h.key(false, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(h.loop().ads().overlayShown());
    const std::uint64_t stopped = h.world().frame();
    const double clock = h.world().time();
    h.frames(120);
    EXPECT_EQ(h.world().frame(), stopped);  // the game waits under the advert
    EXPECT_EQ(h.world().time(), clock);
    h.capture();
    EXPECT_TRUE(near(h.at(270, 300), kTestYellow, 20)) << show(h.at(270, 300));
    // A tap on the card does not close it; the close button, at once, does.
    tapAt(h, {270, 400});
    EXPECT_TRUE(h.loop().ads().overlayShown());
    const auto close = h.loop().ads().closeButtonRect();
    ASSERT_TRUE(close);
    EXPECT_GE(close->w, 0.15f * 540);  // about 10 mm on a phone
    tapAt(h, centre(*close));
    EXPECT_FALSE(h.loop().ads().overlayShown());
    EXPECT_EQ(h.world().frame(), stopped + 1);  // the closing frame runs the game again
    // Its clock goes on from where it stopped, one frame later.
    EXPECT_NEAR(h.world().time(), clock + 1.0 / 60, 1e-9);
    h.frames(2);
    EXPECT_TRUE(h.log().contains("HandleAdOpened event received"));
    EXPECT_TRUE(h.log().contains("HandleAdClosed event received"));
    EXPECT_EQ(h.world().sceneName(), "MainScene");
}

// A scene with one reward-locked button (network A's video first), on the
// game's sprites.
void writeLockScene(const std::filesystem::path& content) {
    std::filesystem::create_directories(content / "scenes");
    std::filesystem::create_directory_symlink(gameContent() / "sprites", content / "sprites");
    std::filesystem::create_directory_symlink(gameContent() / "sounds", content / "sounds");
    std::ofstream(content / "scenes" / "Locked.json") << R"({
  "objects": [
    {"name": "probe", "behaviours": [{"type": "FrontendProbe"}]},
    {"name": "Canvas", "scale": [0.00925926, 0.00925926, 1], "children": [
      {"name": "goldbow", "image": {"sprite": "btn_dressup.svg", "size": [200, 200]},
       "button": {"onClick": [{"target": "probe", "handler": "playButton"}]},
       "behaviours": [{"type": "Quillon_Rewarded_Canvas", "fields": {"videoIcon": "icon", "lockIcon": "ads/lock.svg"}}],
       "children": [{"name": "icon", "position": [64, 64, 0], "image": {"sprite": "ads/video.svg", "size": [90, 90]}}]}
    ]}
  ]
})";
}

TEST(AdsInTheWindow, ARewardedVideoCountsDownBeforeItCanBeClosedAndThenUnlocks) {
    TempDir content;
    writeLockScene(content.path());
    frontend::Options o = game("Locked");
    o.contentDirectory = content.path();
    Harness h(o);
    ASSERT_TRUE(h.ok());
    h.frames(70);  // network A's video has loaded
    engine::GameObject& button = h.world().get("goldbow");
    ASSERT_TRUE(button.get<engine::Button>().interactable);
    tapAt(h, {270, 405});  // the button, in the middle of the view
    EXPECT_TRUE(h.log().contains("probe playButton"));
    ASSERT_TRUE(h.loop().ads().overlayShown());
    EXPECT_EQ(h.world().store().get("goldbow"), 1);  // network A's video unlocks when it is shown

    h.frames(2);
    EXPECT_NEAR(h.loop().ads().videoSecondsLeft(), 5.0 - 1.0 / 60, 1e-6);
    EXPECT_EQ(h.loop().ads().ringDotsFilled(), 0) << "the countdown ring starts empty";
    EXPECT_FALSE(h.loop().ads().closeButtonRect());
    h.frames(180);
    EXPECT_FALSE(h.loop().ads().closeButtonRect());  // still counting: 2 s left
    tapAt(h, {475, 65});                             // where the close button will be: nothing yet
    EXPECT_TRUE(h.loop().ads().overlayShown());
    h.frames(120);
    const auto close = h.loop().ads().closeButtonRect();
    ASSERT_TRUE(close);  // within 5 s
    tapAt(h, centre(*close));
    EXPECT_FALSE(h.loop().ads().overlayShown());
    h.frames(2);
    EXPECT_EQ(button.findBehaviour<game::Quillon_Rewarded_Canvas>(), nullptr);  // unlocked: no lock, no icon
    EXPECT_EQ(h.world().find("icon"), nullptr);
    EXPECT_TRUE(button.get<engine::Button>().interactable);
}

}  // namespace
