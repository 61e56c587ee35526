#pragma once

// What is drawn over the game (the test adverts, the grown-up gate): filled
// rectangles in screen pixels, laid out without SDL, and the little geometry
// their layouts and hit tests share.

#include <string>

#include "engine/math.h"

namespace frontend {

// A filled rectangle in screen pixels with an optional centred label.
struct OverlayShape {
    engine::Rect rect;
    engine::Color fill{};
    std::string label;
    float labelPixels = 0.0f;  // font size of the label in pixels
    engine::Color labelColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// Whether `p` lies in `r` (its left and top edges in, its right and bottom out).
inline bool inside(const engine::Rect& r, engine::Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// `r` with `by` pixels taken off every side.
inline engine::Rect shrink(const engine::Rect& r, float by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

}  // namespace frontend
