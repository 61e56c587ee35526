#include "game/registration.h"

#include "engine/registry.h"

namespace game {

// Placeholder until the game's behaviours land: registers nothing yet.
void registerBehaviours(engine::BehaviourRegistry& /*registry*/) {}

}  // namespace game
