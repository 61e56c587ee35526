#include "turn_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {

namespace {
constexpr double kRadians = 3.14159265358979323846 / 180.0;
constexpr int kMargin = 2;  // pixels around the turned picture, for the turning code's rounding
// A new w x h texture, transparent, into which `draw` copies `texture`'s
// pixels as they are (no blending, no tint); the renderer's state and the
// texture's are put back.
template <class Draw>
SDL_Texture* drawnCopy(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h, Draw&& draw) {
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (target == nullptr) return nullptr;
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    Uint8 dr = 0, dg = 0, db = 0, da = 0, tr = 255, tg = 255, tb = 255, ta = 255;
    SDL_BlendMode drawMode = SDL_BLENDMODE_NONE, textureMode = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawColor(renderer, &dr, &dg, &db, &da);
    SDL_GetRenderDrawBlendMode(renderer, &drawMode);
    SDL_GetTextureColorMod(texture, &tr, &tg, &tb);
    SDL_GetTextureAlphaMod(texture, &ta);
    SDL_GetTextureBlendMode(texture, &textureMode);

    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const int ok = draw();
    SDL_SetRenderTarget(renderer, before);

    SDL_SetTextureBlendMode(texture, textureMode);
    SDL_SetTextureColorMod(texture, tr, tg, tb);
    SDL_SetTextureAlphaMod(texture, ta);
    SDL_SetRenderDrawBlendMode(renderer, drawMode);
    SDL_SetRenderDrawColor(renderer, dr, dg, db, da);
    if (ok != 0) {
        SDL_DestroyTexture(target);
        return nullptr;
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    return target;
}

}  // namespace

bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return false;
    return (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0;
}

SDL_Texture* copyTexture(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height) {
    return drawnCopy(renderer, texture, width, height,
                     [&] { return SDL_RenderCopy(renderer, texture, nullptr, nullptr); });
}

SDL_Texture* tintedCopy(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, SDL_Color tint) {
    return drawnCopy(renderer, texture, width, height, [&] {
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        return SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    });
}

std::size_t TurnCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>{}(k.what.id);
    for (int v : {k.what.width, k.what.height, k.source.x, k.source.y, k.source.w, k.source.h, k.width, k.height,
                  k.bucket, k.flip})
        h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(v));
    return h;
}

TurnCache::TurnCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    usable_ = drawsInSoftware(renderer_) && SDL_GetRendererInfo(renderer_, &info) == 0 &&
              (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    enabled_ = usable_;
}

TurnCache::~TurnCache() {
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.texture);
}

double TurnCache::stepDegrees(int width, int height) {
    // A corner r pixels from the centre moves r * step / 2 at most.
    const double r = 0.5 * std::hypot(static_cast<double>(width), static_cast<double>(height));
    if (r <= 0.0) return kMaxStep;
    return std::clamp(2.0 / r / kRadians, kMinStep, kMaxStep);
}

bool TurnCache::place(SDL_Texture* texture, Source what, const SDL_Rect& source, const SDL_FRect& dst, double angle,
                      SDL_RendererFlip flip, SDL_Texture*& drawn, SDL_Rect& to) {
    if (!enabled_) return false;
    // The renderer draws the rectangle at whole pixels, cut towards zero.
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    if (w < 1 || h < 1) return false;
    const double step = stepDegrees(w, h);
    const double turns = angle / step;
    Key key{what, source, w, h, static_cast<int>(std::lround(turns)), static_cast<int>(flip)};
    Copy* copy = nullptr;
    if (auto it = copies_.find(key); it != copies_.end()) {
        copy = &it->second;
    } else {
        // Within a quarter step of the next bucket, which has a copy: that
        // one is drawn (a corner within a pixel and a half), so that a
        // motion whose end falls now just short of a bucket's edge and now
        // just past it does not make a copy for the end it touches now and
        // then, to drop it unused and make it again.
        Key next = key;
        next.bucket += turns > static_cast<double>(key.bucket) ? 1 : -1;
        const auto near =
            std::fabs(turns - static_cast<double>(key.bucket)) > 0.25 ? copies_.find(next) : copies_.end();
        copy = near != copies_.end() ? &near->second : make(texture, key, dst, key.bucket * step);
    }
    if (copy == nullptr) return false;
    copy->lastUsed = frame_;
    drawn = copy->texture;
    to = {static_cast<int>(dst.x) - copy->x, static_cast<int>(dst.y) - copy->y, copy->width, copy->height};
    return true;
}

TurnCache::Copy* TurnCache::make(SDL_Texture* texture, const Key& key, const SDL_FRect& dst, double angle) {
    const double c = std::fabs(std::cos(angle * kRadians)), s = std::fabs(std::sin(angle * kRadians));
    const int w = static_cast<int>(std::ceil(key.width * c + key.height * s - 1e-9)) + 2 * kMargin;
    const int h = static_cast<int>(std::ceil(key.width * s + key.height * c - 1e-9)) + 2 * kMargin;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (bytes_ + bytes > kBudgetBytes) return nullptr;
    // Turned as the renderer turns it; tint and blending apply when the copy
    // is drawn, as they would to the turned picture.
    const int x = (w - key.width) / 2, y = (h - key.height) / 2;
    SDL_Texture* target = drawnCopy(renderer_, texture, w, h, [&] {
        const SDL_FRect at{static_cast<float>(x), static_cast<float>(y), dst.w, dst.h};
        return SDL_RenderCopyExF(renderer_, texture, &key.source, &at, angle, nullptr,
                                 static_cast<SDL_RendererFlip>(key.flip));
    });
    if (target == nullptr) return nullptr;
    ++made_;
    bytes_ += bytes;
    return &copies_.insert_or_assign(key, Copy{target, x, y, w, h, frame_}).first->second;
}

void TurnCache::drop(const Copy& copy) {
    bytes_ -= static_cast<std::size_t>(copy.width) * static_cast<std::size_t>(copy.height) * 4;
    SDL_DestroyTexture(copy.texture);
    ++dropped_;
}

void TurnCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            drop(it->second);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace frontend
