#pragma once

// The painting point of a tool, marked while the tool is held: a make-up
// brush, pencil, wand or lipstick and the spa's colour brush paint with the
// point the scene tests (the tool's own position, its tip), a finger's width
// from where the finger holds it. TipMark sits on a child of the tool at that
// point and shows the child's picture (a glow) for as long as the pointer
// holds the tool, and hides it otherwise.

#include "engine/behaviour.h"
#include "engine/registry.h"

namespace game {

class TipMark final : public engine::ScriptBehaviour<TipMark> {
public:
    static const engine::BehaviourClass& describe();
    void update() override;
};

}  // namespace game
