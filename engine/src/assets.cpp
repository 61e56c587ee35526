/*
 * Keeps sprites and sounds by name, each owned by the table and handed out as a pointer. The first
 * asset stored under a name stays: a later add returns it unchanged, and a later adopt leaves it
 * in place. The assets live on the heap, so the pointers stay good when the maps grow.
 */
#include "engine/assets.h"

namespace engine {

Sprite AssetTable::addSprite(std::string name, std::filesystem::path path) {
    auto it = sprites_.find(std::string_view(name));
    if (it != sprites_.end()) return it->second.get();
    // Copies the name, since the original is still to be moved into the map as the key.
    auto asset = std::make_unique<SpriteAsset>(SpriteAsset{name, std::move(path)});
    Sprite result = asset.get();
    sprites_.emplace(std::move(name), std::move(asset));
    return result;
}

Sound AssetTable::addSound(std::string name, std::filesystem::path path, double lengthSeconds) {
    auto it = sounds_.find(std::string_view(name));
    if (it != sounds_.end()) return it->second.get();
    auto asset = std::make_unique<SoundAsset>(SoundAsset{name, std::move(path), lengthSeconds});
    Sound result = asset.get();
    sounds_.emplace(std::move(name), std::move(asset));
    return result;
}

Sprite AssetTable::sprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second.get();
}

Sound AssetTable::sound(std::string_view name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second.get();
}

void AssetTable::adopt(std::unique_ptr<SpriteAsset>& asset) {
    // The caller's pointer is moved from only on insertion; an asset whose name is taken stays
    // with the caller.
    if (asset && !sprites_.contains(std::string_view(asset->name))) sprites_.emplace(asset->name, std::move(asset));
}

void AssetTable::adopt(std::unique_ptr<SoundAsset>& asset) {
    if (asset && !sounds_.contains(std::string_view(asset->name))) sounds_.emplace(asset->name, std::move(asset));
}

}  // namespace engine
