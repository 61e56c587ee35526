#include "sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "notices.h"

namespace frontend {

namespace {

// The number in attribute `name="..."` of the <svg> tag, or 0.
float attribute(const std::string& tag, const std::string& name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string::npos) {
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1])) != 0;
        size_t p = at + name.size();
        at = p;
        if (!starts) continue;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])) != 0) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])) != 0) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        return std::strtof(tag.c_str() + p + 1, nullptr);
    }
    return 0.0f;
}

// The SVG's own width and height in pixels: its width and height attributes,
// else its viewBox.
void intrinsicSize(const std::string& svg, float& width, float& height) {
    width = height = 0.0f;
    const size_t open = svg.find("<svg");
    if (open == std::string::npos) return;
    const size_t close = svg.find('>', open);
    const std::string tag = svg.substr(open, close == std::string::npos ? std::string::npos : close - open);
    width = attribute(tag, "width");
    height = attribute(tag, "height");
    if (width > 0.0f && height > 0.0f) return;
    const size_t vb = tag.find("viewBox");
    if (vb == std::string::npos) return;
    const size_t q = tag.find_first_of("\"'", vb);
    if (q == std::string::npos) return;
    float v[4] = {0, 0, 0, 0};
    const char* c = tag.c_str() + q + 1;
    for (float& x : v) {
        char* end = nullptr;
        x = std::strtof(c, &end);
        if (end == c) return;
        c = end;
        while (*c == ',' || std::isspace(static_cast<unsigned char>(*c)) != 0) ++c;
    }
    width = v[2];
    height = v[3];
}

bool isSvg(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

}  // namespace

SDL_Texture* textureFrom(SDL_Renderer* renderer, SDL_Surface* surface) {
    // In the window's own channel order (ARGB on every desktop), so the
    // software renderer blends it with its fast blitter.
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, argb);
    SDL_FreeSurface(argb);
    return t;
}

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
        notices_.once("sprite:" + sprite->name,
                      "cannot read the sprite " + sprite->path.string() + ": it is not drawn");
        return src;
    }
    src.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (src.svg) intrinsicSize(src.bytes, src.width, src.height);
    return src;
}

SDL_Texture* SpriteCache::make(engine::Sprite sprite, Source& src, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
    SDL_Surface* surface = nullptr;
    if (rw != nullptr) {
        if (src.svg && src.width > 0.0f && src.height > 0.0f) {
            // Scale by the side that needs more, so the picture covers the
            // drawn rectangle even when drawn at another aspect.
            if (static_cast<float>(width) / src.width >= static_cast<float>(height) / src.height)
                height = 0;
            else
                width = 0;
        }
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
    SDL_Texture* texture = textureFrom(renderer_, surface);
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

SDL_Texture* SpriteCache::find(const Key& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return nullptr;
    it->second.lastUsed = frame_;
    return it->second.texture;
}

SDL_Texture* SpriteCache::texture(engine::Sprite sprite, float width, float height, const void* user) {
    if (sprite == nullptr) return nullptr;
    Source& src = source(sprite);
    if (src.failed) return nullptr;
    if (!src.svg) {
        const Key key{sprite, 0, 0};
        if (SDL_Texture* t = find(key)) return t;
        SDL_Texture* t = make(sprite, src, 0, 0);
        if (t != nullptr) textures_.emplace(key, Entry{t, frame_});
        return t;
    }
    const auto side = [](float px) { return std::clamp(static_cast<int>(std::lround(px)), 1, kMaxPixels); };
    const Key exact{sprite, side(width), side(height)};
    User& u = users_[user];
    const bool first = u.last == 0 || u.asked.sprite != sprite;
    if (!(u.asked == exact)) u.since = frame_;
    u.asked = exact;
    u.last = frame_;
    if (SDL_Texture* t = find(exact)) return t;
    // The object's first size, or one it has kept: rasterise that size.
    if (user == nullptr || first || frame_ - u.since >= kSettleFrames) {
        SDL_Texture* t = make(sprite, src, exact.width, exact.height);
        if (t == nullptr) return nullptr;
        textures_.emplace(exact, Entry{t, frame_});
        return t;
    }
    // Still changing: the size bucket's texture, scaled.
    const Key bucketed{sprite, bucket(width), bucket(height)};
    if (SDL_Texture* t = find(bucketed)) return t;
    SDL_Texture* t = make(sprite, src, bucketed.width, bucketed.height);
    if (t == nullptr) return nullptr;
    textures_.emplace(bucketed, Entry{t, frame_});
    return t;
}

void SpriteCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = users_.begin(); it != users_.end();) {
        if (frame_ - it->second.last > kKeepFrames)
            it = users_.erase(it);
        else
            ++it;
    }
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
