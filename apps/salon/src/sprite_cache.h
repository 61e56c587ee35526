#pragma once

// Textures of sprites, for SDL_Renderer. An SVG is rasterised (SDL2_image's
// IMG_LoadSizedSVG_RW) at the size it is drawn, rounded up to a size bucket so
// that a tween does not rasterise it every frame; textures are cached by
// (sprite, bucket) and dropped when unused for a while, so after a resize the
// new sizes are rasterised and the old ones go. A PNG is loaded once at its
// own size and scaled.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/assets.h"

namespace frontend {

class NoticeBoard;

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, NoticeBoard& notices);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // A texture for drawing `sprite` at width x height pixels; nullptr when the
    // sprite cannot be read (said once in the log).
    SDL_Texture* texture(engine::Sprite sprite, float width, float height);
    // Ends a frame: textures unused for kKeepFrames frames are freed.
    void endFrame();

    // The bucket a drawn size is rasterised at: the smallest of 16 * 2^(k/4)
    // (rounded up) that holds it, at most kMaxPixels.
    static int bucket(float pixels);
    static constexpr int kMaxPixels = 4096;
    static constexpr std::uint64_t kKeepFrames = 600;

    std::uint64_t rasterisations() const { return rasterisations_; }
    std::size_t textureCount() const { return textures_.size(); }

private:
    struct Key {
        engine::Sprite sprite;
        int width;
        int height;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>{}(k.sprite) ^ (static_cast<std::size_t>(k.width) * 73856093u) ^
                   (static_cast<std::size_t>(k.height) * 19349663u);
        }
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    struct Source {
        bool read = false;
        bool failed = false;
        bool svg = false;
        std::string bytes;
    };
    Source& source(engine::Sprite sprite);
    SDL_Texture* make(engine::Sprite sprite, Source& src, int width, int height);

    SDL_Renderer* renderer_;
    NoticeBoard& notices_;
    std::unordered_map<Key, Entry, KeyHash> textures_;
    std::unordered_map<engine::Sprite, Source> sources_;
    std::uint64_t frame_ = 0;
    std::uint64_t rasterisations_ = 0;
};

}  // namespace frontend
