#pragma once

// The software renderer's backdrop: from one frame to the next almost
// nothing behind the moving pictures changes, yet blending the large
// pictures that are not opaque (a face, the hair, a colour grid) is most of
// a frame. The backdrop keeps, in one texture the size of the output, the
// screen as it was once the frame's start (the letterbox bars, the
// background) and the longest run of layers from the bottom of the list
// that have not changed for kHoldFrames frames were drawn. A frame then
// copies it (a plain copy, no blending) and draws only the layers above it.
//
// A layer is kept only when its op has settled (its picture is there and
// keeps its size) and it is the same in every field that decides its
// pixels: the draw item (picture, text and its string, font size, tint,
// quad, full size, fill, drawer) and what the caches resolved for it (the
// texture, a baked tint, a turned copy). The kept pixels are read from the
// screen itself, in its own pixel format, so the copy is exactly what
// drawing those layers gives. When anything kept changes, the layers below
// the change are kept again at once and the rest once they have held.
//
// Every layer is still resolved every frame (the caches see their
// pictures, turned copies and texts used, so nothing kept is dropped).

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draw_list.h"
#include "draw_op.h"

namespace frontend {

// What every frame is drawn on: black bars around the view, the view filled
// with the background, drawing clipped to the view.
struct FrameStart {
    int width = 0;  // the output, in pixels
    int height = 0;
    SDL_Rect view{};
    SDL_Color background{0, 0, 0, 255};
};
void drawFrameStart(SDL_Renderer* renderer, const FrameStart& start);

// One item of a frame as drawn: the item, a hash of its text, its op.
struct Layer {
    DrawItem item;
    std::uint64_t textHash = 0;
    DrawOp op;
};
bool sameLayer(const Layer& a, const Layer& b);
std::uint64_t textHash(const std::string& text);

class Backdrop {
public:
    explicit Backdrop(SDL_Renderer* renderer);
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // Draws the world pass of a frame onto the screen (the renderer's
    // default target): the frame start and `layers` (bottom first), clipped
    // to the view, the backdrop's copy standing for the layers it holds.
    // Nothing is allocated once its lists have grown to the frame's size.
    void draw(const FrameStart& start, std::span<const Layer> layers);
    // Room for this many layers (the most a frame's list may hold).
    void reserve(std::size_t layers);
    // Forgets what it holds (the next frame starts from the frame start).
    void clear();

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // Frames an op must be unchanged before it goes into the backdrop: past
    // the 8 frames a drawn size takes to settle, so a picture in a tween is
    // never kept, and a layer that changes now and then is redrawn into the
    // backdrop at most twice per change (once cut below it, once with it).
    static constexpr std::uint32_t kHoldFrames = 10;
    // The backdrop is used when the ops it holds cover at least this many
    // screens of pixels: below that, drawing them costs no more than the copy.
    static constexpr float kWorthScreens = 1.5f;

    std::size_t kept() const { return kept_.size(); }
    std::uint64_t rebuilds() const { return rebuilds_; }
    // The kept texture's pixels (4 bytes a pixel), 0 when there is none.
    std::size_t bytes() const;

private:
    bool holds(const FrameStart& start, std::span<const Layer> layers) const;
    std::size_t settledRun(std::span<const Layer> layers);
    static bool worth(const FrameStart& start, std::span<const Layer> layers);
    // Keeps the screen as it is, the first `count` layers drawn.
    bool keep(const FrameStart& start, std::span<const Layer> layers, std::size_t count);

    SDL_Renderer* renderer_;
    bool enabled_ = true;
    SDL_Texture* texture_ = nullptr;  // in the screen's pixel format
    Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    FrameStart keptStart_{};
    std::vector<Layer> kept_;          // the layers the texture shows
    std::vector<Layer> previous_;      // last frame's layers
    std::vector<std::uint32_t> held_;  // frames each of them has been unchanged
    std::uint64_t rebuilds_ = 0;
};

}  // namespace frontend
