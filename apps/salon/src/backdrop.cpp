#include "backdrop.h"

#include <algorithm>
#include <cstdint>

namespace frontend {

namespace {

using frontend::sameBits;  // (the float one, beside these)
bool sameBits(engine::Vec2 a, engine::Vec2 b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }
bool sameColor(const engine::Color& a, const engine::Color& b) {
    return sameBits(a.r, b.r) && sameBits(a.g, b.g) && sameBits(a.b, b.b) && sameBits(a.a, b.a);
}
bool sameStart(const FrameStart& a, const FrameStart& b) {
    return a.width == b.width && a.height == b.height && sameRect(a.view, b.view) && a.background.r == b.background.r &&
           a.background.g == b.background.g && a.background.b == b.background.b;
}

// The screen's own pixel format, so that blending into the target gives
// the screen's pixels.
Uint32 screenFormat(SDL_Renderer* renderer) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    return surface != nullptr ? surface->format->format : Uint32{SDL_PIXELFORMAT_ARGB8888};
}

}  // namespace

void drawFrameStart(SDL_Renderer* renderer, const FrameStart& start) {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);  // the letterbox bars
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, start.background.r, start.background.g, start.background.b, 255);
    SDL_RenderFillRect(renderer, &start.view);
    SDL_RenderSetClipRect(renderer, &start.view);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

bool sameLayer(const Layer& a, const Layer& b) {
    const DrawItem &x = a.item, &y = b.item;
    return x.kind == y.kind && x.sprite == y.sprite && x.text == y.text && a.textHash == b.textHash &&
           sameBits(x.fontPixels, y.fontPixels) && sameColor(x.color, y.color) &&
           sameBits(x.quad.origin, y.quad.origin) && sameBits(x.quad.ex, y.quad.ex) && sameBits(x.quad.ey, y.quad.ey) &&
           sameBits(x.fullWidth, y.fullWidth) && sameBits(x.fullHeight, y.fullHeight) && sameBits(x.fill, y.fill) &&
           x.drawer == y.drawer && sameOp(a.op, b.op);
}

std::uint64_t textHash(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ text.size();
}

Backdrop::Backdrop(SDL_Renderer* renderer) : renderer_(renderer) {}

Backdrop::~Backdrop() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

void Backdrop::setEnabled(bool on) {
    enabled_ = on;
    if (!on) clear();
}

void Backdrop::reserve(std::size_t layers) {
    if (held_.size() >= layers) return;
    held_.resize(layers);
    previous_.reserve(layers);
    kept_.reserve(layers);
}

void Backdrop::clear() {
    kept_.clear();
    previous_.clear();
}

std::size_t Backdrop::bytes() const {
    return texture_ != nullptr ? static_cast<std::size_t>(textureWidth_) * static_cast<std::size_t>(textureHeight_) * 4
                               : 0;
}

bool Backdrop::holds(const FrameStart& start, std::span<const Layer> layers) const {
    if (kept_.empty() || !sameStart(start, keptStart_) || kept_.size() > layers.size()) return false;
    for (std::size_t i = 0; i < kept_.size(); ++i)
        if (!sameLayer(kept_[i], layers[i])) return false;
    return true;
}

std::size_t Backdrop::settledRun(std::span<const Layer> layers) {
    // How long each layer has been the same at its place in the list.
    reserve(layers.size());
    std::size_t run = layers.size();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const bool same = i < previous_.size() && sameLayer(layers[i], previous_[i]);
        held_[i] = same ? std::min(held_[i] + 1, kHoldFrames) : 0;
        if (run == layers.size() && (held_[i] < kHoldFrames || !layers[i].op.settled)) run = i;
    }
    previous_.assign(layers.begin(), layers.end());
    return run;
}

bool Backdrop::keep(const FrameStart& start, std::span<const Layer> layers, std::size_t count) {
    kept_.clear();
    if (texture_ != nullptr && (textureWidth_ != start.width || textureHeight_ != start.height)) {
        SDL_DestroyTexture(texture_);  // the output was resized
        texture_ = nullptr;
    }
    if (texture_ == nullptr) {
        format_ = screenFormat(renderer_);
        texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, start.width, start.height);
        if (texture_ == nullptr) return false;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = start.width;
        textureHeight_ = start.height;
    }
    // The screen as the ops have drawn it, read into the texture: every
    // picture is only ever drawn onto the screen (the software renderer
    // remakes a picture's blitter, with an allocation, when it is drawn
    // onto another surface than the last).
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, format_, pixels, pitch) == 0;
    SDL_UnlockTexture(texture_);
    if (!read) return false;
    kept_.assign(layers.begin(), layers.begin() + static_cast<std::ptrdiff_t>(count));
    keptStart_ = start;
    ++rebuilds_;
    return true;
}

void Backdrop::draw(const FrameStart& start, std::span<const Layer> layers) {
    SDL_SetRenderTarget(renderer_, nullptr);
    std::size_t from = 0;
    if (enabled_) {
        const std::size_t run = settledRun(layers);
        if (!holds(start, layers)) kept_.clear();
        if (!kept_.empty()) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_RenderSetClipRect(renderer_, &start.view);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            from = kept_.size();
        } else {
            drawFrameStart(renderer_, start);
        }
        if (run > kept_.size() && worth(start, layers.first(run))) {
            // More of the bottom has held: drawn on, then kept.
            for (std::size_t i = from; i < run; ++i) runOp(renderer_, layers[i].op);
            from = run;
            if (!keep(start, layers, run)) kept_.clear();
        }
    } else {
        drawFrameStart(renderer_, start);
    }
    for (std::size_t i = from; i < layers.size(); ++i) runOp(renderer_, layers[i].op);
}

bool Backdrop::worth(const FrameStart& start, std::span<const Layer> layers) {
    float area = 0.0f;
    for (const Layer& layer : layers) area += layer.op.area();
    return area >= kWorthScreens * static_cast<float>(start.width) * static_cast<float>(start.height);
}

}  // namespace frontend
