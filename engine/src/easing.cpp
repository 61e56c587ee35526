/*
 * Ties each easing curve to its text name and evaluates curves for callers that do not include the
 * private header. One table serves both directions, so parseEase and easeName agree. A new curve
 * needs a row here and a case in easeCurve.
 */
#include "engine/easing.h"

#include "easing_curves.h"

#include <array>

namespace engine {

namespace {

struct EaseEntry {
    Ease ease;
    std::string_view name;
};

// Keep the count in step with the rows: too many rows do not compile, but too few leave an empty
// name at the end, which parseEase would match for an empty string.
constexpr std::array<EaseEntry, 31> kEases{{
    {Ease::Linear, "linear"},
    {Ease::EaseInQuad, "easeInQuad"},
    {Ease::EaseOutQuad, "easeOutQuad"},
    {Ease::EaseInOutQuad, "easeInOutQuad"},
    {Ease::EaseInCubic, "easeInCubic"},
    {Ease::EaseOutCubic, "easeOutCubic"},
    {Ease::EaseInOutCubic, "easeInOutCubic"},
    {Ease::EaseInQuart, "easeInQuart"},
    {Ease::EaseOutQuart, "easeOutQuart"},
    {Ease::EaseInOutQuart, "easeInOutQuart"},
    {Ease::EaseInQuint, "easeInQuint"},
    {Ease::EaseOutQuint, "easeOutQuint"},
    {Ease::EaseInOutQuint, "easeInOutQuint"},
    {Ease::EaseInSine, "easeInSine"},
    {Ease::EaseOutSine, "easeOutSine"},
    {Ease::EaseInOutSine, "easeInOutSine"},
    {Ease::EaseInExpo, "easeInExpo"},
    {Ease::EaseOutExpo, "easeOutExpo"},
    {Ease::EaseInOutExpo, "easeInOutExpo"},
    {Ease::EaseInCirc, "easeInCirc"},
    {Ease::EaseOutCirc, "easeOutCirc"},
    {Ease::EaseInOutCirc, "easeInOutCirc"},
    {Ease::EaseInBack, "easeInBack"},
    {Ease::EaseOutBack, "easeOutBack"},
    {Ease::EaseInOutBack, "easeInOutBack"},
    {Ease::EaseInElastic, "easeInElastic"},
    {Ease::EaseOutElastic, "easeOutElastic"},
    {Ease::EaseInOutElastic, "easeInOutElastic"},
    {Ease::EaseInBounce, "easeInBounce"},
    {Ease::EaseOutBounce, "easeOutBounce"},
    {Ease::EaseInOutBounce, "easeInOutBounce"},
}};

}  // namespace

// The match is exact, case included: "EaseInQuad" gives nullopt.
std::optional<Ease> parseEase(std::string_view name) {
    for (const EaseEntry& e : kEases)
        if (e.name == name) return e.ease;
    return std::nullopt;
}

std::string_view easeName(Ease ease) {
    for (const EaseEntry& e : kEases)
        if (e.ease == ease) return e.name;
    // Agrees with easeCurve, which returns t unchanged for a value it has no case for.
    return "linear";
}

float applyEase(Ease ease, float t) { return detail::easeCurve(ease, t); }

}  // namespace engine
