#include "game/effects.h"

#include "engine/components.h"
#include "engine/object.h"
#include "engine/world.h"

namespace game {

void playSuccessSparkle(engine::World& world) {
    world.get(kSparkleParticles).get<engine::ParticleSystem>().play();
    world.get(kSparkleSound).get<engine::AudioSource>().play();
}

float spriteAlpha(const engine::GameObject& object) { return object.get<engine::SpriteRenderer>().color.a; }

float stepOpacity(engine::GameObject& object, float step) {
    engine::SpriteRenderer& renderer = object.get<engine::SpriteRenderer>();
    renderer.color = engine::Color{1.0f, 1.0f, 1.0f, renderer.color.a + step};
    return renderer.color.a;
}

}  // namespace game
