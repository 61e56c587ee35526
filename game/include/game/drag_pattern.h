#pragma once

// The drag pattern the spa tools, the make-up tools and the combs share.
//
// Press: the object's world position goes to GameManager::is_old_position
// (one field serves every drag, since one object is held at a time), and
// `offset` becomes that position minus the pointer's world point; the cursor
// is made visible; ActionDownEvent is raised; then pressed().
// Every frame while held (moving or not): the object goes to the pointer's
// world point plus `offset`; then dragged(); then ActionMoveEvent.
// Release: the object goes back to is_old_position; the cursor is made
// visible; ActionUpEvent is raised; then released().
//
// The pointer's world point is taken at depth `screenPoint.z` (0 unless a
// scene sets it), which suits the orthographic camera. A derived class adds
// its own effects in the three hooks and describes its fields (the five
// below, in this order) with describeDragFields.

#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/error.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/signal.h"

namespace game {

// No-argument callbacks, raised in the order they subscribed: the engine's
// one subscriber list. Raising an empty list does nothing; a callback may
// unsubscribe itself or others while the list is raised; raising allocates
// nothing.
using NotificationList = engine::Signal<>;

// Subscribes `method` of `listener` to `signal`: how a scene script listens
// to its tools and sensors. A signal raised while the listener is gone
// (removed, or its object destroyed) or its object inactive is a fault of the
// scene: it throws ContentError, which the raising callback reports.
template <class B>
void connect(NotificationList& signal, B& listener, void (B::*method)()) {
    signal.subscribe([ref = engine::refTo(listener), method] {
        B* b = ref.get();
        if (b == nullptr || b->removed()) throw engine::ContentError("the scene script this signal calls is gone");
        if (!b->object().activeInHierarchy())
            throw engine::ContentError(std::string(b->typeName()) + " on \"" + b->object().name() + "\" is not active");
        (b->*method)();
    });
}

class DragPattern : public engine::Behaviour {
public:
    // Fields, in declared order.
    engine::Vec3 screenPoint{};  // only z is used: the depth of the pointer's world point
    engine::Vec3 offset{};       // object position minus the pointer's world point, taken at press
    NotificationList ActionDownEvent;
    NotificationList ActionMoveEvent;
    NotificationList ActionUpEvent;

    bool wantsPointer() const override { return true; }
    void onPointerDown() final;
    void onPointerDrag() final;
    void onPointerUp() final;

    // The world point of the pointer at depth screenPoint.z.
    engine::Vec3 pointerWorldPoint() const;

protected:
    virtual void pressed() {}
    virtual void dragged() {}
    virtual void released() {}

    // Adds `screenPoint` to a class description, for the drags whose scene
    // may set the depth; the other fields hold run-time state only.
    template <class T>
    static engine::ClassBuilder<T>& describeDragFields(engine::ClassBuilder<T>& builder) {
        return builder.field("screenPoint", static_cast<engine::Vec3 T::*>(&DragPattern::screenPoint));
    }
};

// The registered name of the spa's tool drag. A finished make-up tool and a
// comb whose stroke is done give up a spa drag they carry too; they find it
// by this name, so they need not know the spa's classes.
inline constexpr std::string_view kSpaDragType = "Drag";

// Removes every spa tool drag from the object (none: nothing happens).
void removeSpaDrag(engine::GameObject& object);

}  // namespace game
