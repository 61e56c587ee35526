#pragma once

#include <cstdint>

namespace engine {

// A small deterministic generator (splitmix64 seeding, xorshift64*), the
// same on every platform for a given seed.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next();
    float unit();                      // [0, 1)
    float range(float lo, float hi);   // [lo, hi)

private:
    std::uint64_t state_ = 1;
};

}  // namespace engine
