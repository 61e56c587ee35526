/*
 * Stores finished rasters in one directory, each as a fixed header followed by its rows of 32-bit
 * pixels without padding. A key made from the picture's bytes and the requested size leads to a
 * file name; load() checks the header, the key and the pixels before handing out a surface, and
 * store() writes the same layout. Opening the cache trims it, using the file times that load()
 * renews. In memory the threads share only the directory path, fixed at construction, and an
 * atomic counter for temporary names.
 */
#include "raster_disk_cache.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace frontend {

namespace {

// The file's layout and the rasteriser's version: a file of another one is
// not read.
constexpr std::uint32_t kFormat = 1;
// One byte each for the format, major, minor and patch numbers: format 1 with 2.6.3 would be
// 0x01020603. A change to Header or to the pixel layout needs a new kFormat, or old files would be
// misread.
constexpr std::uint32_t kVersion =
    (kFormat << 24) | (SDL_IMAGE_MAJOR_VERSION << 16) | (SDL_IMAGE_MINOR_VERSION << 8) | SDL_IMAGE_PATCHLEVEL;
constexpr char kMagic[8] = {'s', 'a', 'l', 'o', 'n', 'p', 'x', '\n'};
constexpr int kMostSide = 1 << 14;

struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t width;  // the raster's
    std::uint32_t height;
    std::uint32_t askedWidth;  // what it was asked for (the key's)
    std::uint32_t askedHeight;
    std::uint32_t stretched;
    std::uint64_t content[2];
    std::uint64_t size;
    std::uint64_t pixels;  // checksum of the pixels
    std::uint64_t self;    // checksum of the fields above
};
// 8 + 6 x 4 + 2 x 8 + 3 x 8 = 72, so there is no padding whose bytes could upset the checksum.
static_assert(sizeof(Header) == 72, "the header is written as it is laid out");

// A 64-bit hash of `n` bytes, eight at a time, seeded.
std::uint64_t hash(const void* data, std::size_t n, std::uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The length goes into the start value because the tail is filled up with zeros; without it,
    // data ending in zero bytes could hash like shorter data.
    std::uint64_t h = seed ^ (n * 0x9e3779b97f4a7c15ull);
    const auto mix = [&h](std::uint64_t v) {
        h ^= v * 0xff51afd7ed558ccdull;
        h = (h << 31 | h >> 33) * 0xc4ceb9fe1a85ec53ull;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v = 0;
        // Copied rather than read through a cast pointer, since the data need not be aligned to
        // eight bytes.
        std::memcpy(&v, p + i, 8);
        mix(v);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    mix(tail);
    h ^= h >> 29;
    return h * 0xbf58476d1ce4e5b9ull;
}

// Stops short of self, so the sum is the same before the field is filled in and after it is read
// back. That is why self has to stay the last field.
std::uint64_t selfSum(const Header& h) { return hash(&h, offsetof(Header, self), 0x5a17); }

// Each row's hash seeds the next, so the order of rows counts, while the padding that pitch may
// add is left out. Needs four bytes a pixel.
std::uint64_t pixelSum(const SDL_Surface* s) {
    std::uint64_t h = 0x9d3f;
    const std::size_t row = static_cast<std::size_t>(s->w) * 4;
    for (int y = 0; y < s->h; ++y)
        h = hash(static_cast<const unsigned char*>(s->pixels) +
                     static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                 row, h);
    return h;
}

// The file name carries only the two content hashes folded into one; this compares both of them
// and the length as well.
bool sameKey(const Header& h, const RasterDiskCache::Key& k) {
    return h.content[0] == k.content[0] && h.content[1] == k.content[1] && h.size == k.size &&
           h.askedWidth == static_cast<std::uint32_t>(k.width) &&
           h.askedHeight == static_cast<std::uint32_t>(k.height) && h.stretched == (k.stretched ? 1u : 0u);
}

}  // namespace

// The directory need not exist yet: trim() then finds nothing to do.
RasterDiskCache::RasterDiskCache(std::filesystem::path directory, std::uintmax_t budgetBytes)
    : directory_(std::move(directory)) {
    trim(budgetBytes);
}

RasterDiskCache::Key RasterDiskCache::key(const std::string& bytes, int width, int height, bool stretched) {
    Key k;
    k.content[0] = hash(bytes.data(), bytes.size(), 0x736c6e31);
    k.content[1] = hash(bytes.data(), bytes.size(), 0x70786c32);
    k.size = bytes.size();
    k.width = width;
    k.height = height;
    k.stretched = stretched;
    return k;
}

std::filesystem::path RasterDiskCache::fileFor(const Key& k) const {
    char name[96];
    // A stretched 300 x 200 raster is named by 16 hex digits and "-300x200s.px".
    std::snprintf(name, sizeof name, "%016llx-%dx%d%s.px", static_cast<unsigned long long>(k.content[0] ^ k.content[1]),
                  k.width, k.height, k.stretched ? "s" : "");
    return directory_ / name;
}

SDL_Surface* RasterDiskCache::load(const Key& key) const {
    const std::filesystem::path file = fileFor(key);
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    if (f == nullptr) return nullptr;
    Header h{};
    SDL_Surface* s = nullptr;
    // The order matters: nothing in the header is used until it has been read in full and its
    // checksum agrees, and the sides are bounded before a surface is allocated from them.
    bool whole = std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
                 h.version == kVersion && h.self == selfSum(h) && h.width > 0 && h.height > 0 &&
                 h.width <= static_cast<std::uint32_t>(kMostSide) && h.height <= static_cast<std::uint32_t>(kMostSide);
    // Another picture under the same name (a hash's collision) is not this
    // one: left alone, and made again.
    const bool ours = whole && sameKey(h, key);
    if (ours) {
        // On success this surface passes to the caller, who frees it with SDL_FreeSurface.
        s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(h.width), static_cast<int>(h.height), 32,
                                           SDL_PIXELFORMAT_ARGB8888);
        const std::size_t row = static_cast<std::size_t>(h.width) * 4;
        for (int y = 0; s != nullptr && whole && y < s->h; ++y)
            whole = std::fread(static_cast<unsigned char*>(s->pixels) +
                                   static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                               1, row, f) == row;
        // The file must end right after the last row, so extra bytes make it invalid just as
        // missing ones do.
        whole = whole && s != nullptr && std::fgetc(f) == EOF && pixelSum(s) == h.pixels;
    }
    std::fclose(f);
    if (ours && whole) {
        std::error_code ec;  // used now: the last to go when the directory is trimmed
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
        return s;
    }
    if (s != nullptr) SDL_FreeSurface(s);
    // A sound file that belongs to another key gets here with whole still true and is kept.
    if (!whole) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    return nullptr;
}

bool RasterDiskCache::store(const Key& key, const SDL_Surface* surface) {
    // Rows are written as raw four-byte pixels, so another format is refused, as is a size load()
    // would reject.
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || surface->w <= 0 ||
        surface->h <= 0 || surface->w > kMostSide || surface->h > kMostSide)
        return false;
    std::error_code ec;
    // A failure here is not tested separately; it shows when the temporary file cannot be opened.
    std::filesystem::create_directories(directory_, ec);
    const std::filesystem::path file = fileFor(key);
    std::filesystem::path temp = file;
    // The process id and the counter keep writers apart, even two threads storing the same key.
    // The file sits beside its target so that the rename stays within one file system, and trim()
    // recognises leftovers by this ".tmp-" pattern.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(written_.fetch_add(1));
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.width = static_cast<std::uint32_t>(surface->w);
    h.height = static_cast<std::uint32_t>(surface->h);
    h.askedWidth = static_cast<std::uint32_t>(key.width);
    h.askedHeight = static_cast<std::uint32_t>(key.height);
    h.stretched = key.stretched ? 1u : 0u;
    h.content[0] = key.content[0];
    h.content[1] = key.content[1];
    h.size = key.size;
    h.pixels = pixelSum(surface);
    // Must come after every other field, the pixel checksum included, because it covers them all.
    h.self = selfSum(h);
    std::FILE* f = std::fopen(temp.string().c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(&h, sizeof h, 1, f) == 1;
    const std::size_t row = static_cast<std::size_t>(surface->w) * 4;
    for (int y = 0; ok && y < surface->h; ++y)
        ok = std::fwrite(static_cast<const unsigned char*>(surface->pixels) +
                             static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch),
                         1, row, f) == row;
    // The calls stand left of && so that they run even after a failed write: the file is closed in
    // any case, and an error that only appears on flushing, such as a full disk, still prevents
    // the rename.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        // Replaces a file already there, so when two threads store the same key the later one wins
        // with a complete file.
        std::filesystem::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

void RasterDiskCache::trim(std::uintmax_t budgetBytes) {
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::directory_entry>> files;
    std::uintmax_t total = 0;
    // increment() sets ec afresh, so trouble with one entry in the body does not end the scan.
    for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::directory_entry& e = *it;
        if (!e.is_regular_file(ec)) continue;
        const std::string name = e.path().filename().string();
        // A temporary file a writer left behind (killed while writing).
        if (name.find(".px.tmp-") != std::string::npos) {
            std::filesystem::remove(e.path(), ec);
            continue;
        }
        // Files of other kinds are neither counted nor removed.
        if (e.path().extension() != ".px") continue;
        total += e.file_size(ec);
        files.emplace_back(e.last_write_time(ec), e);
    }
    if (total <= budgetBytes) return;
    // Oldest time first. With 30, 25 and 20 MiB in that order and a budget of 64, removing the
    // first leaves 45 and the loop stops.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, e] : files) {
        if (total <= budgetBytes) break;
        // The total is unsigned, so no more than what is left is taken off and it cannot wrap
        // round.
        total -= std::min(total, e.file_size(ec));
        std::filesystem::remove(e.path(), ec);
    }
}

}  // namespace frontend
