#include "game/drag_pattern.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/world.h"
#include "game/game_manager.h"

namespace game {

NotificationList::Id NotificationList::subscribe(std::function<void()> callback) {
    const Id id = next_++;
    callbacks_.emplace_back(id, std::move(callback));
    return id;
}

void NotificationList::unsubscribe(Id id) {
    std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
}

void NotificationList::raise() {
    if (callbacks_.empty()) return;
    // A copy, so a callback may change the list while it is raised.
    const auto snapshot = callbacks_;
    for (const auto& [id, callback] : snapshot)
        if (std::any_of(callbacks_.begin(), callbacks_.end(), [id = id](const auto& e) { return e.first == id; }))
            callback();
}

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
