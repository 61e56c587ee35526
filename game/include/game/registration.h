#pragma once

// How the game's behaviour classes reach the registry: one module per folder
// of game/ (core, menus, ads, and each activity's folder). A module's
// registerModule, in its folder's module.cpp, adds the folder's classes
// through a Registrar; game/core/registration.cpp lists the modules.

#include <type_traits>
#include <vector>

#include "engine/registry.h"
#include "game/scene_flow.h"

namespace game {

// A scene script as registered: its class (whose type name is the name of
// its scene) and its flow settings.
struct RegisteredScene {
    const engine::BehaviourClass* cls = nullptr;
    const SceneFlow* flow = nullptr;
};

class Registrar {
public:
    explicit Registrar(engine::BehaviourRegistry& registry) : registry_(registry) {}

    // Adds behaviour class B (B::describe()); a scene script comes with its
    // flow settings (B::kFlow). Scene scripts, drags, sensors, the ad
    // manager: every class the scene files may name goes through here.
    template <class B>
    Registrar& add() {
        registry_.add(B::describe());
        if constexpr (std::is_base_of_v<SceneScript, B>) scenes_.push_back({&B::describe(), &B::kFlow});
        return *this;
    }

    const engine::BehaviourRegistry& registry() const { return registry_; }
    // The scene scripts, in the order added.
    const std::vector<RegisteredScene>& scenes() const { return scenes_; }

private:
    engine::BehaviourRegistry& registry_;
    std::vector<RegisteredScene> scenes_;
};

// Runs the registration of every module of the game.
void registerModules(Registrar& registrar);

// Registers every behaviour class of the game with the registry, so scene
// files can name them (the front ends).
void registerBehaviours(engine::BehaviourRegistry& registry);

}  // namespace game
