/*
 * Runs the title screen: its music, moving buttons, blinking eye and the way into the game.
 * `setUp` starts the endless motions and the blink sequence, which then go on by themselves. The
 * play button starts a delayed sequence that ends in the loading overlay, while the rate and more
 * buttons open a store page directly.
 */
#include "menus/main_scene.h"

#include "engine/world.h"
#include "game/store_links.h"
#include "game/tweens.h"

namespace game::menus {

// The one load target names no flag, unlike the selection scenes, because this scene has a single
// way onward and no choice to record.
const SceneFlow MainScene::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "wlcm_snd",
    .onLoad = {.targets = {{.scene = "SelectionScene"}}},
    .onBack = {},  // the exit prompt takes the back key
};

const engine::BehaviourClass& MainScene::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<MainScene>("MainScene")
                                                  .field("title", &MainScene::title)
                                                  .field("play", &MainScene::play)
                                                  .field("rate", &MainScene::rate)
                                                  .field("more", &MainScene::more)
                                                  .field("eye", &MainScene::eye)
                                                  .field("title_p", &MainScene::title_p)
                                                  .field("more_p", &MainScene::more_p)
                                                  .field("rate_p", &MainScene::rate_p)
                                                  .field("play_p", &MainScene::play_p)
                                                  .field("bg_p", &MainScene::bg_p)
                                                  .field("scmp", &MainScene::scmp)
                                                  .field("clicksnd", &MainScene::clicksnd)
                                                  .handler("playButton", &MainScene::playButton)
                                                  .handler("rateButton", &MainScene::rateButton)
                                                  .handler("moreFunButton", &MainScene::moreFunButton)
                                                  .sequence("eyework", &MainScene::eyework)
                                                  .sequence("playwork", &MainScene::playwork)
                                                  .build();
    return cls;
}

// Step 1, after the common part: the music, the rocking buttons, the shaking
// title, the blink and the sparkles.
void MainScene::setUp() {
    // The music source is found by its object name rather than through a registered field, so
    // renaming `bg_snd` in the scene breaks this lookup. The `isPlaying` test keeps music that is
    // already running from starting again.
    engine::AudioSource& music = get("bg_snd").get<engine::AudioSource>();
    if (!music.isPlaying()) music.play();

    rock(*play, -20.0f, 50.0f);
    rock(*rate, -20.0f, 50.0f);
    rock(*more, -20.0f, 50.0f);
    world().tweens().shakeRotation(*title, engine::Vec3{3.0f, 3.0f, 1.0f}, linearPingPong(1.0f));

    run(eyework(), "eyework");
    title_p->play();
    rate_p->play();
    more_p->play();
    play_p->play();
    bg_p->play();
}

// The blink, for as long as the title runs: one run that goes round.
engine::Sequence MainScene::eyework() {
    // The loop has no exit, so the sequence never finishes by itself. The waits hand control back
    // to the engine; without them the loop would hang the frame. A full blink takes 1.2 s, 0.6 s
    // hidden and 0.6 s shown.
    for (;;) {
        eye->setActive(false);
        co_await engine::seconds(0.6);
        eye->setActive(true);
        co_await engine::seconds(0.6);
    }
}

// The overlay comes after the wait, so the click and the button's answer play out first.
engine::Sequence MainScene::playwork() {
    co_await engine::seconds(2);
    scmp->play();
    showLoadingOverlay();
}

void MainScene::playButton() {
    clicksnd->play();
    // Starting the sequence returns at its first wait, so the handler does not block for the two
    // seconds.
    run(playwork(), "playwork");
    answerTap(*play);
}

void MainScene::rateButton() {
    clicksnd->play();
    log().info("rate");
    openStorePage(world(), StorePage::Listing);
}

void MainScene::moreFunButton() {
    clicksnd->play();
    openStorePage(world(), StorePage::Publisher);
}

}  // namespace game::menus
