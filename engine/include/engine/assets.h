#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// A picture file under the content's sprites directory. Scripts pass sprites
// around as `Sprite` (a pointer to the interned asset, nullptr = none), so
// swapping a sprite never copies a string.
struct SpriteAsset {
    std::string name;            // file name without directory, e.g. "title.svg"
    std::filesystem::path path;  // full path, for the front end to rasterise
};
using Sprite = const SpriteAsset*;

// A sound file under the content's sounds directory. The length is read from
// the file, so an audio source knows when a clip has finished.
struct SoundAsset {
    std::string name;  // file name, e.g. "click.wav"
    std::filesystem::path path;
    double lengthSeconds = 0.0;
};
using Sound = const SoundAsset*;

// Interns sprites and sounds by name. Assets live as long as the table (the
// whole run), so `Sprite` and `Sound` never dangle.
class AssetTable {
public:
    Sprite addSprite(std::string name, std::filesystem::path path);
    Sound addSound(std::string name, std::filesystem::path path, double lengthSeconds);
    Sprite sprite(std::string_view name) const;  // nullptr when unknown
    Sound sound(std::string_view name) const;    // nullptr when unknown
    // Takes over an asset made elsewhere (a scene being prepared makes the
    // ones the table does not have yet, so that its components can point at
    // them before it is known to be good). A name the table already has
    // leaves `asset` where it is.
    void adopt(std::unique_ptr<SpriteAsset>& asset);
    void adopt(std::unique_ptr<SoundAsset>& asset);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<SpriteAsset>, Hash, std::equal_to<>> sprites_;
    std::unordered_map<std::string, std::unique_ptr<SoundAsset>, Hash, std::equal_to<>> sounds_;
};

}  // namespace engine
