#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/world.h"

namespace apps {

// What both front ends (the headless driver and the SDL2 game) set up the
// same way: a world with the store in `dataDirectory`, every game behaviour
// registered, scene files read from `contentDirectory`, the first scene loaded.
struct SessionOptions {
    std::filesystem::path contentDirectory;
    std::filesystem::path dataDirectory;  // empty: a fresh temporary directory, removed with the session
    std::uint64_t seed = 1;
    int screenWidth = 720;
    int screenHeight = 1080;
    std::string adsMode = "fill";  // fill, nofill, offline, none
};

class Session {
public:
    explicit Session(SessionOptions options);
    ~Session();

    // Loads the first scene at once. False (and the error logged) when it
    // cannot be loaded.
    bool start(const std::string& firstScene);

    engine::World& world() { return *world_; }
    const SessionOptions& options() const { return options_; }
    const std::filesystem::path& dataDirectory() const { return dataDirectory_; }

private:
    SessionOptions options_;
    std::filesystem::path dataDirectory_;
    bool ownsDataDirectory_ = false;
    engine::BehaviourRegistry registry_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::SceneLoader> loader_;
};

}  // namespace apps
