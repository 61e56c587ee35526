// The portable number text (the browser build's) against the standard
// library's to_chars and from_chars: the trace must read the same.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace {

// The reference side of the comparisons: to_chars without a format or precision writes the
// shortest digits that read back as the same value. The 64 bytes are ample, since such text for a
// double takes at most 24 characters. No terminator is written, so the string is cut at the
// returned end pointer.
template <class T>
std::string standard(T value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, p);
}

template <class T>
std::string portable(T value) {
    char buf[64];
    char* p = engine::detail::writeShortestPortable(buf, buf + sizeof buf, value);
    return p ? std::string(buf, p) : std::string("<none>");
}

// Values a scene and a trace hold, and the edges of the formats: powers of
// two (uneven gaps), the switch between fixed and scientific, subnormals,
// the largest and smallest.
template <class T>
std::vector<T> edgeValues() {
    using L = std::numeric_limits<T>;
    const double common[] = {
        0,       1,    -1,    0.5,    0.1,  0.2,  0.3,    1.0 / 3, 2.0 / 3, 0.005,   0.016666666666666666,
        1.7,     360,  720,   1080,   1e-4, 1e-5, 123456, 1234567, 1e15,    1e16,    1e17,
        1e21,    1e22, 1e23,  5e-324, 9.5,  0.95, 1e-7,   123e-7,  100,     1000000, 10000000,
        1.5e300, -0.0, 3.4e38};
    // min() is the smallest positive normal value, not the most negative one; that is lowest(),
    // which puts a sign in front of the longest exponents.
    std::vector<T> v = {L::max(), L::min(), L::denorm_min(), L::lowest(), L::epsilon()};
    // The list is held in doubles and narrowed for float: 1.5e300 has no finite float and is left
    // out, while 3.4e38 still fits.
    for (double d : common)
        if (std::isfinite(static_cast<T>(d))) v.push_back(static_cast<T>(d));
    for (int e = -60; e <= 60; ++e) {
        for (T x : {static_cast<T>(std::ldexp(1.0, e)), static_cast<T>(std::pow(10.0, e))}) {
            // Only float drops values here: 10 to the 39th is already past its largest value,
            // while each power of two up to 2 to the 60th fits.
            if (!std::isfinite(x)) continue;
            v.push_back(x);
            // Both neighbours are needed because the spacing changes at a power of two: doubles
            // just below 1.0 lie 2^-53 apart, those just above it 2^-52, so the interval that
            // reads back as 1.0 is lopsided.
            v.push_back(std::nextafter(x, T(0)));
            v.push_back(std::nextafter(x, L::max()));
        }
    }
    return v;
}

TEST(NumberText, ShortestMatchesToCharsOnEdges) {
    for (double d : edgeValues<double>()) EXPECT_EQ(portable(d), standard(d)) << d;
    for (float f : edgeValues<float>()) EXPECT_EQ(portable(f), standard(f)) << f;
}

TEST(NumberText, ShortestMatchesToCharsOnRandomBitsAndGameValues) {
    // A fixed seed repeats the same bit patterns on each run, so the index printed on a failure is
    // enough to find the value again.
    std::mt19937_64 rng(25);
    for (int i = 0; i < 30000; ++i) {
        // Raw bits spread the values over the whole exponent range, which a uniform range would
        // hardly touch. Some patterns are infinities or NaN, which the portable writer refuses,
        // hence the check.
        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(d)) {
            ASSERT_EQ(portable(d), standard(d)) << i;
        }
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f)) {
            ASSERT_EQ(portable(f), standard(f)) << i;
        }
    }
    // Positions, scales and times as the game makes them: short decimals and
    // the results of arithmetic on them.
    std::uniform_real_distribution<double> world(-20.0, 20.0);
    for (int i = 0; i < 30000; ++i) {
        const double d = world(rng);
        ASSERT_EQ(portable(d), standard(d));
        const float f = static_cast<float>(d);
        ASSERT_EQ(portable(f), standard(f));
        const double frameTime = static_cast<double>(i) / 60.0;
        ASSERT_EQ(portable(frameTime), standard(frameTime));
        // The product is rounded in float, so it need not be the float nearest to the short
        // decimal, and its shortest text can be longer.
        const float step = static_cast<float>(i % 1000) * 0.005f;
        ASSERT_EQ(portable(step), standard(step));
    }
}

TEST(NumberText, ShortestRefusesTooSmallABufferAndNonFinite) {
    // Four bytes put the limit between the first two cases: "0.125" needs five characters and is
    // refused, "0.25" fills the buffer exactly and returns its end, so no terminator is counted.
    char buf[4];
    EXPECT_EQ(engine::detail::writeShortestPortable(buf, buf + sizeof buf, 0.125), nullptr);
    EXPECT_EQ(engine::detail::writeShortestPortable(buf, buf + sizeof buf, 0.25), buf + 4);
    // "inf" and "nan" would fit in four bytes, so these refusals come from the value and not from
    // the size.
    EXPECT_EQ(engine::detail::writeShortestPortable(buf, buf + sizeof buf, std::numeric_limits<double>::infinity()),
              nullptr);
    EXPECT_EQ(engine::detail::writeShortestPortable(buf, buf + sizeof buf, std::nan("")), nullptr);
}

TEST(NumberText, ReadMatchesFromChars) {
    const std::vector<std::string> texts = {"0",
                                            "1",
                                            "-1",
                                            "1.5",
                                            ".5",
                                            "5.",
                                            "-.5",
                                            "1e3",
                                            "1E-3",
                                            "1e+3",
                                            "1e",
                                            "1e+",
                                            "2.5x",
                                            "+1",
                                            " 1",
                                            "",
                                            "-",
                                            ".",
                                            "e5",
                                            "0x10",
                                            "inf",
                                            "-inf",
                                            "nan",
                                            "infinity",
                                            "1e400",
                                            "-1e400",
                                            "1e-400",
                                            "0.000001",
                                            "123456789012345678901234567890",
                                            "0.1000000000000000055511151231257827",
                                            "4.9406564584124654e-324",
                                            "2.2250738585072014e-308",
                                            "1.7976931348623157e308",
                                            "00012",
                                            "1..2",
                                            "1.2.3"};
    for (const std::string& t : texts) {
        // Both start at 42.0, a value none of the texts spell, so a reader that fails must be seen
        // to leave its output alone.
        double a = 42.0, b = 42.0;
        const char* endA = nullptr;
        const bool okA = engine::detail::readNumberPortable(t, a, endA);
        auto [endB, ec] = std::from_chars(t.data(), t.data() + t.size(), b, std::chars_format::general);
        const bool okB = ec == std::errc();
        EXPECT_EQ(okA, okB) << '"' << t << '"';
        if (okA && okB) {
            // NaN compares unequal even to itself, and its bits may differ between readers, so
            // only the kind is checked.
            if (std::isnan(b)) {
                EXPECT_TRUE(std::isnan(a)) << t;
            } else {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << t;
            }
            // Reading may stop before the end of the text: "2.5x" uses 3 characters, and "1e+"
            // only 1 because the exponent has no digits. Both readers must stop at the same place.
            EXPECT_EQ(endA - t.data(), endB - t.data()) << t;
        }
        if (!okA) {
            EXPECT_EQ(a, 42.0) << t;
        }
    }
}

}  // namespace
