#pragma once

#include <cstdint>

namespace engine::testing {

// Frame times as the driver computes them: frame f (1 for the first) runs at
// (f - 1) / fps exactly.
inline double frameTime(std::uint64_t frame, int fps = 60) {
    return static_cast<double>(frame - 1) / static_cast<double>(fps);
}

}  // namespace engine::testing
