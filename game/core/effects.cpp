/*
 * Small helpers that look up an object by name and play, stop, show or enable one of its
 * components, plus two that read and step a sprite's alpha. The named object is expected to carry
 * the component asked for.
 */
#include "game/effects.h"

#include "engine/components.h"
#include "engine/object.h"
#include "engine/world.h"

namespace game {

void playSuccessSparkle(engine::World& world) {
    world.get(kSparkleParticles).get<engine::ParticleSystem>().play();
    playSound(world, kSparkleSound);
}

void setShown(engine::World& world, std::string_view name, bool shown) {
    world.get(name).get<engine::SpriteRenderer>().enabled = shown;
}

void setColliderEnabled(engine::World& world, std::string_view name, bool enabled) {
    world.get(name).get<engine::BoxCollider>().enabled = enabled;
}

void setButtonEnabled(engine::World& world, std::string_view name, bool enabled) {
    world.get(name).get<engine::Button>().enabled = enabled;
}

void playSound(engine::World& world, std::string_view name) { world.get(name).get<engine::AudioSource>().play(); }

void stopSound(engine::World& world, std::string_view name) { world.get(name).get<engine::AudioSource>().stop(); }

float spriteAlpha(const engine::GameObject& object) { return object.get<engine::SpriteRenderer>().color.a; }

float stepOpacity(engine::GameObject& object, float step) {
    engine::SpriteRenderer& renderer = object.get<engine::SpriteRenderer>();
    // The tint is reset to white and only alpha moves; a negative step fades. The sum is not
    // clamped here, 0.75 plus 0.5 is stored as 1.25, so callers should compare with >= 1 or <= 0,
    // not with equality.
    renderer.color = engine::Color{1.0f, 1.0f, 1.0f, renderer.color.a + step};
    return renderer.color.a;
}

}  // namespace game
