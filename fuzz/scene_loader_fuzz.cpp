// Scene files: every input is read, checked and, when it passes, built into a
// fresh world with the game's behaviours and content. A failure must say why;
// nothing may crash, hang, leak or grow without bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/scene_loader.h"
#include "engine/world.h"
#include "game/registration.h"

namespace {

// Hands the world the input as the scene "Fuzz".
class InputScene : public engine::SceneProvider {
public:
    InputScene(engine::SceneLoader& loader, std::string_view text) : loader_(loader), text_(text) {}
    std::unique_ptr<engine::PreparedScene> prepare(std::string_view, Failure& failure, std::string& error) override {
        auto prepared = loader_.prepareText(text_, "fuzz.json", error);
        failure = prepared ? Failure::None : Failure::Invalid;
        if (prepared == nullptr && error.empty()) __builtin_trap();  // a refusal always says why
        if (prepared != nullptr && !error.empty()) __builtin_trap();
        return prepared;
    }

private:
    engine::SceneLoader& loader_;
    std::string_view text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::BehaviourRegistry* registry = [] {
        auto* r = new engine::BehaviourRegistry;
        game::registerBehaviours(*r);
        return r;
    }();
    // The assets of every input that passed; bounded by the content's files.
    static engine::AssetTable* assets = new engine::AssetTable;
    static engine::SceneLoader* loader = new engine::SceneLoader(SALON_FUZZ_CONTENT_DIR, *registry, *assets);

    InputScene scene(*loader, std::string_view(reinterpret_cast<const char*>(data), size));
    engine::World world;
    world.setSceneProvider(&scene);
    world.loadSceneNow("Fuzz");
    world.setSceneProvider(nullptr);
    return 0;
}
