#pragma once

// The spa's tool drag, on each tool: the water bottle, the shampoo, the
// hand, the shower, the conditioner, the dryer and the colour brush. The tool
// follows the pointer (DragPattern: back to where it was picked up on
// release); what it does besides is its row of the tool table
// (tool_table.h), found by the tool object's name: press effects (its glow
// hidden, its in-use picture, particles and sound), a step on every drag
// frame (a target zone, position limits, painting) and release effects.
//
//   - The shampoo on its first drag frame inside its zone is placed on the
//     head, loses this behaviour (so it gets no release) and calls move1.
//   - The conditioner calls condi_move on every drag frame inside its zone.
//   - The brush, while a colour is armed (GameManager::colralpha1), adds
//     0.005 a drag frame to the alpha of "hair1"; at 1 the colour is painted
//     in: "colochk", the brush is disarmed, loses this behaviour and leaves,
//     and the success sparkle plays.

#include "engine/registry.h"
#include "game/drag_pattern.h"
#include "spa/tool_table.h"

namespace game::spa {

class Drag final : public DragPattern {
public:
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }

    // The brush's step on "hair1" per drag frame (not scaled by frame time).
    static constexpr float kPaintStep = 0.005f;

protected:
    void pressed() override;
    void dragged() override;
    void released() override;

private:
    void applyAll(std::span<const ToolEffect> effects);
    void placeShampoo();
    void paint();
};

}  // namespace game::spa
