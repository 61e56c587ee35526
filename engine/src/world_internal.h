#pragma once

// Private to the engine: the world's lookup tables and reused scratch
// storage, shared by world.cpp, world_pointer.cpp and world_physics.cpp.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/world.h"

namespace engine {

struct World::Index {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Name -> the active, live objects of that name, ordered by order().
    // Buckets are kept when they empty (an object blinking on and off must
    // not allocate) and dropped at scene loads.
    std::unordered_map<std::string, std::vector<GameObject*>, Hash, std::equal_to<>> byName;

    std::vector<GameObject*> newcomers;      // created, joining next frame
    std::vector<Behaviour*> removed;         // removed from live objects; freed at the end of the frame
    std::vector<std::string> replacedLoads;  // scene loads asked for earlier in this frame
    bool inFrame = false;
    bool instantiating = false;

    // Physics scratch, reused every frame.
    struct Box {
        BoxCollider* collider;
        GameObject* object;
        Vec2 min;
        Vec2 max;
    };
    struct Contact {
        std::uint64_t a;  // order() of the lower object
        std::uint64_t b;
        std::uint32_t boxA;
        std::uint32_t boxB;
    };
    struct Event {
        GameObject* receiver;
        BoxCollider* collider;  // trigger enter: the other collider; null for a particle hit
        GameObject* other;      // particle hit: the object hit
    };
    std::vector<Box> boxes;
    std::vector<Box> solids;
    std::vector<ParticleSystem*> systems;
    std::vector<Contact> contacts;
    std::vector<Contact> previous;
    std::vector<Event> events;
};

// Calls `f` as a callback of `behaviour`; a thrown exception is reported
// through World::reportFault and swallowed. A template, so that the per-frame
// calls build no std::function.
template <class F>
bool guardedCall(World& world, const Behaviour* behaviour, Callback callback, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        world.reportFault(behaviour, callback, e.what());
    } catch (...) {
        world.reportFault(behaviour, callback, "unknown exception");
    }
    return false;
}

}  // namespace engine
