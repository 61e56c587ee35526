/*
 * Binds the make-up's row table to the shared tool drag and describes the class, built once on
 * first use.
 */
#include "makeup/dragmakeup.h"

#include "makeup/paint_table.h"

namespace game::makeup {

Dragmakeup::Dragmakeup() : ToolDrag(kTools) {}

const engine::BehaviourClass& Dragmakeup::describe() {
    static const engine::BehaviourClass cls = [] {
        engine::ClassBuilder<Dragmakeup> builder("Dragmakeup");
        return describeDragFields(builder).build();
    }();
    return cls;
}

}  // namespace game::makeup
