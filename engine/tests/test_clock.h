#pragma once

#include <cstdint>

#include "engine/frame_clock.h"

namespace engine::testing {

// Frame times as the hosts compute them (engine/frame_clock.h), at 60 fps unless said.
inline double frameTime(std::uint64_t frame, int fps = 60) { return engine::frameTime(frame, fps); }

}  // namespace engine::testing
