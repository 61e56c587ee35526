#pragma once

#include "engine/behaviour.h"
#include "engine/registry.h"
#include "game/drag_pattern.h"

namespace game::makeup {

struct ToolRow;

// The drag behaviour of the five make-up tools; it knows its tool by the
// name of its object (the table in makeup/paint_table.h). While held, the
// tool follows the pointer (DragPattern); every frame over a side's paint
// area with that side's flag set, the side's overlay becomes 0.1 more opaque.
// A finished tool flies off to its rest position and no longer reacts to the
// pointer. A held tool is lifted (drawn a little larger) until it is let go.
class Dragmakeup final : public DragPattern {
public:
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }

    static constexpr float kLift = 1.12f;

protected:
    void pressed() override;
    void dragged() override;
    void released() override;

private:
    void paint(const ToolRow& row);
    void finish(const ToolRow& row);
};

}  // namespace game::makeup
