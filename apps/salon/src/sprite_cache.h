#pragma once

// Textures of sprites, for SDL_Renderer. An SVG is rasterised (SDL2_image's
// IMG_LoadSizedSVG_RW) at the size it is drawn, so it is sharp at any size and
// copied to the screen unscaled (the fast path of the software renderer).
// While the size an object draws a sprite at keeps changing (a scale tween, a
// resize being dragged) it is drawn from a texture of its size bucket, the
// drawn size rounded up to a step of a quarter octave, scaled down a little,
// so that a tween does not rasterise every frame; once the object has asked
// for one size kSettleFrames frames running, that exact size is rasterised.
// Textures are cached by (sprite, size) and dropped when unused for
// kKeepFrames frames, so after a resize the new sizes are rasterised and the
// old ones go. Their pixels are kept within kBudgetBytes: past it, the
// textures drawn longest ago go first, but never one the frame being drawn
// uses, so however many sizes a scene asks for the memory stays bounded. A
// PNG is loaded once at its own size and scaled.
//
// prepare() rasterises everything a frame is missing at once, on worker
// threads (a large SVG cut into bands, one per worker); only the textures are
// made on the main thread. With one thread it is done on the main thread, one
// picture after another, as picture() does for anything not prepared.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "picture_budget.h"
#include "raster_disk_cache.h"
#include "svg_raster.h"

namespace frontend {

class NoticeBoard;

// A texture of `surface` in ARGB8888 (the surface is not freed).
SDL_Texture* textureFrom(SDL_Renderer* renderer, SDL_Surface* surface);

class SpriteCache {
public:
    // `threads`: how many threads rasterise a frame's missing pictures (the
    // main thread among them); kAutoThreads: one per core, at most kMaxThreads.
    SpriteCache(SDL_Renderer* renderer, NoticeBoard& notices, int threads = kAutoThreads);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    static constexpr int kAutoThreads = -1;
    static constexpr int kMaxThreads = 8;
    int threads() const { return threads_; }

    // What to draw a sprite with.
    struct Picture {
        SDL_Texture* texture = nullptr;  // nullptr when the sprite cannot be read (said once in the log)
        int width = 0;                   // the texture's size
        int height = 0;
        // The object has drawn it at this size for kSettleFrames frames: worth
        // keeping turned copies of.
        bool steady = false;
        // The tint asked for is in the texture's pixels: draw it untinted.
        bool tintBaked = false;
        // No texture yet: it is rasterised in a later frame.
        bool waiting = false;
    };
    // The texture for drawing `sprite` at width x height pixels for `user`
    // (the object drawing it), tinted by `mod`. The software renderer
    // rebuilds a texture's blitter (and allocates) whenever the kind of tint
    // changes (none, colour, alpha, both), so there a texture drawn with
    // another kind of tint than its first gets a copy of its own for it.
    // Drawn `upright` (not turned, mirrored or skewed), a tint that holds
    // for kBakeFrames frames is baked into a copy (Picture::tintBaked); a
    // fade, whose tint changes every frame, is tinted as it is drawn.
    Picture picture(engine::Sprite sprite, float width, float height, const void* user = nullptr,
                    SDL_Color mod = {255, 255, 255, 255}, bool upright = false);
    SDL_Texture* texture(engine::Sprite sprite, float width, float height, const void* user = nullptr) {
        return picture(sprite, width, height, user).texture;
    }

    // What a frame will ask picture() for; prepare() makes the missing
    // textures all together, before the frame draws.
    struct Request {
        engine::Sprite sprite = nullptr;
        float width = 0.0f;
        float height = 0.0f;
        const void* user = nullptr;
    };
    void prepare(std::span<const Request> requests);

    // Ends a frame: textures unused for kKeepFrames frames are freed.
    void endFrame();

    // The bucket a drawn size is rasterised at: the smallest of 16 * 2^(k/4)
    // (rounded up) that holds it, at most kMaxPixels.
    static int bucket(float pixels);
    static constexpr int kMaxPixels = PictureBudget::kSide;
    static constexpr std::uint64_t kKeepFrames = 600;
    static constexpr std::uint64_t kSettleFrames = 8;
    static constexpr std::uint64_t kBakeFrames = 60;
    // Textures of at least this many pixels freed at once: the memory is
    // handed back to the system.
    static constexpr long long kTrimPixels = 4LL << 20;
    // An SVG of at least this many pixels is cut into bands for the workers.
    static constexpr int kBandPixels = 65536;
    // The textures' pixels kept, tinted copies included (4 bytes a pixel):
    // twice what the busiest scene draws at 1080x1620.
    static constexpr std::size_t kBudgetBytes = std::size_t{96} << 20;

    // Rasters are kept in `directory` and read from there when a picture is
    // next asked for at the same size, in this run or a later one
    // (raster_disk_cache.h).
    void keepRastersIn(const std::filesystem::path& directory);
    // Pictures made, by rasterising them and from the rasters kept on disk.
    std::uint64_t rasterisations() const { return rasterisations_; }
    std::uint64_t rastersRead() const { return rastersRead_; }
    std::size_t textureCount() const { return textures_.size(); }
    std::size_t textureBytes() const { return bytes_; }
    // Textures destroyed so far (a new one may come at the same address).
    std::uint64_t texturesDropped() const { return dropped_; }
    // The sprite files' text kept (an SVG is rasterised from it again at
    // every new size).
    std::size_t fileBytes() const;

private:
    struct Key {
        engine::Sprite sprite;
        int width;
        int height;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>{}(k.sprite) ^ (static_cast<std::size_t>(k.width) * 73856093u) ^
                   (static_cast<std::size_t>(k.height) * 19349663u);
        }
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
        int tint = -1;                // the kind of tint `texture` is drawn with
        SDL_Texture* tinted[4] = {};  // copies for the other kinds
        bool opaque = false;          // every pixel opaque: copied without blending unless faded
        // A tint held for kBakeFrames frames is baked into a copy of its
        // own, drawn untinted: the software renderer's tinted blend is
        // several times slower than its plain one.
        SDL_Color lastTint{255, 255, 255, 255};
        std::uint64_t tintSince = 0;
        SDL_Color bakedTint{255, 255, 255, 255};
        SDL_Texture* baked = nullptr;
    };
    struct Source {
        bool read = false;
        bool failed = false;
        bool svg = false;
        SvgSize size;  // an SVG's own size and view
        // Whether the SVG library sizes it as `size` says, so that it may be
        // cut into bands: found out the first time it would be.
        enum class Cut { Unknown, Yes, No } cut = Cut::Unknown;
        long long pixels = 0;  // a PNG's, from its header
        std::string bytes;
        bool hashed = false;  // `disk` has its hashes of the bytes
        RasterDiskCache::Key disk;
    };
    // What one object last asked for, and what it was given this frame.
    struct User {
        Key asked{nullptr, 0, 0};
        std::uint64_t since = 0;  // the frame since which it asks for that size
        std::uint64_t last = 0;   // the last frame it asked
        Key chosen{nullptr, 0, 0};
        std::uint64_t chosenFrame = 0;
    };
    // A texture to make: the arguments of the raster, and its surface.
    struct Job {
        Key key{nullptr, 0, 0};
        Source* source = nullptr;
        int width = 0;  // as asked of the rasteriser (one of them 0 for an SVG)
        int height = 0;
        SvgLayout layout;
        bool capped = false;     // larger than a raster may be: asked for smaller
        bool stretched = false;  // drawn at another shape than its own: rasterised at exactly that shape
        bool fromDisk = false;   // read from the rasters kept on disk
        RasterDiskCache::Key disk;
        long long cost = 0;  // the most pixels its raster may have
        SDL_Surface* surface = nullptr;
        std::string error;
    };
    Source& source(engine::Sprite sprite);
    // Reads the sprite's file within the budget; false with `why` set.
    static bool read(engine::Sprite sprite, Source& src, std::string& why);
    // Whether a raster of `cost` pixels still fits this frame's budget (the
    // first always does); counted when it does.
    bool withinFrame(const Key& key, long long cost);
    // The texture `user` draws now: decided once a frame per size asked.
    Key choose(engine::Sprite sprite, const Source& src, float width, float height, const void* user, bool& steady);
    Job job(const Key& key, Source& src) const;
    // A picture's raster, whole, as the job asks.
    static SDL_Surface* whole(const Job& job, std::string& error);
    void prepareJobs(std::span<const Request> requests);
    void rasterise(std::span<Job> jobs);
    // One piece of work on the worker threads: a whole picture, or a band
    // of a large one.
    struct Task {
        std::size_t job;
        int start = 0;
        int length = 0;  // 0: the whole picture
        long long cost = 0;
        std::string error;
        bool mismatch = false;
    };
    // Rasterises every job not read from disk: on one thread in turn, or
    // spread over the workers with large pictures cut into bands.
    void rasteriseAll(std::span<Job> jobs);
    // Whether a job's picture is large enough to be cut into bands.
    static bool banded(const Job& job);
    void rasteriseInTurn(std::span<Job> jobs);
    void probeCuts(std::span<Job> jobs) const;
    std::vector<Task> tasksFor(std::span<Job> jobs) const;
    void runTasks(std::span<Job> jobs, std::span<Task> tasks) const;
    void redrawMismatched(std::span<Job> jobs, std::span<const Task> tasks) const;
    Entry* upload(Job& job);
    SDL_Texture* forTint(Entry& entry, SDL_Color mod);
    // The copy with `mod` baked in once it has held, or nullptr.
    SDL_Texture* baked(Entry& entry, SDL_Color mod);
    // An opaque picture drawn without an alpha tint is copied, not blended
    // (the software renderer's per-pixel blend is most of a frame's cost);
    // the pixels are the same.
    void setBlendFor(const Entry& entry, SDL_Texture* texture, int tint) const;
    void destroy(Entry& entry);
    // Frees the textures drawn longest ago, none of this frame's, until the
    // pixels kept are within the budget.
    void withinBudget();
    // Textures of at least kTrimPixels were freed: memory back to the system.
    static void handBack(long long freedPixels);

    SDL_Renderer* renderer_;
    NoticeBoard& notices_;
    int threads_ = 1;
    bool software_ = false;
    std::unordered_map<Key, Entry, KeyHash> textures_;
    std::unordered_map<engine::Sprite, Source> sources_;
    std::unordered_map<const void*, User> users_;
    std::vector<Job> jobs_;
    long long framePixels_ = 0;                          // rasterised for this frame so far
    std::vector<Key> deferred_;                          // past this frame's budget: made in a later frame
    std::size_t bytes_ = 0;                              // the textures' pixels, 4 bytes each
    std::vector<std::pair<std::uint64_t, Key>> oldest_;  // withinBudget()'s candidates
    std::uint64_t frame_ = 1;
    std::uint64_t dropped_ = 0;
    std::uint64_t rasterisations_ = 0;
    std::uint64_t rastersRead_ = 0;
    std::unique_ptr<RasterDiskCache> disk_;
};

}  // namespace frontend
