#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class World;

// A scene that has been read and checked completely and can be built into a
// world without failing.
class PreparedScene {
public:
    virtual ~PreparedScene() = default;
    // Creates the scene's objects in the world, binds their fields and wakes
    // their behaviours.
    virtual void instantiate(World& world) = 0;
};

// Where scenes come from (the scene-file loader, or tests).
class SceneProvider {
public:
    enum class Failure { None, NotFound, Invalid };
    virtual ~SceneProvider() = default;
    // Reads and checks the named scene without touching the world. On failure
    // returns nullptr, sets `failure` and writes a complete message to `error`.
    virtual std::unique_ptr<PreparedScene> prepare(std::string_view name, Failure& failure, std::string& error) = 0;
};

}  // namespace engine
