/*
 * Shows or hides a glow by switching its sprite renderer and its Orvel_Glow_ForSprite behaviour
 * together, so the glow object must carry both, and describes the two glow classes to the engine.
 */
#include "game/glow.h"

#include "engine/object.h"

namespace game {

void setGlowShown(engine::GameObject& glow, bool shown) {
    glow.get<engine::SpriteRenderer>().enabled = shown;
    glow.getBehaviour<Orvel_Glow_ForSprite>().setEnabled(shown);
}

const engine::BehaviourClass& Orvel_GlowEffect::describe() {
    static const engine::BehaviourClass cls = describeAs<Orvel_GlowEffect>("Orvel_GlowEffect");
    return cls;
}

const engine::BehaviourClass& Orvel_Glow_ForSprite::describe() {
    static const engine::BehaviourClass cls = describeAs<Orvel_Glow_ForSprite>("Orvel_Glow_ForSprite");
    return cls;
}

}  // namespace game
