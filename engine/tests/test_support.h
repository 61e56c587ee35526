#pragma once

// Small helpers for the world tests: a scene provider driven by lambdas and a
// world with a capturing log. Kept small and stable; other engine tests may
// include it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "test_clock.h"

namespace engine::testing {

// Scenes are lambdas that build objects into the world. A scene added with
// `addInvalid` fails to prepare with Failure::Invalid and the given message;
// an unknown name fails with Failure::NotFound.
class LambdaScenes : public SceneProvider {
public:
    using Build = std::function<void(World&)>;

    void add(std::string name, Build build) { scenes_[std::move(name)] = std::move(build); }
    void addInvalid(std::string name, std::string error) { invalid_[std::move(name)] = std::move(error); }
    int instantiated(const std::string& name) const {
        auto it = counts_.find(name);
        return it == counts_.end() ? 0 : it->second;
    }

    std::unique_ptr<PreparedScene> prepare(std::string_view name, Failure& failure, std::string& error) override {
        const std::string key(name);
        if (auto it = invalid_.find(key); it != invalid_.end()) {
            failure = Failure::Invalid;
            error = it->second;
            return nullptr;
        }
        auto it = scenes_.find(key);
        if (it == scenes_.end()) {
            failure = Failure::NotFound;
            error = "no scene named \"" + key + "\"";
            return nullptr;
        }
        failure = Failure::None;
        return std::make_unique<Prepared>(it->second, counts_[key]);
    }

private:
    class Prepared : public PreparedScene {
    public:
        Prepared(Build build, int& count) : build_(std::move(build)), count_(count) {}
        void instantiate(World& world) override {
            ++count_;
            build_(world);
        }

    private:
        Build build_;
        int& count_;
    };
    std::map<std::string, Build> scenes_;
    std::map<std::string, std::string> invalid_;
    std::map<std::string, int> counts_;
};

// A world whose log is captured and whose frames run at 60 fps, frame f at
// (f - 1) / 60 exactly.
class WorldHarness {
public:
    explicit WorldHarness(WorldOptions options = {}) : world(std::move(options)) {
        world.log().addSink(&log);
        world.setSceneProvider(&scenes);
    }
    ~WorldHarness() { world.log().removeSink(&log); }

    // Runs `n` frames.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.runFrame(frameTime(world.frame() + 1));
    }
    // Lines of one level.
    int countLevel(LogLevel level) const {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.level == level) ++n;
        return n;
    }

    CaptureSink log;
    LambdaScenes scenes;
    World world;
};

}  // namespace engine::testing
