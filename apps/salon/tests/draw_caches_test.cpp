// The shortcuts of the software path draw what the plain way draws: turned
// copies against SDL's exact turning, pictures rasterised in bands on worker
// threads against one raster on the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/components.h"
#include "notices.h"
#include "support.h"
#include "svg_raster.h"

using namespace testing_support;

namespace {

struct Difference {
    double mean = 0.0;  // per channel, over the box
    int visible = 0;    // pixels where a channel differs by more than 64
    int area = 0;
    int largest = 0;
};

Difference compare(const frontend::WorldRenderer::Pixels& a, const frontend::WorldRenderer::Pixels& b,
                   const SDL_Rect& box) {
    Difference d;
    long long sum = 0;
    for (int y = std::max(0, box.y); y < std::min(a.height, box.y + box.h); ++y)
        for (int x = std::max(0, box.x); x < std::min(a.width, box.x + box.w); ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3;
            int most = 0;
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(a.rgb[i + c] - b.rgb[i + c]);
                sum += diff;
                most = std::max(most, diff);
            }
            d.largest = std::max(d.largest, most);
            if (most > 64) ++d.visible;
            ++d.area;
        }
    d.mean = d.area > 0 ? static_cast<double>(sum) / (3.0 * d.area) : 0.0;
    return d;
}

frontend::Options empty() {
    frontend::Options o;
    o.contentDirectory = fixtureContent();
    o.scene = "Empty";
    return o;  // 540 x 810: 81 pixels a unit
}

}  // namespace

TEST(TurnedCopies, LookLikeTheExactTurnAtTheSizesDrawn) {
    Harness h(empty());
    ASSERT_TRUE(h.ok());
    auto& turns = h.platform().drawer().turns();
    ASSERT_TRUE(turns.enabled()) << "the software renderer should keep turned copies";
    struct Case {
        const char* sprite;
        float width, height;  // in units (81 pixels)
        float angle;
        bool mirrored;
    };
    // The title's rocking buttons, its shaking logo and sparkles, and a large
    // picture, at angles between buckets.
    const Case cases[] = {
        {"btn_play.svg", 2.59f, 2.59f, -7.3f, false},  {"btn_play.svg", 2.59f, 2.59f, 13.9f, true},
        {"btn_rate.svg", 1.67f, 1.67f, -19.6f, false}, {"title.svg", 4.2f, 2.1f, 1.13f, false},
        {"star.svg", 0.95f, 0.95f, 33.3f, true},       {"character.svg", 3.4f, 4.25f, -2.71f, false},
        {"sparkle.svg", 0.3f, 0.3f, 61.7f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite) + " at " + std::to_string(c.angle));
        engine::GameObject& o = h.world().createObject("turned");
        auto& r = o.add<engine::SpriteRenderer>();
        r.sprite = h.world().assets().addSprite(c.sprite, gameContent() / "sprites" / c.sprite);
        r.size = {c.width, c.height};
        o.transform().setLocalEulerAngles({0, 0, c.angle});
        if (c.mirrored) o.transform().setLocalScale({-1, 1, 1});
        const auto made = turns.copiesMade();
        h.frames(static_cast<int>(frontend::SpriteCache::kSettleFrames) + 2);  // the size is steady
        const auto bucketed = h.capture();
        EXPECT_EQ(turns.copiesMade(), made + 1) << "drawn from one turned copy";
        turns.setEnabled(false);
        const auto exact = h.capture();
        turns.setEnabled(true);

        const float diagonal = std::hypot(c.width, c.height) * 81.0f;
        const SDL_Rect box{static_cast<int>(270 - diagonal / 2) - 2, static_cast<int>(405 - diagonal / 2) - 2,
                           static_cast<int>(diagonal) + 4, static_cast<int>(diagonal) + 4};
        const Difference d = compare(bucketed, exact, box);
        // A pixel's shift at the edges would be ten times as much.
        EXPECT_LT(d.mean, 1.0) << "largest " << d.largest << ", " << d.visible << " of " << d.area;
        EXPECT_LE(d.visible, d.area / 1000) << "mean " << d.mean << ", largest " << d.largest;
        h.world().destroy(o);
        h.frames(1);
    }
}

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How many pixels of two ARGB8888 surfaces of one size differ by more than
// `tolerance` in some channel.
int pixelsDiffering(SDL_Surface* a, SDL_Surface* b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* pa = static_cast<const Uint8*>(a->pixels) + static_cast<size_t>(y) * static_cast<size_t>(a->pitch);
        const auto* pb = static_cast<const Uint8*>(b->pixels) + static_cast<size_t>(y) * static_cast<size_t>(b->pitch);
        for (int x = 0; x < a->w; ++x) {
            int most = 0;
            for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(pa[4 * x + c] - pb[4 * x + c]));
            if (most > tolerance) ++n;
        }
    }
    return n;
}

}  // namespace

TEST(Rasterising, PiecesPutTogetherAreTheWholePicture) {
    struct Case {
        std::filesystem::path file;
        int width, height;  // one of them 0, as the sprite cache asks
        int pieces;
    };
    const Case cases[] = {
        {gameContent() / "sprites" / "bg_salon.svg", 540, 0, 8},   // the title's background, in bands of rows
        {gameContent() / "sprites" / "bg_salon.svg", 333, 0, 3},   // rows that do not divide evenly
        {gameContent() / "sprites" / "character.svg", 0, 344, 3},  // by its height: bands of columns
        {fixtureContent() / "sprites" / "quadrants.svg", 97, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string svg = readFile(c.file);
        const frontend::SvgSize size = frontend::svgSize(svg);
        ASSERT_TRUE(size.cuttable);
        std::string error;
        SDL_Surface* whole = frontend::rasterise(svg, true, c.width, c.height, error);
        ASSERT_NE(whole, nullptr) << error;
        const frontend::SvgLayout layout = frontend::svgLayout(size, c.width, c.height);
        EXPECT_EQ(layout.width, whole->w);
        EXPECT_EQ(layout.height, whole->h);
        SDL_Surface* joined = SDL_CreateRGBSurfaceWithFormat(0, whole->w, whole->h, 32, SDL_PIXELFORMAT_ARGB8888);
        const int along = layout.byWidth ? layout.height : layout.width;
        for (int p = 0, start = 0; p < c.pieces; ++p) {
            const int length = along / c.pieces + (p < along % c.pieces ? 1 : 0);
            ASSERT_EQ(frontend::rasterisePiece(svg, size, layout, start, length, joined, error), frontend::Piece::Done)
                << error;
            start += length;
        }
        // An edge that falls exactly on one of the rasteriser's five
        // subsamples a pixel may round the other way: a fifth of a step (two
        // where edges meet), along a row or two at most.
        EXPECT_EQ(pixelsDiffering(whole, joined, 110), 0);
        EXPECT_LE(pixelsDiffering(whole, joined, 2), 2 * std::max(whole->w, whole->h));
        SDL_FreeSurface(joined);
        SDL_FreeSurface(whole);
    }
    // What cannot be cut plainly is not.
    EXPECT_FALSE(frontend::svgSize("<svg width=\"10cm\" height=\"5cm\" viewBox=\"0 0 100 50\"></svg>").cuttable);
    EXPECT_FALSE(frontend::svgSize("<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 50\"></svg>").cuttable);
    EXPECT_FALSE(frontend::svgSize("<svg width=\"100\" height=\"50\"></svg>").cuttable);
    EXPECT_TRUE(frontend::svgSize("<svg viewBox=\"0 0 100 50\"></svg>").cuttable);
    EXPECT_FALSE(frontend::svgSize("<svg viewBox=\"0 0 100 50\"><svg width=\"98\" height=\"50\"/></svg>").cuttable);
    // A size a float cannot hold (the fuzz target's find) says nothing, and
    // lays out as nothing.
    for (const char* huge : {"<svg width=\"6\" height=\"80\" viewBox=\"0 0 601e38 80\"/>",
                             "<svg width=\"1e39\" height=\"80\"/>", "<svg viewBox=\"0 0 60 1e30\"/>"}) {
        const frontend::SvgSize size = frontend::svgSize(huge);
        EXPECT_FALSE(size.cuttable) << huge;
        frontend::libraryAgrees(huge, size);  // no conversion out of range on the way
        const frontend::SvgLayout layout = frontend::svgLayout(size, 97, 0);
        EXPECT_GE(layout.width, 0) << huge;
        EXPECT_LE(static_cast<long long>(layout.width) * layout.height, 97LL * 97 * 100) << huge;
    }
}

namespace {

bool blank(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        for (int x = 0; x < 4 * s->w; ++x)
            if (row[x] != 0) return false;
    }
    return true;
}

// A w x h picture whose inner <svg> may say another size: the SVG library
// sizes the picture from that one.
std::string nested(const std::string& inner, int w = 60, int h = 80) {
    const std::string ws = std::to_string(w), hs = std::to_string(h);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + ws + "\" height=\"" + hs + "\" viewBox=\"0 0 " + ws +
           " " + hs + "\"><g>" + inner + "<rect width=\"" + ws + "\" height=\"" + hs + "\" fill=\"#c03\"/></g></svg>";
}

}  // namespace

TEST(Rasterising, APieceTheLibraryLaysOutOtherwiseIsNeverCopiedOutOfItsSurfaces) {
    // The library sizes a picture from its last <svg> tag. A piece of one
    // whose inner tag is narrower came back a pixel or two narrower than the
    // band (or, far narrower, less than the overlap): the count of columns
    // went negative and the copy's length wrapped around.
    struct Case {
        std::string inner;
        bool tiny;  // every piece comes back too small: none is copied
    };
    const Case cases[] = {
        {"<svg width=\"58\" height=\"80\"/>", false},   // a pixel or two narrower
        {"<svg width=\"2\" height=\"80\"/>", true},     // far narrower than the overlap
        {"<svg width=\"60\" height=\"2\"/>", true},     // far lower
        {"<svg width=\"60\" height=\"180\"/>", false},  // taller
        {"< svg width=\"2\" height=\"80\"/>", true},    // a tag the library reads and svgSize() does not
    };
    struct Ask {
        int width, height;
    };
    const Ask asks[] = {{60, 0}, {0, 80}, {30, 0}, {0, 43}};
    EXPECT_TRUE(frontend::libraryAgrees(nested(""), frontend::svgSize(nested(""))));
    for (const Case& c : cases) {
        const std::string svg = nested(c.inner);
        const frontend::SvgSize size = frontend::svgSize(svg);
        EXPECT_FALSE(frontend::libraryAgrees(svg, size)) << c.inner;
        for (const Ask& ask : asks) {
            SCOPED_TRACE(c.inner + " at " + std::to_string(ask.width) + "x" + std::to_string(ask.height));
            const frontend::SvgLayout layout = frontend::svgLayout(size, ask.width, ask.height);
            SDL_Surface* into =
                SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_NE(into, nullptr);
            const int along = layout.byWidth ? layout.height : layout.width;
            for (int p = 0, start = 0; p < 4; ++p) {
                const int length = along / 4 + (p < along % 4 ? 1 : 0);
                std::string error;
                const frontend::Piece done = frontend::rasterisePiece(svg, size, layout, start, length, into, error);
                EXPECT_NE(done, frontend::Piece::Failed) << "piece " << p << " " << error;
                if (c.tiny) {
                    EXPECT_EQ(done, frontend::Piece::Mismatch) << "piece " << p;
                }
                start += length;
            }
            if (c.tiny) {
                EXPECT_TRUE(blank(into)) << "nothing of a piece laid out otherwise is copied";
            }
            // Pieces that do not lie inside the picture are refused.
            for (const auto& [start, length] : {std::pair{-1, 10}, {along - 5, 6}, {0, 0}, {along, 1}}) {
                std::string error;
                EXPECT_EQ(frontend::rasterisePiece(svg, size, layout, start, length, into, error),
                          frontend::Piece::Failed)
                    << start << "+" << length;
            }
            SDL_FreeSurface(into);
        }
    }
}

TEST(Rasterising, APictureWhosePiecesComeBackOtherwiseIsDrawnWholeAtTheLibrarysSize) {
    Harness h(empty());
    ASSERT_TRUE(h.ok());
    TempDir dir;
    const auto file = dir.path() / "spaced.svg";
    const std::string svg = nested("< svg width=\"300\" height=\"2\"/>", 300, 400);  // read by the library alone
    std::ofstream(file) << svg;
    const engine::Sprite sprite = h.world().assets().addSprite("spaced.svg", file);
    frontend::NoticeBoard notices;
    frontend::SpriteCache cache(h.platform().renderer(), notices, 4);
    const frontend::SpriteCache::Request request{sprite, 300.0f, 400.0f, nullptr};
    cache.prepare(std::span(&request, 1));
    EXPECT_EQ(cache.rasterisations(), 1u);
    const frontend::SpriteCache::Picture p = cache.picture(sprite, 300.0f, 400.0f);
    ASSERT_NE(p.texture, nullptr);
    std::string error;
    SDL_Surface* whole = frontend::rasterise(svg, true, 300, 0, error);
    ASSERT_NE(whole, nullptr) << error;
    EXPECT_EQ(p.width, whole->w);
    EXPECT_EQ(p.height, whole->h);
    SDL_FreeSurface(whole);
    EXPECT_EQ(cache.rasterisations(), 1u) << "prepared once, not again when drawn";
    EXPECT_TRUE(notices.take().empty());
}

TEST(Rasterising, WorkerThreadsDrawTheTitleAsTheMainThreadAloneDoes) {
    frontend::Options o;
    o.contentDirectory = gameContent();
    o.scene = "MainScene";
    Harness h(o);
    ASSERT_TRUE(h.ok());
    h.frames(1);
    frontend::NoticeBoard notices;
    frontend::WorldRenderer serial(h.platform().renderer(), notices, 1);
    frontend::WorldRenderer workers(h.platform().renderer(), notices, 4);
    ASSERT_EQ(serial.sprites().threads(), 1);
    ASSERT_EQ(workers.sprites().threads(), 4);
    frontend::WorldRenderer::Pixels a, b;
    std::string error;
    serial.draw(h.world());
    ASSERT_TRUE(serial.readPixels(a, error)) << error;
    workers.draw(h.world());
    ASSERT_TRUE(workers.readPixels(b, error)) << error;
    EXPECT_EQ(serial.sprites().rasterisations(), workers.sprites().rasterisations());
    EXPECT_GE(workers.sprites().rasterisations(), 8u);
    // As above: an antialiasing subsample or two, here and there.
    const Difference d = compare(a, b, SDL_Rect{0, 0, a.width, a.height});
    EXPECT_LE(d.largest, 110) << "mean " << d.mean;
    EXPECT_LT(d.mean, 0.05) << "largest " << d.largest;
}

TEST(Rasterising, TheWorkersRunEveryJobOnceAndNoneWhenThereAreNone) {
    // A frame whose only pictures could not get a surface leaves no job: that
    // once asked for SIZE_MAX threads.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{37}}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        frontend::runJobs(count, 4, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i;
    }
}

// A picture drawn at another shape than its own by more than a pixel is
// rasterised at the drawn shape, its view stretched to fill it, so that it is
// copied unscaled; within a pixel it keeps its shape.
TEST(Rasterising, APictureDrawnAtAnotherShapeIsRasterisedAtThatShape) {
    Harness h(empty());
    ASSERT_TRUE(h.ok());
    const engine::Sprite sprite =
        h.world().assets().addSprite("quadrants.svg", fixtureContent() / "sprites" / "quadrants.svg");
    frontend::NoticeBoard notices;
    frontend::SpriteCache cache(h.platform().renderer(), notices, 1);
    struct Case {
        float width, height;  // drawn (the picture is 100 x 100)
        int textureWidth, textureHeight;
    };
    const Case cases[] = {
        {120, 60, 120, 60},   {60, 120, 60, 120},    // squashed and stretched
        {100, 102, 100, 102}, {102, 100, 102, 100},  // two pixels off its shape
        {100, 101, 101, 101}, {101, 100, 101, 101},  // one pixel off: its own shape, covering the drawn size
    };
    for (const Case& c : cases) {
        const frontend::SpriteCache::Picture p = cache.picture(sprite, c.width, c.height);
        ASSERT_NE(p.texture, nullptr);
        EXPECT_EQ(p.width, c.textureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(p.height, c.textureHeight) << c.width << "x" << c.height;
    }
    // The quadrants fill the stretched raster.
    std::string bytes, error;
    {
        std::ifstream in(fixtureContent() / "sprites" / "quadrants.svg", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    SDL_Surface* s = frontend::rasteriseStretched(bytes, frontend::svgSize(bytes), 120, 60, error);
    ASSERT_NE(s, nullptr) << error;
    ASSERT_EQ(s->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    const auto at = [&](int x, int y) {
        return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0xffffffu;
    };
    EXPECT_EQ(s->w, 120);
    EXPECT_EQ(s->h, 60);
    for (const int edge : {0, 1}) {  // inside each quadrant, at its corners
        EXPECT_EQ(at(edge ? 2 : 28, edge ? 2 : 14), 0xff0000u);
        EXPECT_EQ(at(edge ? 117 : 90, edge ? 2 : 14), 0x00ff00u);
        EXPECT_EQ(at(edge ? 2 : 28, edge ? 57 : 45), 0xffff00u);
        EXPECT_EQ(at(edge ? 117 : 90, edge ? 57 : 45), 0xffffffu);
        EXPECT_EQ(at(edge ? 58 : 28, edge ? 28 : 14), 0xff0000u);  // up to the middle of each side
        EXPECT_EQ(at(edge ? 61 : 90, edge ? 31 : 45), 0xffffffu);
    }
    SDL_FreeSurface(s);
}

namespace {

// `texture` copied at (0, 0) onto grey with `tint`, read back (RGB).
std::vector<Uint8> drawnOnGrey(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h, SDL_Color tint) {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 90, 120, 150, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    const SDL_Rect at{0, 0, w, h};
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    std::vector<Uint8> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3);
    return rgb;
}

}  // namespace

// A tint that holds is baked into a copy drawn untinted, which looks as the
// picture tinted as it is drawn does; a fade, or a turned picture, is tinted
// as it is drawn.
TEST(TintedCopies, ATintThatHoldsIsBakedAndLooksAsTheTintedPictureDoes) {
    Harness h(empty());
    ASSERT_TRUE(h.ok());
    const engine::Sprite sprite =
        h.world().assets().addSprite("quadrants.svg", fixtureContent() / "sprites" / "quadrants.svg");
    frontend::NoticeBoard notices;
    frontend::SpriteCache cache(h.platform().renderer(), notices, 1);
    const SDL_Color tint{200, 100, 50, 160};
    const auto frames = static_cast<int>(frontend::SpriteCache::kBakeFrames);
    frontend::SpriteCache::Picture plain, baked;
    for (int f = 0; f <= frames; ++f) {
        const frontend::SpriteCache::Picture p = cache.picture(sprite, 80, 80, nullptr, tint, true);
        ASSERT_NE(p.texture, nullptr);
        EXPECT_EQ(p.tintBaked, f == frames) << "frame " << f;
        (f == frames ? baked : plain) = p;
        cache.endFrame();
    }
    ASSERT_NE(baked.texture, plain.texture);
    const std::vector<Uint8> a = drawnOnGrey(h.platform().renderer(), plain.texture, 80, 80, tint);
    const std::vector<Uint8> b = drawnOnGrey(h.platform().renderer(), baked.texture, 80, 80, {255, 255, 255, 255});
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    EXPECT_LE(most, 2) << "the baked copy against the tinted picture, largest channel difference";

    // A fade: its alpha changes every frame. A turned picture: never baked.
    for (int f = 0; f < 2 * frames; ++f) {
        const SDL_Color fading{255, 255, 255, static_cast<Uint8>(250 - f)};
        EXPECT_FALSE(cache.picture(sprite, 60, 60, &f, fading, true).tintBaked) << "fade, frame " << f;
        EXPECT_FALSE(cache.picture(sprite, 70, 70, nullptr, tint, false).tintBaked) << "turned, frame " << f;
        cache.endFrame();
    }
}
