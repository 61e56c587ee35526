#pragma once

// The device's pointer and back key between two frames, without SDL: the SDL
// backend feeds events in, and each frame takes one state out.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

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

// One pointer from the mouse and the fingers. Presses and releases are
// queued, so that a press and a release between two frames each get a frame.
//
// Touch: the finger that went down first drives the pointer; the others wait.
// When it lifts (a release where it lifted), the next finger still down takes
// over with a press where that finger is, so a hand resting on the screen
// never keeps a tap from the finger that stays. The mouse drives the pointer
// while no finger is down.
class PointerState {
public:
    void mouseDown(engine::Vec2 p) {
        if (!fingers_.empty()) return;  // a finger has the pointer
        push(true, p);
    }
    void mouseUp(engine::Vec2 p) {
        if (!fingers_.empty()) return;
        push(false, p);
    }
    void mouseMove(engine::Vec2 p) {
        if (!fingers_.empty()) return;
        move(p);
    }
    void fingerDown(std::int64_t id, engine::Vec2 p) {
        if (finger(id) != fingers_.end()) return;
        fingers_.push_back({id, p});
        if (fingers_.size() == 1) push(true, p);
    }
    void fingerMove(std::int64_t id, engine::Vec2 p) {
        const auto f = finger(id);
        if (f == fingers_.end()) return;
        f->position = p;
        if (f == fingers_.begin()) move(p);
    }
    void fingerUp(std::int64_t id, engine::Vec2 p) {
        const auto f = finger(id);
        if (f == fingers_.end()) return;
        const bool driving = f == fingers_.begin();
        fingers_.erase(f);
        if (!driving) return;
        push(false, p);
        if (!fingers_.empty()) push(true, fingers_.front().position);
    }
    size_t fingersDown() const { return fingers_.size(); }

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

    struct Finger {
        std::int64_t id;
        engine::Vec2 position;
    };
    std::vector<Finger>::iterator finger(std::int64_t id) {
        return std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
    }

    bool down_ = false;
    engine::Vec2 position_{};
    std::deque<Change> queue_;
    std::vector<Finger> fingers_;  // the fingers down, in the order they went down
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
