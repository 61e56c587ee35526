#include "sprite_cache.h"

#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <thread>

#include "notices.h"
#include "turn_cache.h"

namespace frontend {

namespace {

bool isSvg(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

int threadCount(int asked) {
    if (asked != SpriteCache::kAutoThreads) return std::max(1, asked);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, SpriteCache::kMaxThreads);
}

// Whether every pixel of a 32-bit surface is opaque (a surface without alpha
// is); other depths are taken as not, which only costs a blend.
bool opaque(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (f->Amask == 0) return true;
    if (f->BytesPerPixel != 4) return false;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) return false;
    }
    return true;
}

std::size_t pixelBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

}  // namespace

SDL_Texture* textureFrom(SDL_Renderer* renderer, SDL_Surface* surface) {
    // In the window's own channel order (ARGB on every desktop), so the
    // software renderer blends it with its fast blitter.
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, argb);
    SDL_FreeSurface(argb);
    return t;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, NoticeBoard& notices, int threads)
    : renderer_(renderer), notices_(notices), threads_(threadCount(threads)), software_(drawsInSoftware(renderer)) {}

SpriteCache::~SpriteCache() {
    for (auto& [key, entry] : textures_) destroy(entry);
}

void SpriteCache::destroy(Entry& entry) {
    const std::size_t bytes = pixelBytes(entry.width, entry.height);
    if (entry.texture != nullptr) {
        SDL_DestroyTexture(entry.texture);
        bytes_ -= bytes;
    }
    for (SDL_Texture* t : entry.tinted)
        if (t != nullptr) {
            SDL_DestroyTexture(t);
            bytes_ -= bytes;
        }
    if (entry.baked != nullptr) {
        SDL_DestroyTexture(entry.baked);
        bytes_ -= bytes;
    }
    if (entry.texture != nullptr || entry.baked != nullptr) ++dropped_;
    entry.texture = nullptr;
    entry.baked = nullptr;
    std::fill(std::begin(entry.tinted), std::end(entry.tinted), nullptr);
}

void SpriteCache::withinBudget() {
    if (bytes_ <= kBudgetBytes) return;
    oldest_.clear();
    for (const auto& [key, entry] : textures_)
        if (entry.lastUsed < frame_) oldest_.emplace_back(entry.lastUsed, key);
    std::sort(oldest_.begin(), oldest_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    long long freed = 0;  // pixels
    for (const auto& [used, key] : oldest_) {
        if (bytes_ <= kBudgetBytes) break;
        const auto it = textures_.find(key);
        freed += static_cast<long long>(it->second.width) * it->second.height;
        destroy(it->second);
        textures_.erase(it);
    }
    handBack(freed);
}

SDL_Texture* SpriteCache::forTint(Entry& entry, SDL_Color mod) {
    if (!software_) return entry.texture;
    const int tint = ((mod.r & mod.g & mod.b) != 255 ? 1 : 0) | (mod.a != 255 ? 2 : 0);
    if (entry.tint < 0) {
        entry.tint = tint;
        setBlendFor(entry, entry.texture, tint);
    }
    if (tint == entry.tint) return entry.texture;
    SDL_Texture*& copy = entry.tinted[tint];
    if (copy == nullptr) {
        copy = copyTexture(renderer_, entry.texture, entry.width, entry.height);
        if (copy != nullptr) {
            setBlendFor(entry, copy, tint);
            bytes_ += pixelBytes(entry.width, entry.height);
        }
    }
    return copy != nullptr ? copy : entry.texture;
}

SDL_Texture* SpriteCache::baked(Entry& entry, SDL_Color mod) {
    const auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (!same(mod, entry.lastTint)) {
        entry.lastTint = mod;
        entry.tintSince = frame_;
    }
    if (!software_ || (mod.r & mod.g & mod.b & mod.a) == 255 || frame_ - entry.tintSince < kBakeFrames) return nullptr;
    if (entry.baked != nullptr && same(entry.bakedTint, mod)) return entry.baked;
    if (entry.baked != nullptr) {
        SDL_DestroyTexture(entry.baked);
        bytes_ -= pixelBytes(entry.width, entry.height);
        ++dropped_;
    }
    entry.baked = tintedCopy(renderer_, entry.texture, entry.width, entry.height, mod);
    entry.bakedTint = mod;
    if (entry.baked == nullptr) return nullptr;
    bytes_ += pixelBytes(entry.width, entry.height);
    setBlendFor(entry, entry.baked, mod.a != 255 ? 2 : 0);
    return entry.baked;
}

void SpriteCache::setBlendFor(const Entry& entry, SDL_Texture* texture, int tint) const {
    const bool faded = (tint & 2) != 0;
    SDL_SetTextureBlendMode(texture, entry.opaque && !faded ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

int SpriteCache::bucket(float pixels) {
    if (!(pixels > 16.0f)) return 16;
    if (pixels >= static_cast<float>(kMaxPixels)) return kMaxPixels;
    // 16 * 2^(k/4) for the smallest k that holds the size.
    const double k = std::ceil(4.0 * std::log2(static_cast<double>(pixels) / 16.0) - 1e-9);
    int b = static_cast<int>(std::ceil(16.0 * std::exp2(k / 4.0) - 1e-6));
    if (static_cast<float>(b) < pixels) b = static_cast<int>(std::ceil(pixels));
    return std::min(b, kMaxPixels);
}

bool SpriteCache::read(engine::Sprite sprite, Source& src, std::string& why) {
    const std::string budget = std::to_string(PictureBudget::kFileBytes);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(sprite->path, ec);
    if (!ec && size > PictureBudget::kFileBytes) {
        why = "its file is " + std::to_string(size) + " bytes, more than a sprite may be (" + budget + ")";
        return false;
    }
    std::ifstream in(sprite->path, std::ios::binary);
    if (!in) return false;
    // At most a byte past the budget, whatever the file says its size is:
    // read as far as its size and a byte more (to see it end), growing while
    // it goes on, so that a sprite keeps (and zeroes) only its own bytes.
    constexpr std::size_t most = PictureBudget::kFileBytes + 1;
    std::size_t want = ec ? 4096 : static_cast<std::size_t>(std::min<std::uintmax_t>(size + 1, most));
    std::size_t got = 0;
    for (;;) {
        src.bytes.resize(want);
        in.read(src.bytes.data() + got, static_cast<std::streamsize>(want - got));
        got += static_cast<std::size_t>(in.gcount());
        if (got < want || want == most || in.bad()) break;
        want = std::min(want * 2, most);
    }
    src.bytes.resize(got);
    if (in.bad()) {
        src.bytes.clear();
        return false;
    }
    if (src.bytes.size() > PictureBudget::kFileBytes) {
        src.bytes.clear();
        why = "its file is more than a sprite may be (" + budget + " bytes)";
        return false;
    }
    if (src.svg) {
        why = svgOverBudget(src.bytes);
        if (!why.empty()) why = "it is too complex to draw (" + why + ")";
        src.size = svgSize(src.bytes);
    } else if (int w = 0, h = 0; pngSize(src.bytes, w, h)) {
        src.pixels = static_cast<long long>(w) * h;
        if (w > PictureBudget::kSide || h > PictureBudget::kSide || src.pixels > PictureBudget::kPixels)
            why = "it is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than a picture may be (" +
                  std::to_string(PictureBudget::kSide) + " a side, " + std::to_string(PictureBudget::kPixels) +
                  " in all)";
    }
    if (!why.empty()) src.bytes.clear();
    return why.empty();
}

SpriteCache::Source& SpriteCache::source(engine::Sprite sprite) {
    Source& src = sources_[sprite];
    if (src.read) return src;
    src.read = true;
    src.svg = isSvg(sprite->path);
    std::string why;
    bool ok = false;
    try {
        ok = read(sprite, src, why);
    } catch (const std::bad_alloc&) {
        src.bytes.clear();
        why = "out of memory";
    }
    if (ok) return src;
    src.failed = true;
    if (why.empty())
        notices_.once("sprite:" + sprite->name,
                      "cannot read the sprite " + sprite->path.string() + ": it is not drawn");
    else
        notices_.once("sprite:" + sprite->name, "the sprite " + sprite->path.string() + " is not drawn: " + why);
    return src;
}

bool SpriteCache::withinFrame(const Key& key, long long cost) {
    if (framePixels_ > 0 && framePixels_ + cost > PictureBudget::kFramePixels) {
        deferred_.push_back(key);
        return false;
    }
    framePixels_ += cost;
    return true;
}

SpriteCache::Key SpriteCache::choose(engine::Sprite sprite, const Source& src, float width, float height,
                                     const void* user, bool& steady) {
    const auto side = [](float px) { return std::clamp(static_cast<int>(std::lround(px)), 1, kMaxPixels); };
    Key exact{sprite, side(width), side(height)};
    User& u = users_[user];
    // Within three quarters of a pixel of the size it asked for before, it
    // still asks for that: a size on a half pixel (a turning picture) must
    // not flip between two textures.
    if (u.last != 0 && std::fabs(width - static_cast<float>(u.asked.width)) <= 0.75f &&
        std::fabs(height - static_cast<float>(u.asked.height)) <= 0.75f) {
        exact.width = u.asked.width;
        exact.height = u.asked.height;
    }
    if (u.chosenFrame == frame_ && u.asked == exact) {
        steady = user == nullptr || frame_ - u.since >= kSettleFrames;
        return u.chosen;
    }
    const bool first = u.last == 0 || u.asked.sprite != sprite;
    // Steadiness is the size's: a glow swapping pictures keeps its size.
    if (u.asked.width != exact.width || u.asked.height != exact.height) u.since = frame_;
    u.asked = exact;
    u.last = frame_;
    steady = user == nullptr || frame_ - u.since >= kSettleFrames;
    Key chosen = exact;
    if (!src.svg) {
        chosen = Key{sprite, 0, 0};  // a PNG has one size, its own
    } else if (user != nullptr && !first && !steady && textures_.find(exact) == textures_.end()) {
        // Still changing: the size bucket's texture, scaled.
        chosen = Key{sprite, bucket(width), bucket(height)};
    }
    // Otherwise the object's first size, one it has kept, or one already made.
    u.chosen = chosen;
    u.chosenFrame = frame_;
    return chosen;
}

SpriteCache::Job SpriteCache::job(const Key& key, Source& src) const {
    Job j;
    j.key = key;
    j.source = &src;
    j.width = key.width;
    j.height = key.height;
    j.cost = src.pixels;
    if (src.svg) {
        // Scaled by the side that needs more, so the picture covers the
        // drawn rectangle even when drawn at another aspect, within a box no
        // raster may pass on either side.
        const RasterBox box = rasterBox(src.size, key.width, key.height);
        j.width = box.width;
        j.height = box.height;
        j.capped = box.capped;
        j.cost = static_cast<long long>(box.width) * box.height;
        if (src.size.width > 0.0f && src.size.height > 0.0f) {
            j.layout = svgLayout(src.size, box.byWidth ? box.along : 0, box.byWidth ? 0 : box.along);
            j.cost = std::min(j.cost, static_cast<long long>(j.layout.width) * j.layout.height);
        }
        // Drawn at another shape than its own, by more than a pixel (a
        // picture squashed by the scene, a tile filling its tap area): made
        // at the drawn shape, so that it is copied unscaled (a scaled copy
        // costs the software renderer temporary surfaces on every copy).
        // A size bucket keeps the picture's shape: it is scaled to the drawn
        // shape anyway while the size changes.
        const bool isBucket =
            bucket(static_cast<float>(key.width)) == key.width && bucket(static_cast<float>(key.height)) == key.height;
        if (!box.capped && !isBucket && src.size.cuttable && j.layout.width > 0 &&
            (std::abs(j.layout.width - key.width) > 1 || std::abs(j.layout.height - key.height) > 1)) {
            j.stretched = true;
            j.width = key.width;
            j.height = key.height;
            j.layout.width = key.width;
            j.layout.height = key.height;
            j.cost = static_cast<long long>(key.width) * key.height;
        }
    }
    return j;
}

SDL_Surface* SpriteCache::whole(const Job& j, std::string& error) {
    if (j.stretched) return rasteriseStretched(j.source->bytes, j.source->size, j.width, j.height, error);
    return frontend::rasterise(j.source->bytes, j.source->svg, j.width, j.height, error);
}

void SpriteCache::keepRastersIn(const std::filesystem::path& directory) {
    disk_ = std::make_unique<RasterDiskCache>(directory);
}

void SpriteCache::rasterise(std::span<Job> jobs) {
    if (!disk_) {
        rasteriseAll(jobs);
        return;
    }
    // What was rasterised before is read from disk (on the workers); the
    // rest is rasterised and written there.
    for (Job& j : jobs)
        if (j.source->svg) {
            if (!j.source->hashed) {
                j.source->disk = RasterDiskCache::key(j.source->bytes, 0, 0, false);
                j.source->hashed = true;
            }
            j.disk = j.source->disk;
            j.disk.width = j.width;
            j.disk.height = j.height;
            j.disk.stretched = j.stretched;
        }
    runJobs(jobs.size(), threads_, [&](std::size_t i) {
        Job& j = jobs[i];
        if (!j.source->svg) return;
        try {
            j.surface = disk_->load(j.disk);
        } catch (const std::bad_alloc&) {
            j.surface = nullptr;
        }
        j.fromDisk = j.surface != nullptr;
    });
    rasteriseAll(jobs);
    runJobs(jobs.size(), threads_, [&](std::size_t i) {
        const Job& j = jobs[i];
        if (!j.source->svg || j.fromDisk || j.surface == nullptr || !j.error.empty()) return;
        try {
            disk_->store(j.disk, j.surface);
        } catch (const std::bad_alloc&) {
            // Not kept: it is rasterised again next time.
        }
    });
}

bool SpriteCache::banded(const Job& j) {
    return j.source->svg && j.source->size.cuttable && !j.stretched &&
           static_cast<long long>(j.layout.width) * j.layout.height >= kBandPixels;
}

void SpriteCache::rasteriseInTurn(std::span<Job> jobs) {
    for (Job& j : jobs) {
        if (j.fromDisk) continue;
        try {
            j.surface = whole(j, j.error);
        } catch (const std::bad_alloc&) {
            j.error = "out of memory";
        }
    }
}

void SpriteCache::probeCuts(std::span<Job> jobs) const {
    // A picture is cut only where the SVG library sizes it as its <svg> tag
    // says (a nested <svg> may say otherwise): asked once of each.
    std::vector<Source*> probes;
    for (Job& j : jobs)
        if (!j.fromDisk && banded(j) && j.source->cut == Source::Cut::Unknown &&
            std::find(probes.begin(), probes.end(), j.source) == probes.end())
            probes.push_back(j.source);
    runJobs(probes.size(), threads_, [&](std::size_t p) {
        probes[p]->cut = libraryAgrees(probes[p]->bytes, probes[p]->size) ? Source::Cut::Yes : Source::Cut::No;
    });
}

std::vector<SpriteCache::Task> SpriteCache::tasksFor(std::span<Job> jobs) const {
    // Tasks: whole pictures, and the bands of large ones, biggest first.
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Job& j = jobs[i];
        if (j.fromDisk) continue;
        const SvgLayout& l = j.layout;
        const long long pixels = static_cast<long long>(l.width) * l.height;
        if (!banded(j) || j.source->cut != Source::Cut::Yes) {
            tasks.push_back({i, 0, 0, std::max(pixels, 1LL), {}, false});
            continue;
        }
        j.surface = SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (j.surface == nullptr) {
            j.error = SDL_GetError();
            continue;
        }
        const int along = l.byWidth ? l.height : l.width;
        const int pieces = static_cast<int>(std::min<long long>(threads_, (pixels + kBandPixels - 1) / kBandPixels));
        for (int p = 0, start = 0; p < pieces; ++p) {
            const int length = along / pieces + (p < along % pieces ? 1 : 0);
            tasks.push_back({i, start, length, pixels / pieces, {}, false});
            start += length;
        }
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.cost > b.cost; });
    return tasks;
}

void SpriteCache::runTasks(std::span<Job> jobs, std::span<Task> tasks) const {
    runJobs(tasks.size(), threads_, [&](std::size_t t) {
        Task& task = tasks[t];
        Job& j = jobs[task.job];
        try {
            if (task.length == 0) {
                j.surface = whole(j, task.error);
            } else {
                const Piece done = rasterisePiece(j.source->bytes, j.source->size, j.layout, task.start, task.length,
                                                  j.surface, task.error);
                task.mismatch = done == Piece::Mismatch;
            }
        } catch (const std::bad_alloc&) {
            task.error = "out of memory";
        }
    });
}

void SpriteCache::redrawMismatched(std::span<Job> jobs, std::span<const Task> tasks) const {
    // A picture whose pieces the SVG library laid out otherwise than its own
    // size says is rasterised again whole, at the size the library gives it.
    std::vector<std::size_t> whole;
    for (const Task& task : tasks) {
        Job& j = jobs[task.job];
        if (task.mismatch && j.error.empty() && std::find(whole.begin(), whole.end(), task.job) == whole.end())
            whole.push_back(task.job);
        if (task.error.empty() || !j.error.empty()) continue;
        j.error = task.error;
        if (j.surface != nullptr) SDL_FreeSurface(j.surface);
        j.surface = nullptr;
    }
    runJobs(whole.size(), threads_, [&](std::size_t w) {
        Job& j = jobs[whole[w]];
        if (!j.error.empty()) return;
        SDL_FreeSurface(j.surface);
        j.surface = nullptr;
        try {
            j.surface = frontend::rasterise(j.source->bytes, true, j.width, j.height, j.error);
        } catch (const std::bad_alloc&) {
            j.error = "out of memory";
        }
    });
}

void SpriteCache::rasteriseAll(std::span<Job> jobs) {
    if (threads_ <= 1) {
        rasteriseInTurn(jobs);
        return;
    }
    probeCuts(jobs);
    std::vector<Task> tasks = tasksFor(jobs);
    runTasks(jobs, tasks);
    redrawMismatched(jobs, tasks);
}

SpriteCache::Entry* SpriteCache::upload(Job& j) {
    const engine::Sprite sprite = j.key.sprite;
    if (j.surface == nullptr) {
        j.source->failed = true;
        notices_.once("sprite:" + sprite->name, "cannot draw the sprite " + sprite->path.string() + ": " + j.error);
        return nullptr;
    }
    ++(j.fromDisk ? rastersRead_ : rasterisations_);
    const int w = j.surface->w, h = j.surface->h;
    // Larger than a raster may be, or made as large as its box allows (the
    // library read a larger size than its tag says): said once.
    const bool filled =
        j.source->svg && j.layout.width > 0 &&
        (j.layout.byWidth ? h >= j.height && j.layout.height < j.height : w >= j.width && j.layout.width < j.width);
    if (j.capped || filled)
        notices_.once("sprite-size:" + sprite->name,
                      "the sprite " + sprite->path.string() + " drawn at " + std::to_string(j.key.width) + "x" +
                          std::to_string(j.key.height) + " is larger than a picture may be rasterised (" +
                          std::to_string(PictureBudget::kSide) + " pixels a side, " +
                          std::to_string(PictureBudget::kPixels) + " in all): it is drawn from " + std::to_string(w) +
                          "x" + std::to_string(h));
    SDL_Texture* texture = textureFrom(renderer_, j.surface);
    const bool isOpaque = software_ && opaque(j.surface);
    SDL_FreeSurface(j.surface);
    j.surface = nullptr;
    if (texture == nullptr) {
        notices_.once("texture:" + sprite->name,
                      "cannot make a texture of " + sprite->path.string() + ": " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Entry& e = textures_[j.key];
    destroy(e);
    e = Entry{};
    e.texture = texture;
    e.width = w;
    e.height = h;
    e.lastUsed = frame_;
    e.opaque = isOpaque;
    bytes_ += pixelBytes(w, h);
    return &e;
}

SpriteCache::Picture SpriteCache::picture(engine::Sprite sprite, float width, float height, const void* user,
                                          SDL_Color mod, bool upright) {
    if (sprite == nullptr) return {};
    Source& src = source(sprite);
    if (src.failed) return {};
    bool steady = false;
    const Key key = choose(sprite, src, width, height, user, steady);
    Entry* e = nullptr;
    if (auto it = textures_.find(key); it != textures_.end()) {
        e = &it->second;
    } else {
        Picture later;  // rasterised in a later frame
        later.waiting = true;
        if (std::find(deferred_.begin(), deferred_.end(), key) != deferred_.end()) return later;
        Job j = job(key, src);
        if (!withinFrame(key, j.cost)) return later;
        rasterise(std::span<Job>(&j, 1));
        e = upload(j);
        if (e == nullptr) return {};
        withinBudget();
    }
    e->lastUsed = frame_;
    if (SDL_Texture* t = upright ? baked(*e, mod) : nullptr) return {t, e->width, e->height, steady, true};
    return {forTint(*e, mod), e->width, e->height, steady};
}

void SpriteCache::prepare(std::span<const Request> requests) {
    try {
        prepareJobs(requests);
    } catch (const std::bad_alloc&) {
        // Nothing is made this frame; what is missing is drawn as it comes.
        for (Job& j : jobs_)
            if (j.surface != nullptr) SDL_FreeSurface(j.surface);
        jobs_.clear();
        notices_.once("sprites:memory", "out of memory making this frame's pictures: some are not drawn");
    }
}

void SpriteCache::prepareJobs(std::span<const Request> requests) {
    jobs_.clear();
    for (const Request& r : requests) {
        if (r.sprite == nullptr) continue;
        Source& src = source(r.sprite);
        if (src.failed) continue;
        bool steady = false;
        const Key key = choose(r.sprite, src, r.width, r.height, r.user, steady);
        if (auto it = textures_.find(key); it != textures_.end()) {
            it->second.lastUsed = frame_;  // drawn this frame: kept
            continue;
        }
        if (std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key; })) continue;
        if (std::find(deferred_.begin(), deferred_.end(), key) != deferred_.end()) continue;
        Job j = job(key, src);
        if (withinFrame(key, j.cost)) jobs_.push_back(std::move(j));
    }
    if (jobs_.empty()) return;
    if (threads_ <= 1) {
        // One after another, each made a texture before the next is
        // rasterised: at most one raster in memory at a time.
        for (Job& j : jobs_) {
            rasterise(std::span<Job>(&j, 1));
            upload(j);
        }
    } else {
        rasterise(jobs_);
        for (Job& j : jobs_) upload(j);
    }
    jobs_.clear();
    withinBudget();
}

std::size_t SpriteCache::fileBytes() const {
    std::size_t bytes = 0;
    for (const auto& [sprite, src] : sources_) bytes += src.bytes.capacity();
    return bytes;
}

void SpriteCache::endFrame() {
    ++frame_;
    framePixels_ = 0;
    deferred_.clear();
    if (frame_ % 60 != 0) return;
    for (auto it = users_.begin(); it != users_.end();) {
        if (frame_ - it->second.last > kKeepFrames)
            it = users_.erase(it);
        else
            ++it;
    }
    long long freed = 0;  // pixels
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            freed += static_cast<long long>(it->second.width) * it->second.height;
            destroy(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    handBack(freed);
}

void SpriteCache::handBack(long long freedPixels) {
#ifdef __GLIBC__
    // After a resize storm the sizes it rasterised go, but the C library
    // keeps what they took (much of it in the worker threads' own arenas)
    // unless asked to give it back.
    if (freedPixels >= kTrimPixels) malloc_trim(0);
#else
    (void)freedPixels;
#endif
}

}  // namespace frontend
