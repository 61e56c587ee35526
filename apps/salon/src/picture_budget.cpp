/*
 * Puts bounds on what a picture can cost before any expensive work is done on it. One function
 * turns a drawn size into a raster box within the side and area limits, one estimates an SVG's
 * complexity from its text, and one reads a PNG's dimensions from its first bytes. They share the
 * limits in PictureBudget but keep no state, so they can be called in any order.
 */
#include "picture_budget.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace frontend {

RasterBox rasterBox(const SvgSize& size, int width, int height) {
    RasterBox box;
    // At least 1 keeps the divisions below defined. The side limit alone is not enough: 4096 x
    // 4096 is twice kPixels.
    width = std::clamp(width, 1, PictureBudget::kSide);
    height = std::clamp(height, 1, PictureBudget::kSide);
    // Written as a negated test so that a NaN size takes this branch too.
    if (!(size.width > 0.0f && size.height > 0.0f)) {
        // No size of its own: the library fits it into the drawn rectangle.
        box.width = width;
        box.height = height;
        box.along = width;
        if (static_cast<long long>(width) * height > PictureBudget::kPixels) {
            // Scaling both sides by f scales the area by f squared. For 4096 x 4096, f is about
            // 0.707 and both sides become 2896, just under kPixels; truncation keeps the product
            // from going over.
            const double f =
                std::sqrt(static_cast<double>(PictureBudget::kPixels) / (static_cast<double>(width) * height));
            box.width = std::max(1, static_cast<int>(width * f));
            box.height = std::max(1, static_cast<int>(height * f));
            box.capped = true;
        }
        return box;
    }
    // The larger scale wins, so the picture covers the rectangle. A 100 x 50 picture drawn at 200
    // x 200 needs scales 2 and 4: it goes by height, along is 200 and the width comes to 400.
    box.byWidth = static_cast<float>(width) / size.width >= static_cast<float>(height) / size.height;
    const double side = box.byWidth ? size.width : size.height, other = box.byWidth ? size.height : size.width;
    int along = box.byWidth ? width : height;
    // The other side as the picture's shape makes it, and the most it may be.
    const auto otherFor = [&](int a) { return std::ceil(other * a / side); };
    const auto limitFor = [](int a) {
        return static_cast<double>(std::min<long long>(PictureBudget::kSide, PictureBudget::kPixels / a));
    };
    if (otherFor(along) > limitFor(along)) {
        box.capped = true;
        // The largest along that keeps the other side within its limit.
        const double fit = std::min(static_cast<double>(PictureBudget::kSide) * side / other,
                                    std::sqrt(static_cast<double>(PictureBudget::kPixels) * side / other));
        // The estimate solves both limits for along; a square picture at 4096 comes down to 2896.
        // Rounding in otherFor and limitFor can still leave it slightly over, so the loop steps
        // down to a value that fits, or to 1.
        along = std::clamp(static_cast<int>(std::floor(fit)), 1, along);
        while (along > 1 && otherFor(along) > limitFor(along)) --along;
    }
    box.along = along;
    // The free side gets the whole limit, not the computed length, so along is what decides the
    // scale. In the 100 x 50 example the box is 4096 x 200.
    const int limit = static_cast<int>(limitFor(along));
    box.width = box.byWidth ? along : limit;
    box.height = box.byWidth ? limit : along;
    return box;
}

namespace {

// The colon and hyphen belong to the name, so that x:d or data-d is not taken for d.
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':'; }

// The attribute whose quoted value opens at `quote`: its name.
std::string nameBefore(const std::string& s, size_t quote) {
    size_t p = quote;
    while (p > 0 && std::isspace(static_cast<unsigned char>(s[p - 1])) != 0) --p;
    if (p == 0 || s[p - 1] != '=') return {};
    --p;
    while (p > 0 && std::isspace(static_cast<unsigned char>(s[p - 1])) != 0) --p;
    const size_t end = p;
    while (p > 0 && nameChar(s[p - 1])) --p;
    return s.substr(p, end - p);
}

// How many numbers [from, to) of `s` holds.
long long numbers(const std::string& s, size_t from, size_t to) {
    // Counts runs of digits, where a dot continues a run but does not start one: "M10 20L30.5,40"
    // gives 4.
    long long n = 0;
    bool in = false;
    for (size_t i = from; i < to; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
        if (digit && !in) ++n;
        in = digit || (in && s[i] == '.');
    }
    return n;
}

}  // namespace

std::string svgOverBudget(const std::string& svg) {
    long long tags = 0, points = 0, most = 0;
    for (size_t i = 0; i < svg.size(); ++i) {
        const char c = svg[i];
        if (c == '<' && i + 1 < svg.size() && std::isalpha(static_cast<unsigned char>(svg[i + 1])) != 0) {
            ++tags;
        } else if (c == '"' || c == '\'') {
            // The scan jumps over the whole quoted value, so a '<' or the other kind of quote
            // inside it is not looked at. An unclosed value runs to the end of the text and ends
            // the loop.
            size_t close = svg.find(c, i + 1);
            if (close == std::string::npos) close = svg.size();
            const std::string name = nameBefore(svg, i);
            if (name == "d" || name == "points") {
                // Two numbers make one point, and a curve's control points count as well.
                const long long shape = numbers(svg, i + 1, close) / 2;
                points += shape;
                most = std::max(most, shape);
            }
            i = close;
        }
    }
    // Reaching a limit exactly is allowed, and only the first limit exceeded is reported.
    if (tags > PictureBudget::kSvgTags)
        return std::to_string(tags) + " tags, more than " + std::to_string(PictureBudget::kSvgTags);
    if (most > PictureBudget::kSvgShapePoints)
        return "a shape of " + std::to_string(most) + " points, more than " +
               std::to_string(PictureBudget::kSvgShapePoints);
    if (points > PictureBudget::kSvgPoints)
        return std::to_string(points) + " points in all, more than " + std::to_string(PictureBudget::kSvgPoints);
    return {};
}

bool pngSize(const std::string& bytes, int& width, int& height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The signature, the chunk's length and type, and the two sizes take 8 + 4 + 4 + 4 + 4 = 24
    // bytes. The length test comes first because the later reads rely on it. On false, width and
    // height are left as they were.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0) return false;
    const auto be32 = [&](size_t at) {
        // Each byte goes through unsigned char, since a plain char of 0x80 or more could be
        // sign-extended over the higher bytes. Bytes 00 00 02 1C give 540.
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    const std::uint32_t w = be32(16), h = be32(20);
    // Capped before the conversion so that a huge value in the header cannot become a negative
    // int. Zero is passed on as it is.
    width = static_cast<int>(std::min<std::uint32_t>(w, 1u << 30));
    height = static_cast<int>(std::min<std::uint32_t>(h, 1u << 30));
    return true;
}

}  // namespace frontend
