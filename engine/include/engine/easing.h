#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// The standard Penner easing curves.
enum class Ease : std::uint8_t {
    Linear,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
    EaseInCirc,
    EaseOutCirc,
    EaseInOutCirc,
    EaseInBack,
    EaseOutBack,
    EaseInOutBack,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic,
    EaseInBounce,
    EaseOutBounce,
    EaseInOutBounce,
};

// By name: "linear", "easeInQuad", ..., "easeInOutBounce". nullopt when unknown.
std::optional<Ease> parseEase(std::string_view name);
std::string_view easeName(Ease ease);
// The eased fraction for t in [0, 1]; exactly 0 at 0 and 1 at 1.
float applyEase(Ease ease, float t);

}  // namespace engine
