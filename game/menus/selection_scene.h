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

    void spabtn() { choose("btnwork1"); }
    void makeupbtn() { choose("btnwork2"); }
    void dressupbtn() { choose("btnwork3"); }
    void hairstylebtn() { choose("btnwork4"); }
    // btnwork1 to btnwork4: wait 2 s; show the loading overlay; set the
    // choice flag (enterscen1 to enterscen4).
    engine::Sequence btnwork(bool GameManager::*flag);

protected:
    void setUp() override;

private:
    void choose(std::string_view sequence);
};

}  // namespace game::menus
