#pragma once

// Tween requests the menu scenes share.

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/world.h"

namespace game::menus {

// Rotate to z = `z` at `speed` degrees a second, linear, ping-pong: the
// buttons rock for ever.
inline void rock(engine::GameObject& object, float z, float speed) {
    engine::TweenOptions options;
    options.speed = speed;
    options.ease = engine::Ease::Linear;
    options.loop = engine::LoopMode::PingPong;
    object.world().tweens().rotateTo(object, engine::TweenTarget{std::nullopt, std::nullopt, z}, options);
}

// Linear ping-pong over `time` seconds.
inline engine::TweenOptions pingPong(float time) {
    engine::TweenOptions options;
    options.time = time;
    options.ease = engine::Ease::Linear;
    options.loop = engine::LoopMode::PingPong;
    return options;
}

}  // namespace game::menus
