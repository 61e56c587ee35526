#include "sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "notices.h"

namespace frontend {

namespace {

bool isSvg(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, NoticeBoard& notices) : renderer_(renderer), notices_(notices) {}

SpriteCache::~SpriteCache() {
    for (auto& [key, entry] : textures_)
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
}

int SpriteCache::bucket(float pixels) {
    if (!(pixels > 16.0f)) return 16;
    if (pixels >= static_cast<float>(kMaxPixels)) return kMaxPixels;
    // 16 * 2^(k/4) for the smallest k that holds the size.
    const double k = std::ceil(4.0 * std::log2(static_cast<double>(pixels) / 16.0) - 1e-9);
    int b = static_cast<int>(std::ceil(16.0 * std::exp2(k / 4.0) - 1e-6));
    if (static_cast<float>(b) < pixels) b = static_cast<int>(std::ceil(pixels));
    return std::min(b, kMaxPixels);
}

SpriteCache::Source& SpriteCache::source(engine::Sprite sprite) {
    Source& src = sources_[sprite];
    if (src.read) return src;
    src.read = true;
    src.svg = isSvg(sprite->path);
    std::ifstream in(sprite->path, std::ios::binary);
    if (!in) {
        src.failed = true;
        notices_.once("sprite:" + sprite->name, "cannot read the sprite " + sprite->path.string() + ": it is not drawn");
        return src;
    }
    src.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return src;
}

SDL_Texture* SpriteCache::make(engine::Sprite sprite, Source& src, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
    SDL_Surface* surface = nullptr;
    if (rw != nullptr) {
        surface = src.svg ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0);
        SDL_RWclose(rw);
    }
    if (surface == nullptr) {
        src.failed = true;
        notices_.once("sprite:" + sprite->name,
                      "cannot draw the sprite " + sprite->path.string() + ": " + std::string(IMG_GetError()));
        return nullptr;
    }
    ++rasterisations_;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        notices_.once("texture:" + sprite->name,
                      "cannot make a texture of " + sprite->path.string() + ": " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* SpriteCache::texture(engine::Sprite sprite, float width, float height) {
    if (sprite == nullptr) return nullptr;
    Source& src = source(sprite);
    if (src.failed) return nullptr;
    Key key{sprite, 0, 0};
    if (src.svg) {
        key.width = bucket(width);
        key.height = bucket(height);
    }
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        SDL_Texture* t = make(sprite, src, key.width, key.height);
        if (t == nullptr) return nullptr;
        it = textures_.emplace(key, Entry{t, frame_}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

void SpriteCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace frontend
