#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/scene.h"

namespace engine {

class AssetTable;
namespace scene {
class ContentPaths;
}

// Reads scene files "<content>/scenes/NAME.json" (sprites under
// "<content>/sprites/", sounds under "<content>/sounds/"), checks them
// completely against the behaviour registry, and builds them into a world.
// The file format is described in docs/scene-format.md.
//
// prepare() does all the reading and checking (every sprite and sound file,
// every reference, field and handler); a scene that fails is never half
// built. instantiate() only creates the objects, sets their components, binds
// fields and click listeners, and then adds the behaviours in authored order
// (each wakes as it is added, after every field of the scene is bound).
// Field setters (FieldInfo::set) run on behaviours not yet attached to an
// object, so they must only store the value.
class SceneLoader : public SceneProvider {
public:
    SceneLoader(std::filesystem::path contentDirectory, const BehaviourRegistry& registry, AssetTable& assets);
    ~SceneLoader() override;

    std::unique_ptr<PreparedScene> prepare(std::string_view name, Failure& failure, std::string& error) override;

    // Parses a scene from text (tests, tools). `fileLabel` names it in errors.
    std::unique_ptr<PreparedScene> prepareText(std::string_view text, std::string_view fileLabel, std::string& error);

    const std::filesystem::path& contentDirectory() const { return content_; }

    // How many WAV headers this loader has read. A sound file is read again
    // only when its size or modification time changed.
    std::size_t soundFilesRead() const;

private:
    struct Cache;
    double soundLength(const std::filesystem::path& file);
    // Where the content's links lead, resolved once (scene_desc.h).
    const scene::ContentPaths& paths();

    std::filesystem::path content_;
    const BehaviourRegistry& registry_;
    AssetTable& assets_;
    std::unique_ptr<Cache> cache_;
};

// One key of a component block (or the camera block) of a scene file, as the
// loader reads it: `value` says how it is written, `byDefault` is its
// default as a scene file would write it. docs/scene-format.md lists them.
struct SceneFileKey {
    std::string_view block;  // "camera", "sprite", "image", ...
    std::string_view key;
    std::string_view value;
    std::string byDefault;
    std::string_view doc;
};
// Every such key, block by block in the order of the docs, each block's keys
// in the order the loader lists them.
std::vector<SceneFileKey> sceneFileKeys();

}  // namespace engine
