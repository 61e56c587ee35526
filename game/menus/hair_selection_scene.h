#pragma once

// The hairstyle selection: four buttons, each leading to its hairstyle scene
// through the loading overlay.

#include <string_view>

#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game::menus {

class HairSelectionScene final : public SceneScriptOf<HairSelectionScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;

    engine::Ref<engine::GameObject> hairbtn1;
    engine::Ref<engine::GameObject> hairbtn2;
    engine::Ref<engine::GameObject> hairbtn3;
    engine::Ref<engine::GameObject> hairbtn4;
    engine::Ref<engine::AudioSource> clicksnd;
    engine::Ref<engine::ParticleSystem> bg_p;

    void hair1() { choose(work(&GameManager::hairenterscen1), "work1", *hairbtn1); }
    void hair2() { choose(work(&GameManager::hairenterscen2), "work2", *hairbtn2); }
    void hair3() { choose(work(&GameManager::hairenterscen3), "work3", *hairbtn3); }
    void hair4() { choose(work(&GameManager::hairenterscen4), "work4", *hairbtn4); }
    // work1 to work4: wait 1 s; show the loading overlay; set the choice flag
    // (hairenterscen1 to hairenterscen4); show an interstitial.
    engine::Sequence work(bool GameManager::*flag);

protected:
    void setUp() override;
    void captionOut() override;

private:
    // The click, and the choice's sequence under its registered name.
    void choose(engine::Sequence sequence, std::string_view name, engine::GameObject& button);
};

}  // namespace game::menus
