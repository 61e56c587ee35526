#pragma once

// One drawing call of a frame, worked out before anything is drawn: which
// renderer call, with which texture, rectangles, corners and tint. Two
// equal ops draw the same pixels onto the same pixels, so a frame can tell
// which of its calls are the same as in the frames before (backdrop.h).

#include <SDL.h>

#include <cstdint>

#include "engine/bit_cast.h"

namespace frontend {

// Floats compared by their bits: any change of a position is a change.
inline bool sameBits(float a, float b) {
    return engine::bitCast<std::uint32_t>(a) == engine::bitCast<std::uint32_t>(b);
}
inline bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

struct DrawOp {
    enum class Kind : std::uint8_t {
        None,          // nothing drawn (no texture, too small)
        Copy,          // SDL_RenderCopyF(texture, source, dst), tinted by mod
        CopyAt,        // SDL_RenderCopy(texture, whole, to): a turned copy, tinted by mod
        CopyTurned,    // SDL_RenderCopyExF(texture, source, dst, angle, flip), tinted by mod
        Triangles,     // SDL_RenderGeometry(texture, corners): a texture untinted, the tint in the corners
        Fill,          // SDL_RenderFillRectF(dst) in mod, blended
        FillTriangles  // SDL_RenderGeometry(no texture, corners), blended
    };
    Kind kind = Kind::None;
    // Whether what it draws has settled (its picture is there and keeps
    // its size): only settled ops are kept in a backdrop.
    bool settled = true;
    SDL_Texture* texture = nullptr;
    SDL_Color mod{255, 255, 255, 255};
    SDL_Rect source{};
    SDL_FRect dst{};
    SDL_Rect to{};
    double angle = 0.0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Vertex corners[4]{};
    // Roughly how many pixels it covers (what drawing it costs).
    float area() const;
};

bool sameOp(const DrawOp& a, const DrawOp& b);

// Draws the op with the renderer's current target and clip.
void runOp(SDL_Renderer* renderer, const DrawOp& op);

}  // namespace frontend
