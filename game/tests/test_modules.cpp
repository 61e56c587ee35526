// The cross-check of the game's modules and its scene files: the registered
// classes, the scene scripts' flow settings, every content/scenes/*.json, the
// sequences the scenes start by name and the handlers their buttons are bound
// to must agree. A mismatch shows here, not while a child plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/registration.h"
#include "harness.h"

namespace game {
namespace {

// Scenes that a flow setting loads (or whose script is registered) and that
// have no scene file yet. Remove a name when its file is added.
const std::set<std::string_view> kNotYetBuilt{};

// The game's registry and its scene scripts, as the front ends register them.
struct Modules {
    engine::BehaviourRegistry registry;
    Registrar registrar{registry};
    Modules() { registerModules(registrar); }

    const RegisteredScene* scene(std::string_view name) const {
        for (const RegisteredScene& s : registrar.scenes())
            if (s.cls->typeName == name) return &s;
        return nullptr;
    }
};

// The names of content/scenes/*.json, sorted.
std::set<std::string> sceneFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SALON_CONTENT_DIR) / "scenes"))
        if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
    return names;
}

// Every scene name a flow setting loads.
std::vector<std::string_view> scenesLoadedBy(const SceneFlow& flow) {
    std::vector<std::string_view> out;
    for (const LoadTarget& t : flow.onLoad.targets) out.push_back(t.scene);
    if (!flow.onBack.target.empty()) out.push_back(flow.onBack.target);
    return out;
}

TEST(Modules, EveryClassCanBeMadeAndItsNamesCannotBeConfused) {
    const Modules m;
    ASSERT_FALSE(m.registry.typeNames().empty());
    for (std::string_view type : m.registry.typeNames()) {
        SCOPED_TRACE(type);
        const engine::BehaviourClass& cls = *m.registry.find(type);
        EXPECT_TRUE(cls.create) << "a scene file cannot make it (no default constructor)";
        std::set<std::string> fields;
        for (const engine::FieldInfo& f : cls.fields) EXPECT_TRUE(fields.insert(f.name).second) << f.name;
        // A handler and a sequence of one name: a tween completion or a
        // message by that name would reach the handler only.
        std::set<std::string> methods;
        for (const engine::HandlerInfo& h : cls.handlers) EXPECT_TRUE(methods.insert(h.name).second) << h.name;
        for (const engine::SequenceInfo& s : cls.sequences) EXPECT_TRUE(methods.insert(s.name).second) << s.name;
    }
    for (const RegisteredScene& s : m.registrar.scenes()) {
        EXPECT_EQ(m.registry.find(s.cls->typeName), s.cls);
        EXPECT_FALSE(s.flow->voiceLine.empty()) << s.cls->typeName;
    }
}

TEST(Modules, EverySceneTheFlowSettingsNameHasAFileOrIsNotYetBuilt) {
    const Modules m;
    const std::set<std::string> files = sceneFiles();
    auto built = [&](std::string_view name) { return files.count(std::string(name)) > 0; };
    EXPECT_TRUE(built("MainScene")) << "the game opens on MainScene";
    std::set<std::string_view> named;
    for (const RegisteredScene& s : m.registrar.scenes()) {
        named.insert(s.cls->typeName);
        EXPECT_TRUE(built(s.cls->typeName) || kNotYetBuilt.count(s.cls->typeName) > 0)
            << "scene script " << s.cls->typeName << " has no scene file and is not listed as not yet built";
        for (std::string_view target : scenesLoadedBy(*s.flow)) {
            named.insert(target);
            EXPECT_TRUE(built(target) || kNotYetBuilt.count(target) > 0)
                << s.cls->typeName << " loads \"" << target << "\", which has no scene file and is not listed "
                << "as not yet built";
        }
    }
    for (std::string_view name : kNotYetBuilt) {
        EXPECT_FALSE(built(name)) << name << " has its scene file now: remove it from kNotYetBuilt";
        EXPECT_TRUE(named.count(name) > 0) << name << " is listed as not yet built but nothing names it";
    }
}

// Each scene file loads without a fault, is run by the one scene script of
// its own name, and holds what that script's flow settings and the common
// scene behaviour name: the loading overlay (child 1) with its "bar" and
// loading bar, the caption "text", the voice line.
TEST(SceneFiles, EachIsRunByTheSceneScriptOfItsNameWithWhatItsFlowNames) {
    const Modules m;
    for (const std::string& name : sceneFiles()) {
        SCOPED_TRACE(name);
        testing::Game game;
        ASSERT_TRUE(game.start(name));
        EXPECT_EQ(game.rec.count("log", std::nullopt, "error"), 0u);
        std::vector<engine::Behaviour*> scripts;
        game.world().forEachObject([&](engine::GameObject& o) {
            for (engine::Behaviour* b : o.behaviours())
                if (m.scene(b->typeName()) != nullptr) scripts.push_back(b);
        });
        ASSERT_EQ(scripts.size(), 1u) << "one scene script per scene";
        engine::Behaviour& script = *scripts[0];
        EXPECT_EQ(script.typeName(), name);
        const SceneFlow& flow = *m.scene(script.typeName())->flow;

        ASSERT_GE(script.object().childCount(), 2u) << "the loading overlay is child 1 of the script's object";
        bool bar = false;
        const auto walk = [&](const auto& self, const engine::GameObject& o) -> void {
            if (o.name() == "bar" && o.find<engine::Image>() != nullptr)
                for (engine::Behaviour* b : o.behaviours()) bar = bar || b->typeName() == "loading";
            for (engine::GameObject* child : o.children()) self(self, *child);
        };
        walk(walk, script.object().child(1));
        EXPECT_TRUE(bar) << "the overlay holds the image \"bar\" with the loading bar";
        EXPECT_NE(game.world().find("text"), nullptr) << "the caption";
        const engine::GameObject* voice = game.world().find(flow.voiceLine);
        ASSERT_NE(voice, nullptr) << "the voice line " << flow.voiceLine;
        EXPECT_NE(voice->find<engine::AudioSource>(), nullptr);
    }
}

// Every button of every scene is clicked once, after the start sequence and
// its sequences have run: each handler it is bound to is found, and every
// sequence a handler or a sequence starts by name exists.
TEST(SceneFiles, EveryButtonReachesItsHandlerAndEverySequenceStartedByNameExists) {
    for (const std::string& name : sceneFiles()) {
        SCOPED_TRACE(name);
        testing::Game game;
        ASSERT_TRUE(game.start(name));
        game.frames(300);
        std::vector<engine::Ref<engine::Button>> buttons;
        game.world().forEachObject([&](engine::GameObject& o) {
            if (engine::Button* b = o.find<engine::Button>(); b != nullptr && !b->bindings.empty())
                buttons.push_back(o.refTo(*b));
        });
        EXPECT_FALSE(buttons.empty());
        for (const auto& button : buttons)
            if (button) button->click();
        game.frames(150);
        for (const testing::Event& e : game.rec.of("log")) {
            EXPECT_EQ(e.name.find("no sequence named"), std::string::npos) << e.name;
            EXPECT_EQ(e.name.find("has a handler or sequence named"), std::string::npos) << e.name;
            EXPECT_EQ(e.name.find("has the handler"), std::string::npos) << e.name;
        }
    }
}

}  // namespace
}  // namespace game
