#pragma once

// The activity selection: four buttons, each leading to its activity
// through the loading overlay.

#include <string_view>

#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game::menus {

class SelectionScene final : public SceneScriptOf<SelectionScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;

    engine::Ref<engine::GameObject> title;
    engine::Ref<engine::GameObject> spa;
    engine::Ref<engine::GameObject> makeup;
    engine::Ref<engine::GameObject> dressup;
    engine::Ref<engine::GameObject> hairstyle;
    engine::Ref<engine::AudioSource> clicksnd;

    void spabtn() { choose(btnwork(&GameManager::enterscen1), "btnwork1", *spa); }
    void makeupbtn() { choose(btnwork(&GameManager::enterscen2), "btnwork2", *makeup); }
    void dressupbtn() { choose(btnwork(&GameManager::enterscen3), "btnwork3", *dressup); }
    void hairstylebtn() { choose(btnwork(&GameManager::enterscen4), "btnwork4", *hairstyle); }
    // btnwork1 to btnwork4: wait 2 s; show the loading overlay; set the
    // choice flag (enterscen1 to enterscen4).
    engine::Sequence btnwork(bool GameManager::*flag);

protected:
    void setUp() override;

private:
    // The click, and the choice's sequence under its registered name.
    void choose(engine::Sequence sequence, std::string_view name, engine::GameObject& button);
};

}  // namespace game::menus
