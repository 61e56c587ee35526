#include "engine/number_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace engine {

namespace detail {

namespace {

// strtod and strtof agree with the correctly rounded reading the standard
// library's from_chars does; the C library of the browser build rounds
// correctly too.
template <class T>
T readBack(const char* text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Adds `step` (+1 or -1) to the last digit of the digit string `d`, carrying.
// False when the carry runs off the front or the digits would lose a place.
bool stepLastDigit(std::string& d, int step) {
    for (std::size_t i = d.size(); i-- > 0;) {
        int v = d[i] - '0' + step;
        if (v >= 0 && v <= 9) {
            d[i] = static_cast<char>('0' + v);
            return !(i == 0 && d[0] == '0');
        }
        d[i] = step > 0 ? '0' : '9';
    }
    return false;
}

// Where the gap below a power of two is half the one above, the nearest
// candidate 0.D x 10^exp10 can miss while its neighbour above (or below) is
// still inside: tries both, and takes the first that reads back.
template <class ReadsBack>
bool neighbourReadsBack(std::string& d, int& exp10, const ReadsBack& readsBack) {
    for (int step : {+1, -1}) {
        std::string n = d;
        int nExp = exp10;
        if (!stepLastDigit(n, step)) {
            if (step < 0) continue;
            n = "1" + std::string(d.size() - 1, '0');
            ++nExp;
        }
        if (readsBack(n, nExp)) {
            d = n;
            exp10 = nExp;
            return true;
        }
    }
    return false;
}

// The shortest decimal digits of |value| that read back as value, and the
// exponent: |value| ~ 0.DIGITS x 10^exponent. Among digit strings of the
// shortest length, the one nearest the exact value.
template <class T>
void shortestDigits(T value, std::string& digits, int& exponent) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    const T magnitude = std::fabs(value);
    char buf[64];
    for (int precision = 1; precision <= kMaxDigits; ++precision) {
        // d.ddd...e[+-]xx, correctly rounded to `precision` digits: the
        // nearest candidate of this length.
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(magnitude));
        const char* e = std::strchr(buf, 'e');
        std::string d;
        for (const char* p = buf; p < e; ++p)
            if (*p != '.') d += *p;
        int exp10 = std::atoi(e + 1) + 1;
        auto readsBack = [&](const std::string& candidate, int candidateExp) {
            std::string text = "0." + candidate + "e" + std::to_string(candidateExp);
            return readBack<T>(text.c_str()) == magnitude;
        };
        if (readsBack(d, exp10) || neighbourReadsBack(d, exp10, readsBack)) {
            while (d.size() > 1 && d.back() == '0') d.pop_back();
            digits = d;
            exponent = exp10;
            return;
        }
    }
    // Unreachable for finite values: max_digits10 digits always read back.
    std::snprintf(buf, sizeof buf, "%.*e", kMaxDigits - 1, static_cast<double>(magnitude));
    digits.assign(1, buf[0]);
    exponent = 1;
}

template <class T>
char* writeShortestOf(char* first, char* last, T value) {
    if (!std::isfinite(value)) return nullptr;
    std::string out;
    if (std::signbit(value)) out += '-';
    if (value == 0) {
        out += '0';
    } else {
        std::string d;
        int exponent = 0;
        shortestDigits(value, d, exponent);
        const int n = static_cast<int>(d.size());
        // Fixed: the digits with the point at `exponent`, zeros as needed.
        std::string fixed;
        if (exponent <= 0) {
            fixed = "0." + std::string(static_cast<std::size_t>(-exponent), '0') + d;
        } else if (exponent >= n) {
            // A whole number: its exact digits (as long as the padded ones).
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
            fixed = whole;
        } else {
            fixed =
                d.substr(0, static_cast<std::size_t>(exponent)) + "." + d.substr(static_cast<std::size_t>(exponent));
        }
        // Scientific: d[.ddd]e[+-]XX, at least two exponent digits.
        std::string scientific = d.substr(0, 1);
        if (n > 1) scientific += "." + d.substr(1);
        const int e = exponent - 1;
        char expText[16];
        std::snprintf(expText, sizeof expText, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        scientific += expText;
        out += scientific.size() < fixed.size() ? scientific : fixed;
    }
    if (out.size() > static_cast<std::size_t>(last - first)) return nullptr;
    return std::copy(out.begin(), out.end(), first);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool matchWord(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

bool isNanChar(char c) { return isDigit(c) || c == '_' || std::isalpha(static_cast<unsigned char>(c)); }

// "inf", "infinity" and "nan" (with an optional "(chars)") at `at`, as
// from_chars reads them: the length read and the value, or 0.
std::size_t readSpecial(std::string_view text, std::size_t at, double& magnitude) {
    if (matchWord(text, at, "inf")) {
        magnitude = std::numeric_limits<double>::infinity();
        return matchWord(text, at, "infinity") ? 8 : 3;
    }
    if (!matchWord(text, at, "nan")) return 0;
    magnitude = std::numeric_limits<double>::quiet_NaN();
    std::size_t n = at + 3;
    if (n < text.size() && text[n] == '(') {
        std::size_t k = n + 1;
        while (k < text.size() && isNanChar(text[k])) ++k;
        if (k < text.size() && text[k] == ')') n = k + 1;
    }
    return n - at;
}

// The end of the decimal number at `at`: digits with an optional point, then
// an exponent if it has digits; `at` when there is no digit before it.
std::size_t decimalEnd(std::string_view text, std::size_t at) {
    std::size_t i = skipDigits(text, at);
    std::size_t digits = i - at;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = skipDigits(text, i + 1);
        digits += fraction - i - 1;
        i = fraction;
    }
    if (digits == 0) return at;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        const std::size_t exponentEnd = skipDigits(text, k);
        if (exponentEnd > k) i = exponentEnd;
    }
    return i;
}

}  // namespace

char* writeShortestPortable(char* first, char* last, double value) { return writeShortestOf(first, last, value); }
char* writeShortestPortable(char* first, char* last, float value) { return writeShortestOf(first, last, value); }

bool readNumberPortable(std::string_view text, double& value, const char*& end) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    double special = 0;
    if (const std::size_t n = readSpecial(text, start, special); n > 0) {
        value = negative ? -special : special;
        end = text.data() + start + n;
        return true;
    }
    const std::size_t i = decimalEnd(text, start);
    if (i == start) {
        end = text.data();
        return false;
    }
    // strtod on a copy of exactly the matched text, so that it reads no more
    // (no hexadecimal, no leading blanks) than from_chars would.
    const std::string copy(text.substr(0, i));
    errno = 0;
    const double v = std::strtod(copy.c_str(), nullptr);
    end = text.data() + i;
    if (errno == ERANGE && (std::isinf(v) || v == 0.0)) {
        // from_chars reports overflow and underflow to zero alike and leaves
        // the value (a subnormal result is read).
        return false;
    }
    value = v;
    return true;
}

}  // namespace detail

#if defined(__EMSCRIPTEN__)
char* writeShortest(char* first, char* last, double value) { return detail::writeShortestPortable(first, last, value); }
char* writeShortest(char* first, char* last, float value) { return detail::writeShortestPortable(first, last, value); }
bool readNumber(std::string_view text, double& value, const char*& end) {
    return detail::readNumberPortable(text, value, end);
}
#else
char* writeShortest(char* first, char* last, double value) {
    auto [p, ec] = std::to_chars(first, last, value);
    return ec == std::errc() ? p : nullptr;
}
char* writeShortest(char* first, char* last, float value) {
    auto [p, ec] = std::to_chars(first, last, value);
    return ec == std::errc() ? p : nullptr;
}
bool readNumber(std::string_view text, double& value, const char*& end) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    end = p;
    return ec == std::errc();
}
#endif

}  // namespace engine
