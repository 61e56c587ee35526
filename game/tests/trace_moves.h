#pragma once

// Checks a tween on the driver's trace: the script dumps the moving object
// as the move starts, on its way and as it arrives, and every dump must lie
// on the move's curve at its frame. Tweens start from where the object is
// when they are asked for and are first advanced in the next frame, so a
// move asked for in frame S over N frames is k/N of the way at S + k.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::testing {

enum class Curve { Linear, OutExpo, PingPong };

inline double eased(Curve curve, double t) {
    switch (curve) {
        case Curve::Linear:
            return std::min(t, 1.0);
        case Curve::OutExpo:
            return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
        case Curve::PingPong: {
            const double leg = std::floor(t);
            const double frac = t - leg;
            return static_cast<long>(leg) % 2 == 1 ? 1.0 - frac : frac;
        }
    }
    return 1.0;
}

inline constexpr double kAxisKept = std::numeric_limits<double>::quiet_NaN();
inline constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// `name`'s `field` ("pos" world, "local", "rot" world degrees, "scale") goes
// from where it was at frame `start` (`from`, or the last dump at or before
// it) to `to` (kAxisKept: that axis is left alone) in `frames` frames, and
// stays there until `until`.
struct TraceMove {
    std::string what;  // what the check is called in a failure
    std::string name;
    std::string field;
    std::int64_t start;
    double frames;
    std::vector<double> to;
    Curve curve = Curve::Linear;
    std::int64_t until = kForever;
    bool arrivalOnly = false;  // the start value is not dumped: check only where it ends
    std::optional<std::vector<double>> from = std::nullopt;
    // Where it started is not dumped: it is worked out from the first dump
    // on the way, and every later dump must agree with it (the pace).
    bool fromTheWay = false;
};

// `states`: the trace's "state" events, in order.
inline void expectMove(const std::vector<nlohmann::json>& states, const TraceMove& move) {
    SCOPED_TRACE(move.what + " (" + move.name + " " + move.field + ")");
    std::optional<std::vector<double>> from = move.from;
    int during = 0, after = 0;
    for (const nlohmann::json& d : states) {
        if (d["name"] != move.name) continue;
        const std::int64_t f = d["f"];
        if (f <= move.start && !move.from && !move.fromTheWay) from = d[move.field].get<std::vector<double>>();
        if (f < move.start || f >= move.until) continue;
        const double t = static_cast<double>(f - move.start) / move.frames;
        if (move.fromTheWay && !from && t > 0.0 && t < 1.0) {
            const double e = eased(move.curve, t);
            std::vector<double> start(3);
            for (size_t axis = 0; axis < 3; ++axis) {
                const double p = d[move.field][axis].get<double>();
                start[axis] = std::isnan(move.to[axis]) ? p : (p - move.to[axis] * e) / (1.0 - e);
            }
            from = start;
            ++during;
            continue;
        }
        if (move.arrivalOnly && t < 1.0) continue;
        ASSERT_TRUE(from.has_value() || move.arrivalOnly) << "no dump of " << move.name << " as it starts";
        if (t > 0.0) (t < 1.0 || move.curve == Curve::PingPong ? during : after) += 1;
        const double e = eased(move.curve, move.arrivalOnly ? 1.0 : t);
        for (size_t axis = 0; axis < 3; ++axis) {
            if (!from && std::isnan(move.to[axis])) continue;
            const double a = from ? (*from)[axis] : 0.0;
            const double want = std::isnan(move.to[axis]) ? a : a + (move.to[axis] - a) * e;
            const double got = d[move.field][axis].get<double>();
            const double off = move.field == "rot" ? std::remainder(got - want, 360.0) : got - want;
            EXPECT_NEAR(off, 0.0, 2e-3) << "axis " << axis << " at frame " << f << " (" << f - move.start
                                        << " frames in): " << got << ", want " << want;
        }
    }
    if (!move.arrivalOnly) {
        EXPECT_GT(during, move.fromTheWay ? 1 : 0) << "the script no longer dumps " << move.name << " on its way";
    }
    if (move.curve != Curve::PingPong) {
        EXPECT_GT(after, 0) << "the script no longer dumps " << move.name << " when it has arrived";
    }
}

}  // namespace game::testing
