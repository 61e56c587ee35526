#pragma once

// Small effects every activity uses alike.

#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

// The named objects of the success sparkle.
inline constexpr std::string_view kSparkleParticles = "Spiral_02.1.2 Fairydust";
inline constexpr std::string_view kSparkleSound = "Scene Comp_snd";

// The reward for a finished step or a choice: plays the particle effect of
// "Spiral_02.1.2 Fairydust" and the audio source of "Scene Comp_snd".
// Throws ContentError (the callback's fault line) when either is missing.
void playSuccessSparkle(engine::World& world);

// Named objects' components, by the first active object of that name; a
// missing object or component throws ContentError (the callback's fault line).
// Its sprite renderer shown or hidden:
void setShown(engine::World& world, std::string_view name, bool shown);
// Its box collider, or its button, on or off:
void setColliderEnabled(engine::World& world, std::string_view name, bool enabled);
void setButtonEnabled(engine::World& world, std::string_view name, bool enabled);
// Its audio source played or stopped:
void playSound(engine::World& world, std::string_view name);
void stopSound(engine::World& world, std::string_view name);

// The alpha of the object's sprite colour.
float spriteAlpha(const engine::GameObject& object);

// An opacity step: the object's sprite colour becomes white with its alpha
// plus `step` (minus for a negative step). The alpha is not clamped, so it
// can rise past 1 and fall below 0. Returns the new alpha.
float stepOpacity(engine::GameObject& object, float step);

}  // namespace game
