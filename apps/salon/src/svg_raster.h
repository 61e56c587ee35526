#pragma once

// Rasterising pictures into surfaces, with no renderer involved, so it may run
// on any thread: the sprite cache rasterises a frame's missing pictures on
// worker threads and only makes the textures on the main thread.
//
// A large SVG can be cut into pieces (bands of rows, or of columns when it is
// sized by its height), each rasterised on its own: a piece is the same SVG
// with its viewBox narrowed to the piece, drawn at the same scale, so the
// pieces put together are the whole picture.

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <string>

namespace frontend {

// What an SVG's <svg> tag says about its size.
struct SvgSize {
    float width = 0.0f;   // its own size in pixels (its width and height, or
    float height = 0.0f;  // its viewBox); 0 when it does not say
    // A plain viewBox, and a width and height in pixels or none: the picture
    // can be cut into pieces.
    bool cuttable = false;
    float viewX = 0.0f, viewY = 0.0f, viewW = 0.0f, viewH = 0.0f;
};
SvgSize svgSize(const std::string& svg);

// A picture file's bytes rasterised into a surface: an SVG `width` wide
// (height 0: from its aspect) or `height` high (width 0), or as large as fits
// into width x height (both given: however the library reads its size, the
// surface is no larger), any other picture at its own size. ARGB8888 for an SVG. nullptr with `error` set when it
// cannot be read.
SDL_Surface* rasterise(const std::string& bytes, bool svg, int width, int height, std::string& error);

// An SVG drawn at another shape than its own (squashed or stretched by the
// scene) rasterised at exactly width x height, its view stretched to fill
// them, so that it is copied unscaled. Only for a picture whose `size` is
// cuttable (a plain view, no nested <svg>); nullptr with `error` set when it
// cannot be read.
SDL_Surface* rasteriseStretched(const std::string& svg, const SvgSize& size, int width, int height, std::string& error);

// Whether the SVG library sizes the picture as `size` says: a picture is cut
// into pieces only then (one small raster to find out).
bool libraryAgrees(const std::string& svg, const SvgSize& size);

// How an SVG request of width x height (one of them 0) comes out: the size of
// the surface rasterise() makes, and the pixels a viewBox unit is drawn at.
struct SvgLayout {
    int width = 0;
    int height = 0;
    float scale = 0.0f;
    bool byWidth = true;  // sized by its width: pieces are bands of rows
};
SvgLayout svgLayout(const SvgSize& size, int width, int height);

// How a piece came out.
enum class Piece {
    Done,      // written into `into`
    Mismatch,  // the SVG library laid it out otherwise than `layout` says (an SVG
               // it reads otherwise than svgSize(), such as one with a nested
               // <svg> of another size): nothing written; rasterise it whole
    Failed,    // not rasterised: `error` says why
};
// Piece [start, start + length) of the picture laid out as `layout` (rows when
// by width, columns when by height), written into `into` (ARGB8888, the whole
// picture's size) at its place. Every copy is checked against both surfaces.
Piece rasterisePiece(const std::string& svg, const SvgSize& size, const SvgLayout& layout, int start, int length,
                     SDL_Surface* into, std::string& error);

// Runs job(0) ... job(count - 1), each once, on up to `threads` threads (this
// one among them), in index order as threads come free.
void runJobs(std::size_t count, int threads, const std::function<void(std::size_t)>& job);

}  // namespace frontend
