/*
 * Checks the easing curves in two ways. A parameterised suite takes each name in the list, turns
 * it into an Ease with parseEase and tests rules common to all curves: exact ends, clamping and no
 * jumps. Plain tests then compare chosen curves with their formulas and known values. The name
 * list is also counted against the enum, so the two have to grow together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/easing.h"

namespace engine {
namespace {

// Linear plus ten families in three forms each, 31 names. EveryEnumValueHasAName compares this
// count with the enum, so a new curve needs an entry here.
constexpr const char* kAllNames[] = {
    "linear",          "easeInQuad",    "easeOutQuad",    "easeInOutQuad",    "easeInCubic",  "easeOutCubic",
    "easeInOutCubic",  "easeInQuart",   "easeOutQuart",   "easeInOutQuart",   "easeInQuint",  "easeOutQuint",
    "easeInOutQuint",  "easeInSine",    "easeOutSine",    "easeInOutSine",    "easeInExpo",   "easeOutExpo",
    "easeInOutExpo",   "easeInCirc",    "easeOutCirc",    "easeInOutCirc",    "easeInBack",   "easeOutBack",
    "easeInOutBack",   "easeInElastic", "easeOutElastic", "easeInOutElastic", "easeInBounce", "easeOutBounce",
    "easeInOutBounce",
};

class EveryEase : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryEase, ParsesAndNamesRoundTrip) {
    auto ease = parseEase(GetParam());
    ASSERT_TRUE(ease.has_value()) << GetParam();
    EXPECT_EQ(easeName(*ease), GetParam());
}

TEST_P(EveryEase, EndpointsAreExact) {
    Ease ease = *parseEase(GetParam());
    EXPECT_EQ(applyEase(ease, 0.0f), 0.0f);
    EXPECT_EQ(applyEase(ease, 1.0f), 1.0f);
    // Outside [0, 1] the curve is clamped.
    EXPECT_EQ(applyEase(ease, -0.5f), 0.0f);
    EXPECT_EQ(applyEase(ease, 2.0f), 1.0f);
    // NaN is neither below 0 nor above 1, so a clamp made of those two comparisons alone would let
    // it through. It has to come out as 0.
    EXPECT_EQ(applyEase(ease, std::nanf("")), 0.0f);
}

TEST_P(EveryEase, IsContinuousNearTheEnds) {
    Ease ease = *parseEase(GetParam());
    // Finds a jump between the pinned ends and the formula just inside them. The tolerance leaves
    // room for steep curves and for the expo ones, whose formula misses the end by 2^-10, about
    // 0.001.
    EXPECT_NEAR(applyEase(ease, 1e-6f), 0.0f, 0.01f);
    EXPECT_NEAR(applyEase(ease, 1.0f - 1e-6f), 1.0f, 0.01f);
    // In-out curves pass through the middle.
    if (std::string(GetParam()).starts_with("easeInOut")) {
        EXPECT_NEAR(applyEase(ease, 0.5f), 0.5f, 1e-3f);
    }
    for (int i = 1; i < 100; ++i) EXPECT_TRUE(std::isfinite(applyEase(ease, static_cast<float>(i) / 100.0f)));
}

// The curve's name becomes the test's name, which works because the names hold only letters.
INSTANTIATE_TEST_SUITE_P(Penner, EveryEase, ::testing::ValuesIn(kAllNames),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(Easing, EveryEnumValueHasAName) {
    // Both the loop and the count below rely on EaseInOutBounce being the last value of the enum.
    for (int i = 0; i <= static_cast<int>(Ease::EaseInOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(parseEase(easeName(e)), e);
    }
    EXPECT_EQ(std::size(kAllNames), static_cast<size_t>(Ease::EaseInOutBounce) + 1);
}

TEST(Easing, UnknownNamesAreRefused) {
    // Matching is exact: another case, a trailing space or a name without its family is refused.
    for (const char* name : {"", "EaseOutExpo", "easeoutexpo", "easeOutExpo ", "spring", "punch", "easeOut"})
        EXPECT_FALSE(parseEase(name).has_value()) << '"' << name << '"';
}

TEST(Easing, ExpoCurvesMatchTheFormulaAcrossTheRange) {
    // Leaves out 0 and 1, where the curve is pinned and the bare formula is about 0.001 off.
    for (int i = 1; i < 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        EXPECT_NEAR(applyEase(Ease::EaseOutExpo, t), 1.0f - std::exp2(-10.0f * t), 2e-7f) << t;
        EXPECT_NEAR(applyEase(Ease::EaseInExpo, t), std::exp2(10.0f * (t - 1.0f)), 2e-7f) << t;
    }
}

TEST(Easing, KnownMidpoints) {
    EXPECT_FLOAT_EQ(applyEase(Ease::Linear, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(applyEase(Ease::EaseInQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(applyEase(Ease::EaseOutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(applyEase(Ease::EaseInCubic, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(applyEase(Ease::EaseOutExpo, 0.5f), 1.0f - std::exp2(-5.0f));
    EXPECT_FLOAT_EQ(applyEase(Ease::EaseOutSine, 0.5f), std::sin(3.14159265f / 4.0f));
    EXPECT_LT(applyEase(Ease::EaseInBack, 0.2f), 0.0f);   // pulls back first
    EXPECT_GT(applyEase(Ease::EaseOutBack, 0.8f), 1.0f);  // overshoots
    // At this point the first arc reaches its top, 7.5625 / 2.75^2 = 1, so the curve touches 1
    // well before the end.
    EXPECT_FLOAT_EQ(applyEase(Ease::EaseOutBounce, 1.0f / 2.75f), 1.0f);
}

}  // namespace
}  // namespace engine
