#pragma once

namespace engine {
class BehaviourRegistry;
}

namespace fixture {

// Test behaviours of the driver's fixture scenes (tests/fixtures/content):
//   Probe   handlers that write fixed log lines, load scenes, quit, open a
//           URL, set a stored integer, play sounds and particles, raise an
//           "ads" event; logs "back down"/"back up" as the back key changes,
//           and `readyMessage` at its `readyAt`-th update.
//   Follow  the drag pattern: follows the pointer while pressed (keeping the
//           press offset), logs "down" and "up".
void registerFixtureBehaviours(engine::BehaviourRegistry& registry);

}  // namespace fixture
