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
    float unit();                     // [0, 1)
    float range(float lo, float hi);  // [lo, hi)

private:
    std::uint64_t state_ = 1;
};

// Inline: the tween pass draws three numbers per shake per frame.
inline std::uint64_t Random::next() {
    std::uint64_t x = state_;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state_ = x;
    return x * 0x2545F4914F6CDD1Dull;
}

// The top 24 bits, so every value is exact in a float and below 1.
inline float Random::unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }

inline float Random::range(float lo, float hi) {
    float r = lo + (hi - lo) * unit();
    return (r < hi || hi <= lo) ? r : lo;
}

}  // namespace engine
