/*
 * Turns a scene name or a scene text into a prepared scene that can be built into a World later. A
 * name is first checked for its form, its place on disk and its size, and the file's text then
 * takes the same road as text handed over directly. That road parses the text into a checked
 * description, makes the behaviours and adds new assets to the asset table last, so a scene
 * refused on the way adds none. Failures come back as a null result with a message. Resolved
 * content paths and WAV lengths stay cached between loads.
 */
#include "engine/scene_loader.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/wav_info.h"
#include "scene_desc.h"

namespace engine {

namespace {

// Every behaviour of the scene is made here, while the scene is prepared: a
// class that cannot be made (its constructor throws) fails the load before
// the running scene is touched.
std::vector<std::unique_ptr<Behaviour>> makeBehaviours(const scene::SceneDesc& desc, const std::string& label) {
    // The list is flat: objects in description order, and within an object its behaviours in file
    // order. buildScene gets it without any other link between a behaviour and its object, so this
    // order must stay as it is.
    std::vector<std::unique_ptr<Behaviour>> made;
    made.reserve(desc.behaviourCount);
    for (const scene::ObjectDesc& o : desc.objects) {
        for (const scene::BehaviourDesc& b : o.behaviours) {
            try {
                made.push_back(b.cls->create());
            } catch (const std::exception& e) {
                throw scene::SceneError(label + ": behaviour \"" + b.cls->typeName + "\" of object " +
                                        scene::quote(o.name) + " cannot be made: " + e.what());
            }
        }
    }
    return made;
}

class FileScene : public PreparedScene {
public:
    FileScene(scene::SceneDesc desc, std::vector<std::unique_ptr<Behaviour>> behaviours, std::string label)
        : desc_(std::move(desc)), behaviours_(std::move(behaviours)), label_(std::move(label)) {}
    // Only a scene that passed every check reaches the asset table. (It
    // takes every one of them: nothing has come between the reading and
    // this. Any it did not take would stay here, where the scene's
    // components point.)
    void addAssets(AssetTable& assets) {
        for (auto& sprite : desc_.newSprites) assets.adopt(sprite);
        for (auto& sound : desc_.newSounds) assets.adopt(sound);
    }
    void instantiate(World& world) override {
        // The first build takes the behaviours made during preparation. The clear() makes the
        // emptied state certain, since a moved-from vector promises no particular size, and the
        // count comparison below relies on it to notice a second build.
        std::vector<std::unique_ptr<Behaviour>> made = std::move(behaviours_);
        behaviours_.clear();
        // A second build of the same prepared scene (tools, benchmarks) makes them anew.
        if (made.size() != desc_.behaviourCount) made = makeBehaviours(desc_, label_);
        scene::buildScene(desc_, std::move(made), world);
    }

private:
    scene::SceneDesc desc_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::string label_;
};

// The name becomes one path component, so separators and parent steps are refused. The test for
// ".." looks anywhere in the name: "level.1" passes, while "a..b" does not.
bool plainSceneName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

// What the loader remembers between loads. A WAV entry counts only while the file's time and size
// both equal the stored ones.
struct SceneLoader::Cache {
    struct Wav {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        double lengthSeconds = 0.0;
    };
    std::unordered_map<std::string, Wav> wavs;  // by full path
    std::size_t reads = 0;
    std::optional<scene::ContentPaths> paths;  // resolved at the first load
};

const scene::ContentPaths& SceneLoader::paths() {
    if (!cache_->paths) cache_->paths.emplace(content_);
    return *cache_->paths;
}

SceneLoader::SceneLoader(std::filesystem::path contentDirectory, const BehaviourRegistry& registry, AssetTable& assets)
    : content_(std::move(contentDirectory)), registry_(registry), assets_(assets), cache_(std::make_unique<Cache>()) {}

// Defined here, where Cache is a complete type, because the unique_ptr that owns it must be able
// to delete it.
SceneLoader::~SceneLoader() = default;

std::size_t SceneLoader::soundFilesRead() const { return cache_->reads; }

double SceneLoader::soundLength(const std::filesystem::path& file) {
    // The error_code overloads are used so that a missing or unreadable file becomes a WavError
    // naming the file instead of a filesystem exception.
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(file, ec);
    if (ec) throw WavError("sound file " + file.string() + ": cannot be read (" + ec.message() + ")");
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw WavError("sound file " + file.string() + ": cannot be read (" + ec.message() + ")");
    std::string key = file.string();
    if (auto it = cache_->wavs.find(key);
        it != cache_->wavs.end() && it->second.modified == modified && it->second.size == size)
        return it->second.lengthSeconds;
    // Counted before the read, so a file that fails to parse counts too. The entry is stored only
    // after readWavInfo succeeds, which means a bad file is read again at the next request.
    ++cache_->reads;
    double length = readWavInfo(file).lengthSeconds;
    cache_->wavs[key] = Cache::Wav{modified, size, length};
    return length;
}

std::unique_ptr<PreparedScene> SceneLoader::prepare(std::string_view name, Failure& failure, std::string& error) {
    failure = Failure::None;
    error.clear();
    if (!plainSceneName(name)) {
        failure = Failure::Invalid;
        error = "scene name \"" + std::string(name) +
                "\" is not a plain name (it must not be empty or hold \"/\", \"\\\" or \"..\")";
        return nullptr;
    }
    std::filesystem::path file = content_ / "scenes" / (std::string(name) + ".json");
    // Resolved through any symbolic links, the file must lie in the scenes
    // directory of the content.
    const scene::ContentPaths::File found = paths().find("scenes", std::string(name) + ".json");
    if (!found.exists) {
        failure = Failure::NotFound;
        error = "scene \"" + std::string(name) + "\" not found (no file " + file.string() + ")";
        return nullptr;
    }
    if (found.outside) {
        failure = Failure::Invalid;
        error = file.string() + ": leads outside the scenes directory (through a symbolic link, to " +
                found.outside->string() + ")";
        return nullptr;
    }
    std::error_code ec;
    // Checked before the text is read into memory. A file of exactly the limit passes, and if the
    // size cannot be had, the open and read below report the trouble.
    if (const std::uintmax_t bytes = std::filesystem::file_size(file, ec); !ec && bytes > scene::kMaxSceneFileBytes) {
        failure = Failure::Invalid;
        error = file.string() + ": is " + std::to_string(bytes) + " bytes, more than a scene file may be (" +
                std::to_string(scene::kMaxSceneFileBytes) + ")";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    // An empty file leaves `in` good and goes on to the parser, which reports it as malformed
    // JSON; a failed open is caught by the test that follows.
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        failure = Failure::Invalid;
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    auto prepared = prepareText(text.str(), file.string(), error);
    if (!prepared) failure = Failure::Invalid;
    return prepared;
}

std::unique_ptr<PreparedScene> SceneLoader::prepareText(std::string_view text, std::string_view fileLabel,
                                                        std::string& error) {
    error.clear();
    std::string label(fileLabel);
    try {
        scene::ParseEnv env;
        env.contentDirectory = content_;
        env.assets = &assets_;
        env.paths = &paths();
        env.registry = &registry_;
        env.soundLength = [this](const std::filesystem::path& file) { return soundLength(file); };
        scene::SceneDesc desc = scene::parseScene(text, label, env);
        std::vector<std::unique_ptr<Behaviour>> behaviours = makeBehaviours(desc, label);
        // The behaviours are made before the description is moved from, and the scene owns both
        // before any asset is handed to the table.
        auto prepared = std::make_unique<FileScene>(std::move(desc), std::move(behaviours), label);
        prepared->addAssets(assets_);
        return prepared;
    } catch (const scene::SceneError& e) {
        // A SceneError already begins with the label, so its text is used as it is; other
        // exceptions get the label put in front below.
        error = e.what();
    } catch (const std::exception& e) {
        error = label + ": " + e.what();
    }
    return nullptr;
}

}  // namespace engine
