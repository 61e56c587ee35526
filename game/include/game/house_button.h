#pragma once

// The small house in a corner of a scene that has no other way back on the
// screen (the two selections, a hairstyle in progress): a tap does what the
// device's back key does there (SceneScript::goBack), after the click sound.
// It sits on the button's object; `scene` is the object of the scene script.

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/registry.h"

namespace game {

class HouseButton final : public engine::ScriptBehaviour<HouseButton> {
public:
    static const engine::BehaviourClass& describe();

    engine::Ref<engine::GameObject> scene;      // carries the scene script
    engine::Ref<engine::AudioSource> clicksnd;  // optional

    void house_btn();
};

}  // namespace game
