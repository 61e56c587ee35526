#pragma once

namespace engine {
class BehaviourRegistry;
}

namespace game {

// Registers every behaviour class of the game with the registry, so scene
// files can name them.
void registerBehaviours(engine::BehaviourRegistry& registry);

}  // namespace game
