#pragma once

// The device's pointer and back key between two frames, without SDL: the SDL
// backend feeds events in, and each frame takes one state out.

#include <cstdint>
#include <deque>
#include <optional>

#include "engine/math.h"

namespace frontend {

// A point in window coordinates to the drawable's pixels (they differ on
// high-density screens), which is the engine's screen space. The letterbox is
// the camera's business: the engine maps screen pixels through its viewport.
inline engine::Vec2 windowToScreen(float x, float y, int windowW, int windowH, int screenW, int screenH) {
    const float sx = windowW > 0 ? static_cast<float>(screenW) / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(screenH) / static_cast<float>(windowH) : 1.0f;
    return {x * sx, y * sy};
}

// One pointer from the mouse and the first finger. Presses and releases are
// queued, so that a press and a release between two frames each get a frame.
class PointerState {
public:
    void mouseDown(engine::Vec2 p) {
        if (finger_) return;  // a finger has the pointer
        push(true, p);
    }
    void mouseUp(engine::Vec2 p) {
        if (finger_) return;
        push(false, p);
    }
    void mouseMove(engine::Vec2 p) {
        if (finger_) return;
        move(p);
    }
    // Touch: the first finger down drives the pointer until it lifts; the
    // others are ignored.
    void fingerDown(std::int64_t id, engine::Vec2 p) {
        if (finger_) return;
        finger_ = id;
        push(true, p);
    }
    void fingerMove(std::int64_t id, engine::Vec2 p) {
        if (finger_ && *finger_ == id) move(p);
    }
    void fingerUp(std::int64_t id, engine::Vec2 p) {
        if (!finger_ || *finger_ != id) return;
        finger_.reset();
        push(false, p);
    }

    // The state for the next frame: at most one queued change applies.
    void nextFrame(bool& down, engine::Vec2& position) {
        if (!queue_.empty()) {
            down_ = queue_.front().down;
            position_ = queue_.front().position;
            queue_.pop_front();
        }
        down = down_;
        position = position_;
    }
    bool down() const { return down_; }

private:
    struct Change {
        bool down;
        engine::Vec2 position;
    };
    void push(bool down, engine::Vec2 p) {
        const bool last = queue_.empty() ? down_ : queue_.back().down;
        if (last == down) {
            move(p);
            return;
        }
        queue_.push_back({down, p});
    }
    void move(engine::Vec2 p) {
        if (queue_.empty())
            position_ = p;
        else
            queue_.back().position = p;
    }

    bool down_ = false;
    engine::Vec2 position_{};
    std::deque<Change> queue_;
    std::optional<std::int64_t> finger_;
};

// The back key (Escape, Android back): held while down, and held for at least
// one frame after a press however short.
class BackKeyState {
public:
    void keyDown() {
        held_ = true;
        latched_ = true;
    }
    void keyUp() { held_ = false; }
    bool nextFrame() {
        const bool h = held_ || latched_;
        latched_ = false;
        return h;
    }

private:
    bool held_ = false;
    bool latched_ = false;
};

}  // namespace frontend
