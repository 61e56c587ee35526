#pragma once

// Tween requests the scenes share. The tween service keeps a running tween
// when the same request comes again and replaces it when any option differs,
// so a scene asks for a given motion through one of these every time.

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/world.h"

namespace game {

// Linear over `seconds`; moves and rotations in local values when `local`.
inline engine::TweenOptions linearOver(float seconds, bool local = false) {
    engine::TweenOptions options;
    options.time = seconds;
    options.ease = engine::Ease::Linear;
    options.local = local;
    return options;
}

// Linear at `speed` (units, or degrees, a second).
inline engine::TweenOptions linearAt(float speed, bool local = false) {
    engine::TweenOptions options;
    options.speed = speed;
    options.ease = engine::Ease::Linear;
    options.local = local;
    return options;
}

// Linear over `seconds` each way, back and forth for ever.
inline engine::TweenOptions linearPingPong(float seconds, bool local = false) {
    engine::TweenOptions options = linearOver(seconds, local);
    options.loop = engine::LoopMode::PingPong;
    return options;
}

// Rotate to z = `z` at `speed` degrees a second and back, for ever: the
// buttons that rock.
inline void rock(engine::GameObject& object, float z, float speed) {
    engine::TweenOptions options = linearAt(speed);
    options.loop = engine::LoopMode::PingPong;
    object.world().tweens().rotateTo(object, engine::TweenTarget{std::nullopt, std::nullopt, z}, options);
}

// Scale to (1.2, 1.2, 1) over 1 s and back, for ever: the mark of what to
// tap next (a make-up category) or of a tool just used (the spa's dryer).
inline void pulse(engine::GameObject& object) {
    object.world().tweens().scaleTo(object, engine::TweenTarget{1.2f, 1.2f, 1.0f}, linearPingPong(1.0f));
}

// Back to scale 1 over 1 s, with the service's default easing: what ends a
// pulse (or a tool's squash) once its button or tool has been used.
inline void scaleBack(engine::GameObject& object) {
    engine::TweenOptions options;
    options.time = 1.0f;
    object.world().tweens().scaleTo(object, engine::TweenTarget{1.0f, 1.0f, 1.0f}, options);
}

// A tap that starts a wait (a scene change) is answered at once, and until
// the next scene shows: the button grows and keeps beating quickly, and its
// sparkle (a child named "tap_sparkle", hidden as authored, when the scene
// gives it one) shows and turns. Pictures and motions only: nothing the
// scene rules time or count changes.
inline void answerTap(engine::GameObject& button) {
    engine::TweenService& tweens = button.world().tweens();
    tweens.scaleTo(button, engine::TweenTarget{1.15f, 1.15f, 1.0f}, linearPingPong(0.2f));
    for (engine::GameObject* child : button.children()) {
        if (child->name() != "tap_sparkle") continue;
        child->setActive(true);
        engine::TweenOptions spin = linearAt(120.0f, true);
        spin.loop = engine::LoopMode::Loop;
        tweens.rotateTo(*child, engine::TweenTarget{std::nullopt, std::nullopt, -360.0f}, spin);
    }
}

}  // namespace game
