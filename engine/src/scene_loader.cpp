#include "engine/scene_loader.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/assets.h"
#include "engine/wav_info.h"
#include "scene_desc.h"

namespace engine {

namespace {

class FileScene : public PreparedScene {
public:
    FileScene(scene::SceneDesc desc, std::vector<Sprite> sprites, std::vector<Sound> sounds)
        : desc_(std::move(desc)), sprites_(std::move(sprites)), sounds_(std::move(sounds)) {}
    void instantiate(World& world) override { scene::buildScene(desc_, sprites_, sounds_, world); }

private:
    scene::SceneDesc desc_;
    std::vector<Sprite> sprites_;
    std::vector<Sound> sounds_;
};

bool plainSceneName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

struct SceneLoader::Cache {
    struct Wav {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        double lengthSeconds = 0.0;
    };
    std::unordered_map<std::string, Wav> wavs;  // by full path
    std::size_t reads = 0;
};

SceneLoader::SceneLoader(std::filesystem::path contentDirectory, const BehaviourRegistry& registry, AssetTable& assets)
    : content_(std::move(contentDirectory)), registry_(registry), assets_(assets), cache_(std::make_unique<Cache>()) {}

SceneLoader::~SceneLoader() = default;

std::size_t SceneLoader::soundFilesRead() const { return cache_->reads; }

double SceneLoader::soundLength(const std::filesystem::path& file) {
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(file, ec);
    if (ec) throw WavError("sound file " + file.string() + ": cannot be read (" + ec.message() + ")");
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw WavError("sound file " + file.string() + ": cannot be read (" + ec.message() + ")");
    std::string key = file.string();
    if (auto it = cache_->wavs.find(key);
        it != cache_->wavs.end() && it->second.modified == modified && it->second.size == size)
        return it->second.lengthSeconds;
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
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        failure = Failure::NotFound;
        error = "scene \"" + std::string(name) + "\" not found (no file " + file.string() + ")";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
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
        env.registry = &registry_;
        env.soundLength = [this](const std::filesystem::path& file) { return soundLength(file); };
        scene::SceneDesc desc = scene::parseScene(text, label, env);
        // Only a scene that passed every check reaches the asset table.
        std::vector<Sprite> sprites;
        sprites.reserve(desc.sprites.size());
        for (const scene::SpriteFile& s : desc.sprites) sprites.push_back(assets_.addSprite(s.name, s.path));
        std::vector<Sound> sounds;
        sounds.reserve(desc.sounds.size());
        for (const scene::SoundFile& s : desc.sounds)
            sounds.push_back(assets_.addSound(s.name, s.path, s.lengthSeconds));
        return std::make_unique<FileScene>(std::move(desc), std::move(sprites), std::move(sounds));
    } catch (const scene::SceneError& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = label + ": " + e.what();
    }
    return nullptr;
}

}  // namespace engine
