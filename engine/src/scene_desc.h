#pragma once

// Internal to the scene loader: the checked description of a scene file that
// prepare() produces and instantiate() builds. Nothing here touches a World
// until buildScene.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/assets.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "scene_json.h"
#include "scene_keys.h"
#include "scene_paths.h"

namespace engine {
class World;
}

namespace engine::scene {

// A complete message: file, JSON pointer, what was expected and found.
class SceneError : public std::runtime_error {
public:
    explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

// ---- numbered copies (scene_repeat.cpp) --------------------------------------

// Where an object is written: entry `index` of its parent site's "children",
// or of the top-level "objects" when `parent` is -1. Sites keep this instead
// of their JSON pointer, which is built only for a message: memory stays
// linear in the file however deep the tree.
struct Place {
    int parent = -1;
    std::uint32_t index = 0;
};

// One copy made by a "repeat" block.
struct CopyFrame {
    int outer = -1;  // the copy this one lies inside, or -1
    int i = 0;
    int n = 0;
    int count = 0;
    Place place;  // of the repeated object
};

// One object of the expanded tree, in depth-first authored order.
struct Site {
    const Json* node = nullptr;
    Place place;            // place.parent: index of the parent site
    int copy = -1;          // innermost copy frame, or -1
    bool repeated = false;  // this very object is a copy (its position is offset)
    Vec3 offset{};
    int parent() const { return place.parent; }
};

struct Expansion {
    std::vector<Site> sites;
    std::vector<CopyFrame> copies;
};

// Upper bound on the objects one scene file may expand to.
inline constexpr std::size_t kMaxObjects = 100000;
// Upper bound on how deep objects nest (a root is at level 1).
inline constexpr int kMaxDepth = 256;
// Upper bound on the particles all the pools of one scene may hold together
// (the sum of every particle system's "max").
inline constexpr std::int64_t kMaxSceneParticles = 1000000;
// Upper bounds on what one frame may draw, counting everything a scene could
// show at once (hidden objects too): its pictures and texts, how much of the
// camera's view they cover together (each at most one view, as drawing clips
// it there), and how much its particle pools cover when full.
inline constexpr std::int64_t kMaxDrawnItems = 4096;
inline constexpr double kMaxDrawnViews = 256.0;
inline constexpr double kMaxParticleViews = 1024.0;
// The largest scene file that is read (the game's largest is about 330 KB).
inline constexpr std::uintmax_t kMaxSceneFileBytes = 8u << 20;

// Expands `objects` (the top-level array) with its children and repeats.
// Checks that every object is a JSON object, "children" arrays, "repeat"
// blocks, the depth and the number of objects. Throws SceneError.
Expansion expandObjects(const Json& objects, const std::string& label);
// The JSON pointer of an object as written ("/objects/4/children/0").
std::string pathOf(const Expansion& expansion, Place place);
inline std::string sitePath(const Expansion& expansion, int site) {
    return pathOf(expansion, expansion.sites[static_cast<std::size_t>(site)].place);
}
// `text` with {i} and {n} replaced by the innermost copy's values.
std::string substitute(std::string_view text, const Expansion& expansion, int copy);
// " (in copy i=3, n=4 of /objects/4)" for errors, or "" outside copies.
std::string copySuffix(const Expansion& expansion, int copy);
// A whole-string decimal integer ("-3", "12"), or nothing.
std::optional<int> readInteger(std::string_view text);

// ---- shared error helpers (scene_parse.cpp) ---------------------------------

// "number 3", "string \"abc\"", "null", "true", "an array of 2 elements", ...
std::string describeJson(const Json& value);
// `text` in double quotes, shortened (shortText) when long.
std::string quote(std::string_view text);
[[noreturn]] void throwSceneError(const std::string& label, const std::string& path, const std::string& message,
                                  const std::string& suffix = {});

// ---- the checked description -------------------------------------------------

// A behaviour field's value as read. The objects are not made yet: a field
// that refers to objects holds their indices into SceneDesc::objects (-1 =
// null), made into Refs when the scene is built.
struct FieldBinding {
    const FieldInfo* info = nullptr;
    FieldValue value;          // every kind that refers to no object
    int object = -1;           // FieldKind::Object and FieldKind::Component
    std::vector<int> objects;  // FieldKind::ObjectList
};

struct BehaviourDesc {
    const BehaviourClass* cls = nullptr;
    std::optional<bool> enabled;
    std::vector<FieldBinding> fields;
};

// An object as read. A component block is its component's settings, filled
// in from a default-made one (scene_keys.h).
struct ObjectDesc {
    std::string name;
    int parent = -1;  // index into SceneDesc::objects (always before this one)
    std::optional<std::string> tag;
    bool active = true;
    bool keepAcrossLoads = false;
    std::optional<Vec3> position, rotation, scale;
    std::optional<SpriteRendererSettings> sprite;
    std::optional<ImageSettings> image;
    std::optional<ButtonBlock> button;
    std::optional<TextSettings> text;
    std::optional<AudioSourceSettings> audio;
    std::optional<ParticleSystemSettings> particles;
    std::optional<BoxColliderSettings> collider;
    std::vector<BehaviourDesc> behaviours;
};

struct SceneDesc {
    CameraSettings camera;            // defaults where the file says nothing
    std::vector<ObjectDesc> objects;  // depth-first, authored order
    // Sprites and sounds the asset table did not have when the scene was
    // read: the scene's components point at these, and the table takes them
    // over once the scene is known to be good (AssetTable::adopt).
    std::vector<std::unique_ptr<SpriteAsset>> newSprites;
    std::vector<std::unique_ptr<SoundAsset>> newSounds;
    std::size_t behaviourCount = 0;
};

// ---- parsing (scene_parse.cpp) ------------------------------------------------

struct ParseEnv {
    std::filesystem::path contentDirectory;
    const AssetTable* assets = nullptr;   // the sprites and sounds already known
    const ContentPaths* paths = nullptr;  // of contentDirectory
    const BehaviourRegistry* registry = nullptr;
    // The length of a WAV file; throws WavError (the loader caches these).
    std::function<double(const std::filesystem::path&)> soundLength;
};

// Reads and checks a whole scene file. Throws SceneError with the first fault.
SceneDesc parseScene(std::string_view text, const std::string& label, const ParseEnv& env);

// ---- building (scene_build.cpp) -----------------------------------------------

// Builds a checked scene into the world, with the behaviours made when it was
// prepared (one per BehaviourDesc, in authored order). Cannot fail on content.
void buildScene(const SceneDesc& desc, std::vector<std::unique_ptr<Behaviour>> behaviours, World& world);

}  // namespace engine::scene
