#include "world_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/components.h"
#include "engine/photo_album.h"
#include "engine/world.h"
#include "notices.h"

namespace frontend {

namespace {

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Rect pixelRect(const engine::Rect& r) {
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Texture* makeDot(SDL_Renderer* renderer) {
    const int n = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < n; ++y) {
        auto* row = reinterpret_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < n; ++x) {
            const float side = static_cast<float>(n);
            const float dx = (static_cast<float>(x) + 0.5f) / side * 2.0f - 1.0f,
                        dy = (static_cast<float>(y) + 0.5f) / side * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp((1.0f - d) * 2.5f, 0.0f, 1.0f);
            row[4 * x + 0] = 255;
            row[4 * x + 1] = 255;
            row[4 * x + 2] = 255;
            row[4 * x + 3] = static_cast<Uint8>(a * 255.0f);
        }
    }
    SDL_UnlockSurface(s);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    if (t != nullptr) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

}  // namespace

WorldRenderer::WorldRenderer(SDL_Renderer* renderer, NoticeBoard& notices, int rasterThreads)
    : renderer_(renderer),
      notices_(notices),
      sprites_(renderer, notices, rasterThreads),
      texts_(renderer, notices),
      turns_(renderer),
      backdrop_(renderer),
      software_(drawsInSoftware(renderer)) {
    dot_ = makeDot(renderer_);
}

WorldRenderer::~WorldRenderer() {
    if (dot_ != nullptr) SDL_DestroyTexture(dot_);
}

void WorldRenderer::draw(const engine::World& world, std::span<const OverlayShape> overlay, bool sceneOnly) {
    builder_.build(world, list_);
    if (sceneOnly) {
        // A picture: the world pass without what the album leaves out (the caption).
        list_.items.resize(list_.worldItems);
        const engine::PhotoAlbum& album = engine::photoAlbum(const_cast<engine::World&>(world));
        std::erase_if(list_.items,
                      [&](const DrawItem& item) { return item.object != nullptr && album.leavesOut(*item.object); });
        overlay = {};
    }
    requests_.clear();
    requests_.reserve(list_.items.capacity());
    for (const DrawItem& item : list_.items)
        if (item.kind == DrawItem::Kind::Picture)
            requests_.push_back({item.sprite, item.fullWidth, item.fullHeight, item.drawer});
    sprites_.prepare(requests_);
    drawnTexts_.clear();

    // Every item resolved once (its texture, baked tint, turned copy, text),
    // before anything is drawn.
    layers_.clear();
    layers_.reserve(list_.items.capacity());
    for (const DrawItem& item : list_.items) {
        Layer& layer = layers_.emplace_back();
        layer.item = item;
        if (item.kind == DrawItem::Kind::Text && item.text != nullptr) layer.textHash = textHash(item.text->text);
        layer.op = resolve(item);
    }

    const engine::Camera& camera = const_cast<engine::World&>(world).camera();
    const engine::Color bg = camera.background;
    FrameStart start;
    SDL_GetRendererOutputSize(renderer_, &start.width, &start.height);
    start.view = pixelRect(camera.viewport());
    start.background = {byte(bg.r), byte(bg.g), byte(bg.b), 255};
    if (software_ && !sceneOnly) {
        // A texture destroyed since the last frame may have left its address
        // to a new one with other pixels: nothing kept is trusted then.
        const std::uint64_t dropped = sprites_.texturesDropped() + texts_.texturesDropped() + turns_.texturesDropped();
        if (dropped != texturesDropped_) backdrop_.clear();
        texturesDropped_ = dropped;
        backdrop_.reserve(layers_.capacity());
        backdrop_.draw(start, layers_);
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
        drawFrameStart(renderer_, start);
        for (const Layer& layer : layers_) runOp(renderer_, layer.op);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);

    for (const OverlayShape& s : overlay) {
        const Quad q{{s.rect.x, s.rect.y}, {s.rect.w, 0.0f}, {0.0f, s.rect.h}};
        if (s.fill.a > 0.0f) runOp(renderer_, fillOp(q, s.fill));
        if (!s.label.empty()) runOp(renderer_, textOp(s.label, s.labelPixels, q, s.labelColor, nullptr));
    }

    sprites_.endFrame();
    texts_.endFrame();
    turns_.endFrame();
}

DrawOp WorldRenderer::resolve(const DrawItem& item) {
    switch (item.kind) {
        case DrawItem::Kind::Picture: {
            const SDL_Color mod{byte(item.color.r), byte(item.color.g), byte(item.color.b), byte(item.color.a)};
            const bool upright =
                item.quad.rectangular() && !item.quad.mirrored() && std::fabs(item.quad.angleDegrees()) < 0.01;
            const SpriteCache::Picture p =
                sprites_.picture(item.sprite, item.fullWidth, item.fullHeight, item.drawer, mod, upright);
            if (p.texture == nullptr) {
                DrawOp none;
                none.settled = !p.waiting;  // a picture still to come is not kept
                return none;
            }
            const int tw = p.width, th = p.height;
            const int sw = std::max(1, static_cast<int>(std::lround(item.fill * static_cast<float>(tw))));
            // Rasterised for this size (to the pixel the rasteriser rounds
            // up, and the half pixel the size is rounded by): copied unscaled,
            // also the part of it a partly filled image shows.
            CopyHints hints;
            if (std::fabs(static_cast<float>(tw) - item.fullWidth) <= 1.5f &&
                std::fabs(static_cast<float>(th) - item.fullHeight) <= 1.5f) {
                hints.width = std::min(sw, tw);
                hints.height = th;
            }
            const TurnCache::Source what{item.sprite, tw, th};
            if (p.steady) hints.turnable = &what;
            const engine::Color color = p.tintBaked ? engine::Color{1.0f, 1.0f, 1.0f, 1.0f} : item.color;
            DrawOp op = copyOp(p.texture, SDL_Rect{0, 0, std::min(sw, tw), th}, item.quad, color, hints);
            op.settled = p.steady;
            return op;
        }
        case DrawItem::Kind::Dot:
            if (dot_ == nullptr) return {};
            return copyOp(dot_, SDL_Rect{0, 0, 64, 64}, item.quad, item.color, CopyHints{});
        case DrawItem::Kind::Solid:
            return fillOp(item.quad, item.color);
        case DrawItem::Kind::Text:
            if (item.text == nullptr) return {};
            return textOp(item.text->text, item.fontPixels, item.quad, item.color, item.object);
    }
    return {};
}

DrawOp WorldRenderer::copyOp(SDL_Texture* texture, const SDL_Rect& source, const Quad& quad, engine::Color color,
                             const CopyHints& hints) {
    float w = quad.width(), h = quad.height();
    if (w < 0.25f || h < 0.25f) return {};
    // Skewed (a rotated child of a parent scaled unevenly): two triangles.
    if (!quad.rectangular()) return trianglesOp(texture, source, quad, color);
    if (hints.width > 0 && hints.height > 0) {
        w = static_cast<float>(hints.width);
        h = static_cast<float>(hints.height);
    }
    DrawOp op;
    op.texture = texture;
    op.mod = {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    op.source = source;
    const engine::Vec2 c = quad.centre();
    op.dst = {c.x - 0.5f * w, c.y - 0.5f * h, w, h};
    double angle = quad.angleDegrees();
    int flip = quad.mirrored() ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    // Upside-down and mirrored is a plain left-right mirror; drawn
    // without rotation, which is faster and sharper.
    if (flip == SDL_FLIP_VERTICAL && std::fabs(std::fabs(angle) - 180.0) < 0.01) {
        angle = 0.0;
        flip = SDL_FLIP_HORIZONTAL;
    }
    if (std::fabs(angle) < 0.01 && flip == SDL_FLIP_NONE) {
        // The software renderer scales a blended or tinted copy through
        // temporary surfaces, made and freed on every copy: drawn as two
        // triangles instead, which allocate nothing (a size changing in a
        // tween, a texture of another size).
        if (software_ && scaled(source, op.dst)) return trianglesOp(texture, source, quad, color);
        op.kind = DrawOp::Kind::Copy;
        return op;
    }
    if (hints.turnable != nullptr && turns_.place(texture, *hints.turnable, source, op.dst, angle,
                                                  static_cast<SDL_RendererFlip>(flip), op.texture, op.to)) {
        op.kind = DrawOp::Kind::CopyAt;
        return op;
    }
    // Not from a turned copy (its size still changing, or past the copies'
    // budget): the software renderer turns a copy through temporary
    // surfaces, so while turned copies are kept such a picture is drawn as
    // two triangles, which allocate nothing. (With the turn cache off, as
    // the tests that compare with the exact drawing turn it, it is drawn
    // exactly.)
    if (software_ && turns_.enabled()) return trianglesOp(texture, source, quad, color);
    op.kind = DrawOp::Kind::CopyTurned;
    op.angle = angle;
    op.flip = static_cast<SDL_RendererFlip>(flip);
    return op;
}

bool WorldRenderer::scaled(const SDL_Rect& source, const SDL_FRect& dst) const {
    // As the software renderer rounds a copy's rectangle.
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    return static_cast<int>(dst.w * sx) != source.w || static_cast<int>(dst.h * sy) != source.h;
}

DrawOp WorldRenderer::trianglesOp(SDL_Texture* texture, const SDL_Rect& source, const Quad& quad, engine::Color color) {
    int tw = 1, th = 1;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
    const float u0 = static_cast<float>(source.x) / fw, u1 = static_cast<float>(source.x + source.w) / fw;
    const float v0 = static_cast<float>(source.y) / fh, v1 = static_cast<float>(source.y + source.h) / fh;
    const SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    const engine::Vec2 o = quad.origin;
    // The software renderer makes two triangles that form an upright
    // rectangle a rectangle copy again (scaled through temporary surfaces):
    // the last corner is moved by 1/256 of a pixel, finer than its
    // rasteriser's half pixels, so that they stay triangles.
    const float nudge = software_ ? 1.0f / 256.0f : 0.0f;
    DrawOp op;
    op.kind = DrawOp::Kind::Triangles;
    op.texture = texture;
    op.corners[0] = {{o.x, o.y}, c, {u0, v0}};
    op.corners[1] = {{o.x + quad.ex.x, o.y + quad.ex.y}, c, {u1, v0}};
    op.corners[2] = {{o.x + quad.ey.x, o.y + quad.ey.y}, c, {u0, v1}};
    op.corners[3] = {{o.x + quad.ex.x + quad.ey.x + nudge, o.y + quad.ex.y + quad.ey.y}, c, {u1, v1}};
    return op;
}

DrawOp WorldRenderer::fillOp(const Quad& quad, engine::Color color) {
    DrawOp op;
    op.mod = {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    if (quad.axisAligned()) {
        op.kind = DrawOp::Kind::Fill;
        op.dst = {quad.origin.x, quad.origin.y, quad.ex.x, quad.ey.y};
        return op;
    }
    const engine::Vec2 o = quad.origin;
    op.kind = DrawOp::Kind::FillTriangles;
    op.corners[0] = {{o.x, o.y}, op.mod, {0, 0}};
    op.corners[1] = {{o.x + quad.ex.x, o.y + quad.ex.y}, op.mod, {0, 0}};
    op.corners[2] = {{o.x + quad.ey.x, o.y + quad.ey.y}, op.mod, {0, 0}};
    op.corners[3] = {{o.x + quad.ex.x + quad.ey.x, o.y + quad.ex.y + quad.ey.y}, op.mod, {0, 0}};
    return op;
}

DrawOp WorldRenderer::textOp(const std::string& text, float pixels, const Quad& box, engine::Color color,
                             const engine::GameObject* object) {
    const int px = static_cast<int>(std::lround(pixels));
    if (px < TextCache::kMinPixels) return {};
    const float bw = box.width(), bh = box.height();
    const TextCache::Rendered r = texts_.text(text, px, static_cast<int>(bw), static_cast<int>(bh));
    if (r.texture == nullptr) return {};
    // The text's own rectangle, centred in the box and turned with it.
    const engine::Vec2 ux = bw > 0 ? engine::Vec2{box.ex.x / bw, box.ex.y / bw} : engine::Vec2{1, 0};
    const engine::Vec2 uy = bh > 0 ? engine::Vec2{box.ey.x / bh, box.ey.y / bh} : engine::Vec2{0, 1};
    const engine::Vec2 c = box.centre();
    const float tw = static_cast<float>(r.width), th = static_cast<float>(r.height);
    Quad q;
    q.origin = {c.x - 0.5f * (ux.x * tw + uy.x * th), c.y - 0.5f * (ux.y * tw + uy.y * th)};
    q.ex = {ux.x * tw, ux.y * tw};
    q.ey = {uy.x * th, uy.y * th};
    CopyHints hints;
    hints.width = r.width;  // rendered at its own size
    hints.height = r.height;
    drawnTexts_.push_back({object, q, box, r.pixels});
    return copyOp(r.texture, SDL_Rect{0, 0, r.width, r.height}, q, color, hints);
}

bool WorldRenderer::readPixels(Pixels& out, std::string& error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, out.rgb.data(), w * 3) != 0) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    return true;
}

namespace {

// An SDL stream that appends what is written to a string.
SDL_RWops* intoString(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* r) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* r, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* r, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(r->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    rw->close = [](SDL_RWops* r) -> int {
        SDL_FreeRW(r);
        return 0;
    };
    return rw;
}

// Writes `bytes` to `file`, every write checked (a full disk, /dev/full); a
// file left half written is removed.
bool writeWhole(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    const int why = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    error = "cannot write " + file.string() + ": " + std::strerror(written ? errno : why);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    return false;
}

}  // namespace

namespace {

// Rows of RGB bytes as a PNG's bytes.
bool pngOfPixels(WorldRenderer::Pixels& px, std::string& png, std::string& error) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(px.rgb.data(), px.width, px.height, 24, px.width * 3, SDL_PIXELFORMAT_RGB24);
    if (s == nullptr) {
        error = std::string("cannot make a picture of the frame: ") + SDL_GetError();
        return false;
    }
    SDL_RWops* rw = intoString(png);
    const bool encoded = rw != nullptr && IMG_SavePNG_RW(s, rw, 1) == 0 && !png.empty();
    SDL_FreeSurface(s);
    if (!encoded) error = std::string("cannot make a picture of the frame: ") + IMG_GetError();
    return encoded;
}

}  // namespace

bool WorldRenderer::encodePng(const engine::Rect& view, std::string& png, int& width, int& height, std::string& error) {
    Pixels all;
    if (!readPixels(all, error)) return false;
    const SDL_Rect r = pixelRect(view);
    const int x0 = std::clamp(r.x, 0, all.width), y0 = std::clamp(r.y, 0, all.height);
    const int x1 = std::clamp(r.x + r.w, x0, all.width), y1 = std::clamp(r.y + r.h, y0, all.height);
    if (x1 <= x0 || y1 <= y0) {
        error = "the view has no size";
        return false;
    }
    Pixels px;
    px.width = x1 - x0;
    px.height = y1 - y0;
    const size_t row = static_cast<size_t>(px.width) * 3;
    px.rgb.resize(row * static_cast<size_t>(px.height));
    for (int y = y0; y < y1; ++y)
        std::memcpy(
            px.rgb.data() + static_cast<size_t>(y - y0) * row,
            all.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(all.width) + static_cast<size_t>(x0)) * 3,
            row);
    width = px.width;
    height = px.height;
    return pngOfPixels(px, png, error);
}

bool WorldRenderer::savePng(const std::filesystem::path& file, std::string& error) {
    Pixels px;
    if (!readPixels(px, error)) return false;
    // Made in memory, then written with every write checked: the image
    // library's own file writing does not tell a write that failed.
    std::string png;
    if (!pngOfPixels(px, png, error)) {
        error = "cannot write " + file.string() + ": " + error;
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return writeWhole(file, png, error);
}

}  // namespace frontend
