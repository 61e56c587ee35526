#pragma once

// What each spa tool does when it is pressed, on every drag frame and when it
// is released: one row a tool, found by the tool object's name. Drag (drag.h)
// runs the rows; the rows are data only.

#include <span>
#include <string_view>

#include "engine/math.h"

namespace game::spa {

// One effect on a named object (found by name each time).
struct ToolEffect {
    enum class Kind : unsigned char {
        ShowGlow,       // a glow object: its sprite and its glow pulse, both on
        HideGlow,       // both off
        Show,           // the object's sprite renderer on
        Hide,           // off
        PlaySound,      // the object's audio source
        StopSound,      //
        PlayParticles,  // the object's particle effect
        StopParticles,  //
        PulseScale,     // scale to (1.2, 1.2, 1) over 1 s, linear, ping-pong
    };
    Kind kind;
    std::string_view target;
};

// An open rectangle in world coordinates (strict bounds on both axes).
struct Zone {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    bool contains(engine::Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
};

// Limits on the tool's local position: a local x below `xBelow` becomes
// `xTo`; then a local y of `yFrom` or more becomes `yTo`. Each limit that
// applies also sets the local z to 0.
struct Limits {
    float xBelow = 0.0f;
    float xTo = 0.0f;
    float yFrom = 0.0f;
    float yTo = 0.0f;
};

// What a drag frame does once the tool is at the pointer.
enum class DragStep : unsigned char {
    None,
    PlaceShampoo,  // inside `zone`: the shampoo is placed (once; the drag is removed)
    Condition,     // inside `zone`: condi_move on the spa scene, then the `inZone` effects
    Limit,         // `limits` on the local position
    Paint,         // inside `zone`: the brush paints "hair1" while a colour is armed
};

struct ToolRow {
    std::string_view tool{};                 // the name of the object carrying the drag
    std::span<const ToolEffect> press{};     // at press, in order
    std::span<const ToolEffect> dragging{};  // on every drag frame, before the step
    DragStep step = DragStep::None;
    Zone zone{};
    std::span<const ToolEffect> inZone{};  // after the step's action, on a frame inside the zone
    Limits limits{};
    std::span<const ToolEffect> release{};  // at release, in order
};

// The rows, in the order names are tested.
std::span<const ToolRow> toolTable();
// The row of the tool of that name; nullptr for a tool with no row (it only
// follows the pointer and returns on release).
const ToolRow* findTool(std::string_view name);

}  // namespace game::spa
