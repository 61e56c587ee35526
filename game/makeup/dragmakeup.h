#pragma once

// The drag behaviour of the five make-up tools: the shared tool drag
// (ToolDrag) run by the make-up's rows (paint_table.h), found by the name of
// the tool's object. While held, the tool is lifted (drawn a little larger)
// and follows the pointer; every frame over a side's paint area with that
// side's flag set, the side's overlay becomes 0.1 more opaque. A finished
// tool flies off to its rest position, no longer reacts to the pointer and
// raises FinishedEvent (the scene hands on).

#include "engine/registry.h"
#include "game/tool_drag.h"

namespace game::makeup {

class Dragmakeup final : public ToolDrag {
public:
    Dragmakeup();
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }
};

}  // namespace game::makeup
