/*
 * Shows the tip's sprite only while the parent tool is the pressed object, tested on each update.
 * With no parent the sprite stays hidden, and with no sprite nothing is done.
 */
#include "game/tip_mark.h"

#include "engine/components.h"
#include "engine/object.h"
#include "engine/world.h"

namespace game {

const engine::BehaviourClass& TipMark::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<TipMark>("TipMark").build();
    return cls;
}

void TipMark::update() {
    engine::SpriteRenderer* picture = object().find<engine::SpriteRenderer>();
    if (picture == nullptr) return;
    const engine::GameObject* tool = object().parent();
    picture->enabled = tool != nullptr && world().pressedObject() == tool;
}

}  // namespace game
