/*
 * Drags an object with the pointer and puts it back on release. onPointerDown() stores the start
 * position in GameManager and the offset to the pointer, and the later steps depend on both. Each
 * step also calls a hook for the derived class and raises its event.
 */
#include "game/drag_pattern.h"

#include "engine/object.h"
#include "engine/world.h"
#include "game/game_manager.h"

namespace game {

void removeSpaDrag(engine::GameObject& object) {
    // Removed behaviours are not found again, so this ends; nothing is copied.
    while (engine::Behaviour* b = object.findBehaviourNamed(kSpaDragType)) object.removeBehaviour(*b);
}

engine::Vec3 DragPattern::pointerWorldPoint() const {
    const engine::Vec2 pointer = world().input().pointerPosition();
    return world().camera().screenToWorldPoint(engine::Vec3{pointer.x, pointer.y, screenPoint.z});
}

void DragPattern::onPointerDown() {
    engine::Transform& transform = object().transform();
    GameManager::Instance().is_old_position = transform.position();
    // Keeps the grabbed spot under the pointer: with the object at x 2.0 and the pointer at 1.5
    // the offset is 0.5, so a pointer at 3.0 puts the object at 3.5.
    offset = transform.position() - pointerWorldPoint();
    world().input().setCursorVisible(true);
    ActionDownEvent.raise();
    pressed();
}

void DragPattern::onPointerDrag() {
    object().transform().setPosition(pointerWorldPoint() + offset);
    dragged();
    ActionMoveEvent.raise();
}

void DragPattern::onPointerUp() {
    object().transform().setPosition(GameManager::Instance().is_old_position);
    world().input().setCursorVisible(true);
    ActionUpEvent.raise();
    released();
}

}  // namespace game
