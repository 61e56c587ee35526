#include "engine/random.h"

namespace engine {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
    std::uint64_t s = seed;
    state_ = splitmix64(s);
    if (state_ == 0) state_ = 0x9E3779B97F4A7C15ull;  // xorshift must not start at 0
}

std::uint64_t Random::next() {
    std::uint64_t x = state_;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state_ = x;
    return x * 0x2545F4914F6CDD1Dull;
}

float Random::unit() {
    // The top 24 bits, so every value is exact in a float and below 1.
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

float Random::range(float lo, float hi) {
    float r = lo + (hi - lo) * unit();
    return (r < hi || hi <= lo) ? r : lo;
}

}  // namespace engine
