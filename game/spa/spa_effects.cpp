/*
 * Carries out the effects that the tool rows describe as data. apply() picks the action from the
 * effect's kind and looks its target up by name at that moment, so an object has to be active when
 * its effect runs, not when the row is set up.
 */
#include "spa/spa_effects.h"

#include "engine/components.h"
#include "engine/tween.h"
#include "game/glow.h"
#include "game/tweens.h"
#include "spa/spa_scene.h"

namespace game::spa {

// Both the object and its script must exist, since the result is a reference and cannot stand for
// none.
SpaScene& spaScene(engine::World& world) { return world.get(kSceneObject).getBehaviour<SpaScene>(); }

void setGlowShown(engine::GameObject& glow, bool shown) {
    glow.get<engine::SpriteRenderer>().enabled = shown;
    glow.getBehaviour<Orvel_Glow_ForSprite>().setEnabled(shown);
}

void apply(engine::World& world, const ToolEffect& effect) {
    using K = ToolEffect::Kind;
    // There is no default: a kind without a case would do nothing.
    switch (effect.kind) {
        case K::ShowGlow:
        case K::HideGlow:
            setGlowShown(world.get(effect.target), effect.kind == K::ShowGlow);
            break;
        case K::Show:
        case K::Hide:
            setShown(world, effect.target, effect.kind == K::Show);
            break;
        case K::PlaySound:
            playSound(world, effect.target);
            break;
        case K::StopSound:
            stopSound(world, effect.target);
            break;
        case K::PlayParticles:
            world.get(effect.target).get<engine::ParticleSystem>().play();
            break;
        case K::StopParticles:
            world.get(effect.target).get<engine::ParticleSystem>().stop();
            break;
        case K::PulseScale:
            pulse(world.get(effect.target));
            break;
    }
}

}  // namespace game::spa
