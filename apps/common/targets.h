#pragma once

// Resolving a script TARGET to an object and its point on the screen.

#include <string>

#include "common/script.h"
#include "engine/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace apps {

// A name target: the first active object of that name (World::find, the
// game's own lookup). `@handler[:ARG]`: the first active object (active in
// the hierarchy, not being destroyed) in authored order whose Button's
// bindings contain that handler, with that argument when ARG is given (any
// argument, or none, when it is not). nullptr when there is none.
engine::GameObject* findTarget(engine::World& world, const Target& target);

// The target of `dump`: as findTarget, except that a name no active object
// has falls back to the first inactive object of that name in authored
// order (not being destroyed), so what is hidden can be inspected. nullptr
// only when no live object has the name.
engine::GameObject* findDumpTarget(engine::World& world, const Target& target);

// The screen point (pixels, origin top-left) of the object's world position,
// through the main camera as it is now.
engine::Vec2 screenCentre(engine::World& world, const engine::GameObject& object);

// The screen point of a world point (z = 0).
engine::Vec2 screenPoint(engine::World& world, engine::Vec2 worldPoint);

// Why a target was not found: `no active object named "x"`, or
// `no active object has a button bound to @h:1`. With `anyState` (what
// findDumpTarget did not find) a name reads `no object named "x"`.
std::string describeMissing(const Target& target, bool anyState = false);

}  // namespace apps
