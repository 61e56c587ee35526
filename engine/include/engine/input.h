#pragma once

#include "engine/math.h"

namespace engine {

// One pointer (in screen pixels, origin at the top-left, y down), the device
// back key as a held state and the cursor-visible flag. The platform sets the
// state before each frame; the world turns changes into pointer events.
//
// The back key reads as held on every frame it is down, except that a hold
// carried over a scene load does not count in the new scene until the key has
// been let go: one press goes back one level, however long it lasts.
class Input {
public:
    void setPointer(bool down, Vec2 screenPosition) {
        pointerDown_ = down;
        pointerPosition_ = screenPosition;
    }
    void movePointer(Vec2 screenPosition) { pointerPosition_ = screenPosition; }
    bool pointerDown() const { return pointerDown_; }
    Vec2 pointerPosition() const { return pointerPosition_; }

    void setBackKey(bool held) {
        backKey_ = held;
        if (!held) backHeldOverLoad_ = false;
    }
    bool backKeyHeld() const { return backKey_ && !backHeldOverLoad_; }
    // The world calls this when a scene load takes effect.
    void sceneLoaded() { backHeldOverLoad_ = backKey_; }

    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    bool cursorVisible() const { return cursorVisible_; }

private:
    bool pointerDown_ = false;
    Vec2 pointerPosition_{};
    bool backKey_ = false;
    bool backHeldOverLoad_ = false;
    bool cursorVisible_ = true;
};

}  // namespace engine
