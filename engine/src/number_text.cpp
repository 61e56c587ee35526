#include "engine/number_text.h"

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
        bool found = readsBack(d, exp10);
        if (!found) {
            // Where the gap below a power of two is half the one above, the
            // nearest candidate can miss while its neighbour above (or below)
            // is still inside: try both.
            for (int step : {+1, -1}) {
                std::string n = d;
                int nExp = exp10;
                if (!stepLastDigit(n, step)) {
                    if (step > 0) {
                        n = "1" + std::string(d.size() - 1, '0');
                        ++nExp;
                    } else {
                        continue;
                    }
                }
                if (readsBack(n, nExp)) {
                    d = n;
                    exp10 = nExp;
                    found = true;
                    break;
                }
            }
        }
        if (found) {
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
    std::memcpy(first, out.data(), out.size());
    return first + out.size();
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

}  // namespace

char* writeShortestPortable(char* first, char* last, double value) { return writeShortestOf(first, last, value); }
char* writeShortestPortable(char* first, char* last, float value) { return writeShortestOf(first, last, value); }

bool readNumberPortable(std::string_view text, double& value, const char*& end) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    // "inf", "infinity" and "nan", as from_chars reads them.
    if (matchWord(text, i, "inf")) {
        std::size_t n = matchWord(text, i, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        end = text.data() + i + n;
        return true;
    }
    if (matchWord(text, i, "nan")) {
        std::size_t n = i + 3;
        if (n < text.size() && text[n] == '(') {
            std::size_t k = n + 1;
            while (k < text.size() &&
                   (isDigit(text[k]) || text[k] == '_' || std::isalpha(static_cast<unsigned char>(text[k]))))
                ++k;
            if (k < text.size() && text[k] == ')') n = k + 1;
        }
        value = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        end = text.data() + n;
        return true;
    }
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) {
        end = text.data();
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < text.size() && isDigit(text[k])) {
            while (k < text.size() && isDigit(text[k])) ++k;
            i = k;
        }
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
