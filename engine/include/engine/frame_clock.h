#pragma once

#include <cstdint>

namespace engine {

// The hosts' simulated clock: frame f (1 for the first) runs at (f - 1) / fps
// seconds exactly, worked out afresh for every frame so that no sum of steps
// drifts (60 frames make 1 s, a 0.4 s tween ends on a frame).
constexpr double frameTime(std::uint64_t frame, int fps) {
    return static_cast<double>(frame - 1) / static_cast<double>(fps);
}

}  // namespace engine
