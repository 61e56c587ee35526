#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ads/test_networks.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/world.h"

namespace apps {

// What both front ends (the headless driver and the SDL2 game) set up the
// same way: a world with the store in `dataDirectory`, every game behaviour
// registered, scene files read from `contentDirectory`, the first scene loaded;
// the photo album in `dataDirectory`/photos, with the plain camera of
// sketch_camera.h (a host that draws replaces it).
// The camera's screen is set to screenWidth x screenHeight. Attach observers
// (the trace, a ScriptRunner) between construction and start() to see the
// first scene's events. The world is destroyed before a temporary data
// directory is removed.
// Whether SessionOptions::adsMode takes `mode`: a test ad mode or "none".
bool isAdsMode(std::string_view mode);

struct SessionOptions {
    std::filesystem::path contentDirectory;  // empty: defaultContentDirectory()
    std::filesystem::path dataDirectory;     // empty: a fresh temporary directory, removed with the session
    std::uint64_t seed = 1;
    int screenWidth = 720;
    int screenHeight = 1080;
    // The test ad networks: fill, nofill, offline (see ads/test_networks.h),
    // or none (no networks, so no ad manager and no adverts).
    std::string adsMode = "fill";
    double adsDelay = 1.0;                                                    // game seconds from a load to its answer
    engine::ads::ShowResult videoResult = engine::ads::ShowResult::Finished;  // network B's result for a shown video
    // Registers behaviours beyond the game's (the driver's test fixtures).
    std::function<void(engine::BehaviourRegistry&)> extraRegistration;
};

// The project's content/ directory, baked in at build time.
std::filesystem::path defaultContentDirectory();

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
    engine::BehaviourRegistry& registry() { return registry_; }
    engine::SceneLoader& loader() { return *loader_; }
    // The test ad networks (nullptr with adsMode "none").
    engine::TestAdNetworks* testAds() { return testAds_.get(); }

private:
    SessionOptions options_;
    std::filesystem::path dataDirectory_;
    bool ownsDataDirectory_ = false;
    engine::BehaviourRegistry registry_;
    std::unique_ptr<engine::World> world_;
    std::shared_ptr<engine::TestAdNetworks> testAds_;
    std::unique_ptr<engine::SceneLoader> loader_;
};

}  // namespace apps
