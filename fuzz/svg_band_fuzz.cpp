// SVG pictures cut into bands, as the window rasterises large ones on worker
// threads: whatever the text, a piece is copied only inside both surfaces (the
// sanitizers see every copy), a piece outside its picture is refused, and
// nothing may crash, hang or leak.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "svg_raster.h"

namespace {

// Small sizes, so that an input is rasterised many times a second.
struct Ask {
    int width, height;
};
constexpr Ask kAsks[] = {{97, 0}, {0, 61}};
constexpr long long kMostPixels = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string svg(reinterpret_cast<const char*>(data), size);
    const frontend::SvgSize own = frontend::svgSize(svg);
    if (!(own.width > 0.0f && own.height > 0.0f && own.viewW > 0.0f && own.viewH > 0.0f)) return 0;
    frontend::libraryAgrees(svg, own);
    for (const Ask& ask : kAsks) {
        // Every picture is cut, also one the game would draw whole: the band
        // path must be safe for any text.
        const frontend::SvgLayout layout = frontend::svgLayout(own, ask.width, ask.height);
        if (layout.width <= 0 || layout.height <= 0 ||
            static_cast<long long>(layout.width) * layout.height > kMostPixels)
            continue;
        SDL_Surface* into =
            SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (into == nullptr) continue;
        const int along = layout.byWidth ? layout.height : layout.width;
        const int pieces = along < 3 ? 1 : 3;
        for (int p = 0, start = 0; p < pieces; ++p) {
            const int length = along / pieces + (p < along % pieces ? 1 : 0);
            std::string error;
            const frontend::Piece done = frontend::rasterisePiece(svg, own, layout, start, length, into, error);
            if (done == frontend::Piece::Failed && error.empty()) __builtin_trap();  // a failure says why
            start += length;
        }
        // A piece reaching past the picture is refused before anything is drawn.
        std::string error;
        if (frontend::rasterisePiece(svg, own, layout, along - 1, 2, into, error) != frontend::Piece::Failed)
            __builtin_trap();
        SDL_FreeSurface(into);
    }
    return 0;
}
