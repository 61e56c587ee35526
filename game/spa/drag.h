#pragma once

// The spa's tool drag, on each tool: the water bottle, the shampoo, the
// hand, the shower, the conditioner, the dryer and the colour brush. The
// shared tool drag (ToolDrag) run by the spa's rows (tool_table.cpp):
//
//   - The shampoo on its first drag frame inside its zone is placed on the
//     head, loses this behaviour (so it gets no release) and raises
//     InZoneEvent (the scene pours it: move1).
//   - The conditioner raises InZoneEvent on every drag frame inside its zone
//     (the scene: condi_move).
//   - The brush, while a colour is armed (GameManager::colralpha1), adds
//     0.005 a drag frame to the alpha of "hair1"; at 1 the colour is painted
//     in: "colochk", the brush is disarmed, loses this behaviour and leaves,
//     and the success sparkle plays.

#include "engine/registry.h"
#include "game/tool_drag.h"
#include "spa/tool_table.h"

namespace game::spa {

class Drag final : public ToolDrag {
public:
    Drag() : ToolDrag(toolTable()) {}
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }

    // The brush's step on "hair1" per drag frame (not scaled by frame time).
    static constexpr float kPaintStep = kBrushPaintStep;
};

}  // namespace game::spa
