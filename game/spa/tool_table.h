#pragma once

// What each spa tool does when it is pressed, on every drag frame and when it
// is released: one row a tool, found by the tool object's name. Drag (drag.h)
// runs the rows; the rows are data only.

#include <span>

#include "game/tool_drag.h"

namespace game::spa {

// The brush's step on "hair1" per drag frame (not scaled by frame time).
inline constexpr float kBrushPaintStep = 0.005f;

// The rows, in the order names are tested.
std::span<const ToolRow> toolTable();

}  // namespace game::spa
