#pragma once

// Textures of sprites, for SDL_Renderer. An SVG is rasterised (SDL2_image's
// IMG_LoadSizedSVG_RW) at the size it is drawn, so it is sharp at any size and
// copied to the screen unscaled (the fast path of the software renderer).
// While the size an object draws a sprite at keeps changing (a scale tween, a
// resize being dragged) it is drawn from a texture of its size bucket, the
// drawn size rounded up to a step of a quarter octave, scaled down a little,
// so that a tween does not rasterise every frame; once the object has asked
// for one size kSettleFrames frames running, that exact size is rasterised. Textures are
// cached by (sprite, size) and dropped when unused for kKeepFrames frames, so
// after a resize the new sizes are rasterised and the old ones go. A PNG is
// loaded once at its own size and scaled.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/assets.h"

namespace frontend {

class NoticeBoard;

// A texture of `surface` in ARGB8888 (the surface is not freed).
SDL_Texture* textureFrom(SDL_Renderer* renderer, SDL_Surface* surface);

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, NoticeBoard& notices);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // A texture for drawing `sprite` at width x height pixels for `user` (the
    // object drawing it); nullptr when the sprite cannot be read (said once in
    // the log).
    SDL_Texture* texture(engine::Sprite sprite, float width, float height, const void* user = nullptr);
    // Ends a frame: textures unused for kKeepFrames frames are freed.
    void endFrame();

    // The bucket a drawn size is rasterised at: the smallest of 16 * 2^(k/4)
    // (rounded up) that holds it, at most kMaxPixels.
    static int bucket(float pixels);
    static constexpr int kMaxPixels = 4096;
    static constexpr std::uint64_t kKeepFrames = 600;
    static constexpr std::uint64_t kSettleFrames = 8;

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
        float width = 0.0f;   // the SVG's own size (its width and height, or
        float height = 0.0f;  // its viewBox); 0 when it does not say
        std::string bytes;
    };
    // What one object last asked for.
    struct User {
        Key asked{nullptr, 0, 0};
        std::uint64_t since = 0;  // the frame since which it asks for that
        std::uint64_t last = 0;   // the last frame it asked
    };
    SDL_Texture* find(const Key& key);
    Source& source(engine::Sprite sprite);
    SDL_Texture* make(engine::Sprite sprite, Source& src, int width, int height);

    SDL_Renderer* renderer_;
    NoticeBoard& notices_;
    std::unordered_map<Key, Entry, KeyHash> textures_;
    std::unordered_map<engine::Sprite, Source> sources_;
    std::unordered_map<const void*, User> users_;
    std::uint64_t frame_ = 1;
    std::uint64_t rasterisations_ = 0;
};

}  // namespace frontend
