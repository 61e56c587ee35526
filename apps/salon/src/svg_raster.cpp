#include "svg_raster.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace frontend {

namespace {

constexpr int kPieceOverlap = 4;    // pixels
constexpr float kMostUnits = 1e7f;  // the largest size or place an SVG's tag may say

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Where attribute `name` of `tag` is: [begin, end) spans from the white space
// before the name to the closing quote; `value` is what is between the quotes.
struct Attribute {
    size_t begin = std::string::npos;
    size_t end = 0;
    std::string value;
};

Attribute findAttribute(const std::string& tag, const std::string& name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string::npos) {
        const bool starts = at > 0 && space(tag[at - 1]);
        size_t p = at + name.size();
        at = p;
        if (!starts) continue;
        while (p < tag.size() && space(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && space(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        const size_t close = tag.find(tag[p], p + 1);
        if (close == std::string::npos) return {};
        Attribute a;
        a.begin = at - name.size() - 1;
        a.end = close + 1;
        a.value = tag.substr(p + 1, close - p - 1);
        return a;
    }
    return {};
}

// The <svg ...> tag without its '>': [open, close).
bool svgTag(const std::string& svg, size_t& open, size_t& close) {
    open = svg.find("<svg");
    if (open == std::string::npos) return false;
    close = svg.find('>', open);
    return close != std::string::npos;
}

// A length in pixels ("720", "720px"); false for other units.
bool pixels(const std::string& text, float& value) {
    const char* c = text.c_str();
    char* end = nullptr;
    value = std::strtof(c, &end);
    if (end == c) return false;
    while (*end != '\0' && space(*end)) ++end;
    return *end == '\0' || std::strcmp(end, "px") == 0;
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The SVG with its own size and viewBox replaced: the part (x, y, w, h) of
// its view, w x h units large, or `pw` x `ph` pixels large with the view
// stretched to fill them when given.
std::string withView(const std::string& svg, float x, float y, float w, float h, float pw = 0.0f, float ph = 0.0f) {
    size_t open = 0, close = 0;
    if (!svgTag(svg, open, close)) return svg;
    std::string tag = svg.substr(open, close - open);
    const bool selfClosing = !tag.empty() && tag.back() == '/';
    if (selfClosing) tag.pop_back();
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"}) {
        const Attribute a = findAttribute(tag, name);
        if (a.begin != std::string::npos) tag.erase(a.begin, a.end - a.begin);
    }
    const bool stretched = pw > 0.0f && ph > 0.0f;
    tag += " width=\"" + number(stretched ? pw : w) + "\" height=\"" + number(stretched ? ph : h) + "\" viewBox=\"" +
           number(x) + " " + number(y) + " " + number(w) + " " + number(h) + "\"";
    if (stretched) tag += " preserveAspectRatio=\"none\"";
    if (selfClosing) tag += '/';
    return svg.substr(0, open) + tag + svg.substr(close);
}

SDL_Surface* load(const std::string& bytes, bool svg, int width, int height, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* s = svg ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (s == nullptr) error = IMG_GetError();
    return s;
}

SDL_Surface* toArgb(SDL_Surface* s, std::string& error) {
    if (s == nullptr || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (argb == nullptr) error = SDL_GetError();
    return argb;
}

}  // namespace

SvgSize svgSize(const std::string& svg) {
    SvgSize out;
    size_t open = 0, close = 0;
    if (!svgTag(svg, open, close)) return out;
    const std::string tag = svg.substr(open, close - open);
    const Attribute w = findAttribute(tag, "width"), h = findAttribute(tag, "height");
    out.width = w.begin != std::string::npos ? std::strtof(w.value.c_str(), nullptr) : 0.0f;
    out.height = h.begin != std::string::npos ? std::strtof(h.value.c_str(), nullptr) : 0.0f;
    const Attribute vb = findAttribute(tag, "viewBox");
    float v[4] = {0, 0, 0, 0};
    bool view = vb.begin != std::string::npos;
    const char* c = vb.value.c_str();
    for (float& x : v) {
        if (!view) break;
        char* end = nullptr;
        x = std::strtof(c, &end);
        if (end == c) view = false;
        c = end;
        while (*c == ',' || space(*c)) ++c;
    }
    // Sizes past any picture's (1e38 is infinite as a float) say nothing.
    const auto sane = [](float x) { return std::isfinite(x) && std::fabs(x) <= kMostUnits; };
    if (!sane(out.width) || !sane(out.height)) out.width = out.height = 0.0f;
    view = view && v[2] > 0.0f && v[3] > 0.0f && sane(v[0]) && sane(v[1]) && sane(v[2]) && sane(v[3]);
    if (!(out.width > 0.0f && out.height > 0.0f)) {
        if (!view) return out;
        out.width = v[2];
        out.height = v[3];
    }
    if (!view) return out;
    out.viewX = v[0];
    out.viewY = v[1];
    out.viewW = v[2];
    out.viewH = v[3];
    // Cut only what maps its view onto its size plainly: pixel sizes (or
    // none) of the view's own shape, so that no alignment moves the picture.
    float pw = 0.0f, ph = 0.0f;
    const bool sized = w.begin != std::string::npos || h.begin != std::string::npos;
    const bool plain = !sized || (pixels(w.value, pw) && pixels(h.value, ph) && pw > 0.0f && ph > 0.0f);
    out.cuttable = plain && std::fabs(out.width * v[3] - out.height * v[2]) <= 1e-4f * out.width * v[3];
    // A nested <svg> may give the picture another size: the SVG library
    // takes the last one's. Such a picture is rasterised whole.
    if (svg.find("<svg", close) != std::string::npos) out.cuttable = false;
    return out;
}

SvgLayout svgLayout(const SvgSize& size, int width, int height) {
    // As the SVG loader lays it out: one scale from the side asked for, the
    // other side rounded up.
    SvgLayout out;
    if (!(size.width > 0.0f && size.height > 0.0f)) return out;
    out.byWidth = width > 0;
    out.scale = out.byWidth ? static_cast<float>(width) / size.width : static_cast<float>(height) / size.height;
    const float w = std::ceil(size.width * out.scale), h = std::ceil(size.height * out.scale);
    // A side past what an int holds is no layout at all.
    if (!(w >= 0.0f && h >= 0.0f && w < 2e9f && h < 2e9f)) return SvgLayout{};
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return out;
}

SDL_Surface* rasterise(const std::string& bytes, bool svg, int width, int height, std::string& error) {
    return toArgb(load(bytes, svg, width, height, error), error);
}

SDL_Surface* rasteriseStretched(const std::string& svg, const SvgSize& size, int width, int height,
                                std::string& error) {
    if (!(size.viewW > 0.0f && size.viewH > 0.0f) || width <= 0 || height <= 0) {
        error = "a picture without a view to stretch";
        return nullptr;
    }
    const std::string stretched = withView(svg, size.viewX, size.viewY, size.viewW, size.viewH,
                                           static_cast<float>(width), static_cast<float>(height));
    return rasterise(stretched, true, width, height, error);
}

bool libraryAgrees(const std::string& svg, const SvgSize& size) {
    // Fitted into a small square, the picture's shape shows to a pixel of
    // 256: enough to tell a nested or misread size from the real one (the
    // library rounds as svgLayout() does, so a size read alike comes out
    // exactly alike).
    constexpr int kProbe = 256;
    if (!(size.width > 0.0f && size.height > 0.0f)) return false;
    const float scale = std::min(static_cast<float>(kProbe) / size.width, static_cast<float>(kProbe) / size.height);
    const float w = std::ceil(size.width * scale), h = std::ceil(size.height * scale);
    if (!(w >= 0.0f && h >= 0.0f && w <= kProbe && h <= kProbe)) return false;
    std::string error;
    SDL_Surface* s = rasterise(svg, true, kProbe, kProbe, error);
    if (s == nullptr) return false;
    const bool same = s->w == static_cast<int>(w) && s->h == static_cast<int>(h);
    SDL_FreeSurface(s);
    return same;
}

Piece rasterisePiece(const std::string& svg, const SvgSize& size, const SvgLayout& layout, int start, int length,
                     SDL_Surface* into, std::string& error) {
    const int across = layout.byWidth ? layout.width : layout.height;
    const int whole = layout.byWidth ? layout.height : layout.width;
    if (into == nullptr || into->format->BytesPerPixel != 4 || start < 0 || length <= 0 || length > whole - start ||
        !(size.viewW > 0.0f && size.viewH > 0.0f) || !(layout.scale > 0.0f)) {
        error = "a piece outside its picture";
        return Piece::Failed;
    }
    // Pixels per unit of the view. The piece is rasterised with a few pixels
    // more on either side, so that its edges are antialiased as the whole
    // picture's inside is, and only its own part is kept.
    const float unit =
        layout.byWidth ? layout.scale * size.width / size.viewW : layout.scale * size.height / size.viewH;
    const int before = std::min(start, kPieceOverlap);
    const int after = std::min(std::max(0, whole - start - length), kPieceOverlap);
    const float from = static_cast<float>(start - before) / unit;
    const float span = static_cast<float>(before + length + after) / unit;
    std::string piece;
    SDL_Surface* s = nullptr;
    // Asked for within a box a pixel or two longer than the piece, so that
    // however the library reads the SVG the piece it makes is no larger.
    const int box = before + length + after + 2;
    if (layout.byWidth) {
        piece = withView(svg, size.viewX, size.viewY + from, size.viewW, span);
        s = rasterise(piece, true, static_cast<int>(std::lround(layout.scale * size.width)), box, error);
    } else {
        piece = withView(svg, size.viewX + from, size.viewY, span, size.viewH);
        s = rasterise(piece, true, box, static_cast<int>(std::lround(layout.scale * size.height)), error);
    }
    if (s == nullptr) return Piece::Failed;
    // The piece as the SVG library laid it out: as wide as the picture (as
    // high, by columns) and as long as asked, to the pixel it rounds up. An
    // SVG the library reads otherwise than svgSize() (a nested <svg> with a
    // size of its own) comes back another size: nothing of it is kept.
    const int pieceAcross = layout.byWidth ? s->w : s->h;
    const int pieceAlong = layout.byWidth ? s->h : s->w;
    if (pieceAcross != across || pieceAcross != (layout.byWidth ? into->w : into->h) || pieceAlong < before + length ||
        pieceAlong > before + length + after + 1) {
        SDL_FreeSurface(s);
        return Piece::Mismatch;
    }
    // Its own rows (or columns), after the overlap, each copy inside both
    // surfaces.
    const int x0 = layout.byWidth ? 0 : start, y0 = layout.byWidth ? start : 0;
    const int sx = layout.byWidth ? 0 : before, sy = layout.byWidth ? before : 0;
    const int rows = std::min({layout.byWidth ? length : s->h, s->h - sy, into->h - y0});
    const int cols = std::min({layout.byWidth ? s->w : length, s->w - sx, into->w - x0});
    for (int y = 0; y < rows && cols > 0; ++y) {
        const auto* src = static_cast<const Uint8*>(s->pixels) +
                          static_cast<size_t>(y + sy) * static_cast<size_t>(s->pitch) + static_cast<size_t>(sx) * 4;
        auto* dst = static_cast<Uint8*>(into->pixels) + static_cast<size_t>(y0 + y) * static_cast<size_t>(into->pitch) +
                    static_cast<size_t>(x0) * 4;
        std::memcpy(dst, src, static_cast<size_t>(cols) * 4);
    }
    SDL_FreeSurface(s);
    return Piece::Done;
}

namespace {

// SDL keeps one pixel format a kind, shared by every surface of that kind
// and counted: the first surface of a kind makes it, the last one freed frees
// it. The count is kept under SDL's own spin lock, which a thread checker
// cannot see, so a format made on one worker and freed on another looks like
// a race. Holding the kinds the rasteriser's surfaces use (the SVG library's
// RGBA and our ARGB) for the whole run, taken on the thread that starts the
// workers, means no worker ever makes or frees one (and none is made again
// for every picture).
void holdSharedPixelFormats() {
    struct Held {
        SDL_PixelFormat* formats[2] = {SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888),
                                       SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32)};
        Held() = default;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() {
            for (SDL_PixelFormat* f : formats) SDL_FreeFormat(f);  // (null is ignored)
        }
    };
    static const Held held;
}

}  // namespace

void runJobs(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    if (count == 0) return;  // (and the helpers' count below would wrap)
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
    };
    const std::size_t helpers = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, threads))) - 1;
    if (helpers > 0) holdSharedPixelFormats();
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            pool.emplace_back([&work] {
                work();
                SDL_TLSCleanup();  // SDL's error text of this thread, which is not SDL's own
            });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the others share the work
        }
    }
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace frontend
