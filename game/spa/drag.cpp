/*
 * Builds the spa drag's class description once, taking its fields from the shared
 * describeDragFields.
 */
#include "spa/drag.h"

namespace game::spa {

const engine::BehaviourClass& Drag::describe() {
    static const engine::BehaviourClass cls = [] {
        engine::ClassBuilder<Drag> builder("Drag");
        describeDragFields(builder);
        return builder.build();
    }();
    return cls;
}

}  // namespace game::spa
