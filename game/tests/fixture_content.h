#pragma once

// A content directory for the tests that need scenes the game does not have
// (yet): the game's sprites, sounds, scenes and hairstyle step file, plus the scene files of
// game/tests/fixtures/scenes (a fixture of the same name as a game scene
// stands in for it), plus scenes written by a test. The scene files are
// copies (the directories of sprites and sounds are links). Removed with the
// object.
//
// Fixture behaviours (registerFixtures):
//   ChoiceProbe         handler choose(N) logs "chose N": the scene's own
//                       handler of a choice button

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "common/session.h"
#include "engine/behaviour.h"
#include "engine/registry.h"
#include "testkit/temp_dir.h"

namespace game::testing {

class FixtureContent {
public:
    FixtureContent();
    ~FixtureContent();
    FixtureContent(const FixtureContent&) = delete;
    FixtureContent& operator=(const FixtureContent&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    // Writes scenes/NAME.json (replacing what is there).
    void addScene(const std::string& name, const std::string& json) const;
    // Writes scenes/NAME.json as the game's scene file NAME changed by `edit`.
    void editScene(const std::string& name, const std::function<void(nlohmann::json&)>& edit) const;
    // The game's scene file NAME, as text.
    static std::string gameScene(const std::string& name);

    // Session options on this content with the fixture behaviours.
    apps::SessionOptions options(std::string adsMode = "fill") const;

private:
    testkit::TempDir dir_{"salon-fixture"};
};

void registerFixtures(engine::BehaviourRegistry& registry);

// Stands for the spa's tool drag (its registered name, nothing else), which
// a finished make-up tool and a used-up comb give up.
class SpaDragStandIn final : public engine::ScriptBehaviour<SpaDragStandIn> {
public:
    static const engine::BehaviourClass& describe() {
        static const engine::BehaviourClass cls = engine::ClassBuilder<SpaDragStandIn>("Drag").build();
        return cls;
    }
};

}  // namespace game::testing
