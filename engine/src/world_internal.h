#pragma once

// Private to the engine: the world's lookup tables and reused scratch
// storage, shared by world.cpp, world_pointer.cpp and world_physics.cpp.

#include <algorithm>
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

    // Behaviours that joined and have not started yet, in the order added:
    // the starts walk these, not every behaviour.
    std::vector<Behaviour*> unstarted;

    // Objects with a box collider, and particle systems that were played and
    // may still be playing, both in authored order: the physics step walks
    // these, not every object.
    std::vector<GameObject*> colliders;
    std::vector<ParticleSystem*> playing;

    // Physics scratch, reused every frame.
    struct Box {
        BoxCollider* collider;
        GameObject* object;
        Vec2 min;
        Vec2 max;
        bool trigger = true;
        friend bool operator==(const Box&, const Box&) = default;
        // Edges included; a coordinate that is not a number is held.
        bool holds(Vec3 q) const { return !(q.x < min.x || q.x > max.x || q.y < min.y || q.y > max.y); }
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
    // The boxes of the last step that looked for contacts, in authored
    // order: when every box is as it was, the contacts are the same ones
    // and none is new, so the sweep is skipped.
    std::vector<Box> lastBoxes;
    std::vector<ParticleSystem*> systems;
    std::vector<Contact> contacts;
    std::vector<Contact> previous;
    std::vector<Event> events;

    // The physics step's parts (world_physics.cpp).
    void gatherBoxes();
    bool boxesMoved();
    void findContacts();
    void reportEnteredContacts();
    void moveParticles(World& world, float dt);
    void buildGrid();
    template <class F>
    void forEachCellOfEachSolid(const F& f) const;
    void collideParticles(ParticleSystem& system);
    // Sizes the scratch for a scene with these colliders, so that a frame
    // where the contacts peak does not allocate.
    void reserveForScene();

    // The solid boxes by cell of a grid over them (the particles' broad
    // phase): cellStart[c] .. cellStart[c + 1] index cellItems, which holds
    // indices into solids in their order.
    struct Grid {
        bool built = false;
        bool exact = false;  // every bound finite: the grid holds; else every solid is tried
        Vec2 min{};
        Vec2 max{};
        Vec2 cellsPerUnit{};
        int columns = 0;
        int rows = 0;
        // For a coordinate inside [min, max]; the same arithmetic for corners
        // and points, which never reverses the order of two coordinates.
        int columnOf(float x) const { return std::min(static_cast<int>((x - min.x) * cellsPerUnit.x), columns - 1); }
        int rowOf(float y) const { return std::min(static_cast<int>((y - min.y) * cellsPerUnit.y), rows - 1); }
        size_t cellOf(Vec2 p) const { return cellAt(rowOf(p.y), columnOf(p.x)); }
        size_t cellAt(int row, int column) const {
            return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
        }
        std::vector<std::uint32_t> cellStart;
        std::vector<std::uint32_t> cellItems;
        std::vector<Box> solids;  // what the grid was built from: unchanged solids keep it
    };
    Grid grid;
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
