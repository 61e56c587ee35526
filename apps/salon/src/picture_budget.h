#pragma once

// What one picture and one frame may cost the window, so that a bad sprite
// file is a line in the log and never a stall or an out-of-memory end: the
// size of a sprite file, how complex an SVG may be, how large a raster may
// be made of one picture, and how many pixels may be rasterised for one frame.

#include <cstdint>
#include <string>

#include "svg_raster.h"

namespace frontend {

struct PictureBudget {
    // A sprite file (each band of a large picture copies its text).
    static constexpr std::uintmax_t kFileBytes = 8u << 20;
    // One raster: a side, and in all (32 MiB).
    static constexpr int kSide = 4096;
    static constexpr long long kPixels = 1LL << 23;
    // Everything rasterised for one frame (128 MiB); what is left over waits
    // for the next frames.
    static constexpr long long kFramePixels = 1LL << 25;
    // An SVG: its tags, and the coordinate pairs of its paths, polygons and
    // polylines, in all and in one of them (the SVG library's cost grows
    // with the square of one shape's points: a stroked path of 10,000 took
    // seconds, one of 1,000 takes tens of milliseconds).
    static constexpr long long kSvgTags = 10000;
    static constexpr long long kSvgPoints = 10000;
    static constexpr long long kSvgShapePoints = 1000;
};

// What to ask the SVG library for when a picture of `size` is drawn at
// width x height pixels: scaled by the side that needs more, so that it
// covers the drawn rectangle, within the budget of one raster on both sides.
// The other side is a box the library fits the picture into, so that however
// it reads the SVG's size the raster is no larger.
struct RasterBox {
    int width = 0;  // both > 0: the box the library fits the picture into
    int height = 0;
    bool byWidth = true;  // which side is the one asked for
    int along = 0;        // that side's pixels (width when by width)
    bool capped = false;  // the picture would have been larger than a raster may be
};
RasterBox rasterBox(const SvgSize& size, int width, int height);

// Empty when the SVG text is within the budget; otherwise what it is over.
std::string svgOverBudget(const std::string& svg);

// A PNG's size from its header, without decoding it; false when the bytes
// are not a PNG.
bool pngSize(const std::string& bytes, int& width, int& height);

}  // namespace frontend
