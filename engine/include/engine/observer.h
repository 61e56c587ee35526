#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace engine {

class GameObject;

// Told of what the world does, for the driver's trace and the front end.
// Every method has an empty default.
class WorldObserver {
public:
    using Field = std::pair<std::string_view, std::string_view>;
    virtual ~WorldObserver() = default;
    virtual void onSceneRequested(std::string_view /*name*/) {}
    virtual void onSceneLoaded(std::string_view /*name*/) {}
    virtual void onSound(const GameObject& /*object*/, bool /*play*/) {}
    virtual void onParticles(const GameObject& /*object*/, bool /*play*/) {}
    virtual void onStoreSet(std::string_view /*key*/, int /*value*/) {}
    virtual void onUrl(std::string_view /*url*/) {}
    virtual void onQuit() {}
    // Events the engine does not know, raised by scripts (the ad facade's
    // "ads" calls, the test networks' "net" events): a name and text fields.
    virtual void onEvent(std::string_view /*name*/, std::span<const Field> /*fields*/) {}
};

}  // namespace engine
