#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/registry.h"
#include "engine/scene.h"

namespace engine {

class AssetTable;

// Reads scene files "<content>/scenes/NAME.json" (sprites under
// "<content>/sprites/", sounds under "<content>/sounds/"), checks them
// completely against the behaviour registry, and builds them into a world.
// The file format is described in docs/scene-format.md.
class SceneLoader : public SceneProvider {
public:
    SceneLoader(std::filesystem::path contentDirectory, const BehaviourRegistry& registry, AssetTable& assets);
    ~SceneLoader() override;

    std::unique_ptr<PreparedScene> prepare(std::string_view name, Failure& failure, std::string& error) override;

    // Parses a scene from text (tests, tools). `fileLabel` names it in errors.
    std::unique_ptr<PreparedScene> prepareText(std::string_view text, std::string_view fileLabel, std::string& error);

    const std::filesystem::path& contentDirectory() const { return content_; }

private:
    std::filesystem::path content_;
    const BehaviourRegistry& registry_;
    AssetTable& assets_;
};

}  // namespace engine
