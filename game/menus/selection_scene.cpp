/*
 * Offers four activities and records the chosen one as a flag in GameManager. A button handler in
 * the header makes a `btnwork` sequence for its flag and gives it to `choose`, which runs it
 * beside the click sound and the tap answer. `setUp` lowers the four flags on entry, and `kFlow`
 * pairs them with the scenes to load.
 */
#include "menus/selection_scene.h"

#include <utility>

#include "engine/world.h"
#include "game/tweens.h"

namespace game::menus {

// The flag decides the scene: `makeupbtn` raises `enterscen2`, which stands here for
// "MakeupScene". Swapping two rows' flags would send the buttons to each other's scenes.
const SceneFlow SelectionScene::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "select_snd",
    .onLoad = {.interstitial = true,
               .targets = {{&GameManager::enterscen1, "SpaScene"},
                           {&GameManager::enterscen2, "MakeupScene"},
                           {&GameManager::enterscen3, "DressupScene"},
                           {&GameManager::enterscen4, "HairSelectionScene"}}},
    .onBack = {.interstitial = true, .target = "MainScene"},
};

const engine::BehaviourClass& SelectionScene::describe() {
    // The four sequence entries share one method and differ in the flag bound to them; their names
    // must match those the button handlers pass to `choose`.
    static const engine::BehaviourClass cls =
        engine::ClassBuilder<SelectionScene>("SelectionScene")
            .field("title", &SelectionScene::title)
            .field("spa", &SelectionScene::spa)
            .field("makeup", &SelectionScene::makeup)
            .field("dressup", &SelectionScene::dressup)
            .field("hairstyle", &SelectionScene::hairstyle)
            .field("clicksnd", &SelectionScene::clicksnd)
            .handler("spabtn", &SelectionScene::spabtn)
            .handler("makeupbtn", &SelectionScene::makeupbtn)
            .handler("dressupbtn", &SelectionScene::dressupbtn)
            .handler("hairstylebtn", &SelectionScene::hairstylebtn)
            .sequence("btnwork1", &SelectionScene::btnwork, &GameManager::enterscen1)
            .sequence("btnwork2", &SelectionScene::btnwork, &GameManager::enterscen2)
            .sequence("btnwork3", &SelectionScene::btnwork, &GameManager::enterscen3)
            .sequence("btnwork4", &SelectionScene::btnwork, &GameManager::enterscen4)
            .build();
    return cls;
}

// Step 1, after the common part: the title bobs, the buttons rock, the
// choice flags are cleared.
void SelectionScene::setUp() {
    world().tweens().moveTo(*title, engine::TweenTarget::xy(-0.17f, 2.3f), linearPingPong(1.0f));
    rock(*spa, -5.0f, 10.0f);
    rock(*makeup, -5.0f, 10.0f);
    rock(*dressup, -5.0f, 10.0f);
    rock(*hairstyle, -5.0f, 10.0f);

    GameManager& gm = GameManager::Instance();
    // A flag still raised from an earlier choice would otherwise count as a choice made on this
    // visit.
    gm.enterscen1 = false;
    gm.enterscen2 = false;
    gm.enterscen3 = false;
    gm.enterscen4 = false;
}

engine::Sequence SelectionScene::btnwork(bool GameManager::*flag) {
    // Nothing is recorded during the wait; the flag goes up after the overlay has been requested.
    co_await engine::seconds(2);
    showLoadingOverlay();
    GameManager::Instance().*flag = true;
}

void SelectionScene::choose(engine::Sequence sequence, std::string_view name, engine::GameObject& button) {
    run(std::move(sequence), name);
    clicksnd->play();
    answerTap(button);
}

}  // namespace game::menus
