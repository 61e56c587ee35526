/*
 * Shows four rocking buttons and turns a tap on one of them into a flag in GameManager. The tap
 * handlers in the header build a `work` sequence for their own flag and pass it to `choose`, which
 * starts it and answers the tap. When the sequence raises its flag, the table in `kFlow` says
 * which scene that flag stands for.
 */
#include "menus/hair_selection_scene.h"

#include <utility>

#include "engine/world.h"
#include "game/ads.h"
#include "game/tweens.h"

namespace game::menus {

const SceneFlow HairSelectionScene::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "select_snd",
    .onLoad = {.targets = {{&GameManager::hairenterscen1, "HairStyleScene1"},
                           {&GameManager::hairenterscen2, "HairStyleScene2"},
                           {&GameManager::hairenterscen3, "HairStyleScene3"},
                           {&GameManager::hairenterscen4, "HairStyleScene4"}}},
    .onBack = {.target = "SelectionScene"},
};

const engine::BehaviourClass& HairSelectionScene::describe() {
    // One `work` method is registered four times, under a separate name for each flag. The hair
    // handlers pass these same names to `choose`, so a name changed here must change there too.
    static const engine::BehaviourClass cls =
        engine::ClassBuilder<HairSelectionScene>("HairSelectionScene")
            .field("hairbtn1", &HairSelectionScene::hairbtn1)
            .field("hairbtn2", &HairSelectionScene::hairbtn2)
            .field("hairbtn3", &HairSelectionScene::hairbtn3)
            .field("hairbtn4", &HairSelectionScene::hairbtn4)
            .field("clicksnd", &HairSelectionScene::clicksnd)
            .field("bg_p", &HairSelectionScene::bg_p)
            .handler("hair1", &HairSelectionScene::hair1)
            .handler("hair2", &HairSelectionScene::hair2)
            .handler("hair3", &HairSelectionScene::hair3)
            .handler("hair4", &HairSelectionScene::hair4)
            .sequence("work1", &HairSelectionScene::work, &GameManager::hairenterscen1)
            .sequence("work2", &HairSelectionScene::work, &GameManager::hairenterscen2)
            .sequence("work3", &HairSelectionScene::work, &GameManager::hairenterscen3)
            .sequence("work4", &HairSelectionScene::work, &GameManager::hairenterscen4)
            .build();
    return cls;
}

// Step 1, after the common part: the buttons rock, the choice flags are cleared.
void HairSelectionScene::setUp() {
    rock(*hairbtn1, -10.0f, 30.0f);
    rock(*hairbtn2, -10.0f, 30.0f);
    rock(*hairbtn3, -10.0f, 30.0f);
    rock(*hairbtn4, -10.0f, 30.0f);

    GameManager& gm = GameManager::Instance();
    // The flags live in the shared GameManager, not in this script, so a choice from an earlier
    // visit could still be raised on entry.
    gm.hairenterscen1 = false;
    gm.hairenterscen2 = false;
    gm.hairenterscen3 = false;
    gm.hairenterscen4 = false;
}

// Step 3, after the caption leaves: the background sparkles.
void HairSelectionScene::captionOut() { bg_p->play(); }

engine::Sequence HairSelectionScene::work(bool GameManager::*flag) {
    co_await engine::seconds(1);
    showLoadingOverlay();
    // `flag` is a pointer to member, which lets one body serve four buttons: `hair3` passes
    // `hairenterscen3`, and that flag alone becomes true. It is raised after the overlay call.
    GameManager::Instance().*flag = true;
    QuillonAds::Show_Interstatial(world());
}

// Takes the sequence by value and moves it into `run`, which owns it from then on.
void HairSelectionScene::choose(engine::Sequence sequence, std::string_view name, engine::GameObject& button) {
    run(std::move(sequence), name);
    clicksnd->play();
    answerTap(button);
}

}  // namespace game::menus
