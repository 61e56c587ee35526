/*
 * Plays the optional click sound and sends the scene back: house_btn() walks the behaviours on the
 * `scene` object and calls goBack() on the first that is a SceneScript. If there is none, only the
 * sound is heard.
 */
#include "game/house_button.h"

#include "engine/object.h"
#include "game/scene_flow.h"

namespace game {

const engine::BehaviourClass& HouseButton::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<HouseButton>("HouseButton")
                                                  .field("scene", &HouseButton::scene)
                                                  .field("clicksnd", &HouseButton::clicksnd)
                                                  .handler("house_btn", &HouseButton::house_btn)
                                                  .build();
    return cls;
}

void HouseButton::house_btn() {
    if (clicksnd) clicksnd->play();
    for (engine::Behaviour* b : scene->behaviours())
        if (auto* script = dynamic_cast<SceneScript*>(b)) {
            script->goBack();
            // Stops here so that one click goes back at most once.
            return;
        }
}

}  // namespace game
