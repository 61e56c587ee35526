// Glow pulses on the real title: the star (sprite renderer) and
// the play button (UI image).

#include <gtest/gtest.h>

#include "engine/components.h"
#include "game/glow.h"
#include "harness.h"

namespace game {
namespace {

using testing::Game;

// A missing sprite becomes the text "null", so a failed comparison prints a readable name instead
// of dereferencing a null pointer.
std::string spriteOf(engine::Sprite s) { return s != nullptr ? s->name : "null"; }

// The star's sprite at frames 1, 18 and 19 (0.3 s), 37 (0.6 s), 55 (0.9 s)...
TEST(GlowPulse, SwapsEveryThreeTenthsOfASecond) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    engine::SpriteRenderer& star = game.get("star").get<engine::SpriteRenderer>();
    engine::Image& play = game.get("playbtn").get<engine::Image>();
    game.frame();
    auto& glow = game.get("star").getBehaviour<Orvel_Glow_ForSprite>();
    EXPECT_EQ(spriteOf(glow._CurrentSprite), "star.svg");
    EXPECT_EQ(spriteOf(glow._GlowSecondEffect), "star_glow.svg");
    EXPECT_EQ(spriteOf(star.sprite), "star.svg");
    // Frame n runs at t = (n - 1) / 60 s: frame 18 is 0.283 s, just short of the swap, and frame
    // 19 is 0.3 s. Checking both sides pins the swap to a single frame.
    game.untilFrame(18);
    EXPECT_EQ(spriteOf(star.sprite), "star.svg");
    game.frame();  // 19: t = 0.3
    EXPECT_EQ(spriteOf(star.sprite), "star_glow.svg");
    EXPECT_EQ(spriteOf(play.sprite), "btn_play_glow.svg");
    game.untilFrame(36);
    EXPECT_EQ(spriteOf(star.sprite), "star_glow.svg");
    game.frame();  // 37: t = 0.6
    EXPECT_EQ(spriteOf(star.sprite), "star.svg");
    EXPECT_EQ(spriteOf(play.sprite), "btn_play.svg");
    game.untilFrame(55);  // t = 0.9: the next StartGlow
    EXPECT_EQ(spriteOf(star.sprite), "star_glow.svg");
    game.untilFrame(73);
    EXPECT_EQ(spriteOf(star.sprite), "star.svg");
    // Four swaps on, a single sequence is alive for the star: a pulse that started its successor
    // without ending itself would raise this count.
    EXPECT_EQ(game.world().sequences().liveCountOf(glow), 1u);
}

// Neither switching off the renderer nor disabling the behaviour stops the running sequence, so
// the swaps at frames 19, 37 and 55 come on the usual schedule.
TEST(GlowPulse, ADisabledPictureOrBehaviourKeepsPulsing) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    engine::GameObject& o = game.get("star");
    engine::SpriteRenderer& star = o.get<engine::SpriteRenderer>();
    game.frame();
    star.enabled = false;
    o.getBehaviour<Orvel_Glow_ForSprite>().setEnabled(false);
    game.untilFrame(19);
    EXPECT_EQ(spriteOf(star.sprite), "star_glow.svg");
    game.untilFrame(37);
    EXPECT_EQ(spriteOf(star.sprite), "star.svg");
    game.untilFrame(55);
    EXPECT_EQ(spriteOf(star.sprite), "star_glow.svg");
}

// Deactivating the object, unlike disabling its behaviour, kills the sequence, and activating it
// again starts no new one. The object goes off in frame 20, between two swaps, so the glowing
// picture is the one that stays.
TEST(GlowPulse, DeactivatingTheObjectEndsThePulseForGood) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    engine::GameObject& o = game.get("star");
    engine::SpriteRenderer& star = o.get<engine::SpriteRenderer>();
    game.untilFrame(20);
    EXPECT_EQ(spriteOf(star.sprite), "star_glow.svg");
    o.setActive(false);
    game.frames(60);
    o.setActive(true);
    game.frames(120);
    EXPECT_EQ(spriteOf(star.sprite), "star_glow.svg");  // the last picture it showed
    EXPECT_EQ(game.world().sequences().liveCountOf(o.getBehaviour<Orvel_Glow_ForSprite>()), 0u);
}

// The pulse puts back the picture it took before frame 5, not the one it finds at the swap:
// btn_rate.svg is lost at frame 19, and frame 37 brings btn_play.svg.
TEST(GlowPulse, ASpriteSetAfterTheStartIsOverwrittenAtTheEndOfThePeriod) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    engine::Image& play = game.get("playbtn").get<engine::Image>();
    game.untilFrame(5);
    play.sprite = game.world().assets().sprite("btn_rate.svg");
    ASSERT_NE(play.sprite, nullptr);
    game.untilFrame(19);
    EXPECT_EQ(spriteOf(play.sprite), "btn_play_glow.svg");
    game.untilFrame(37);
    EXPECT_EQ(spriteOf(play.sprite), "btn_play.svg");
}

}  // namespace
}  // namespace game
