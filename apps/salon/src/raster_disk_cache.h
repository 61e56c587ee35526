#pragma once

// Pictures rasterised in an earlier run, kept on disk so that the next start
// reads them instead of rasterising them again. One file a picture and size,
// named by a hash of the picture file's bytes and the raster's arguments. Its
// header says what it holds and carries checksums of itself and of the
// pixels, so that a file cut short (the game killed while writing it),
// changed on disk or written by another version is ignored, removed and made
// again. A file is written under a temporary name and renamed into place, so
// that no reader ever finds half a file under the real name. When the cache
// is opened, the files used longest ago are removed until the directory is
// within its budget.
//
// load() and store() may be called from several threads at once.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace frontend {

class RasterDiskCache {
public:
    static constexpr std::uintmax_t kBudgetBytes = std::uintmax_t{64} << 20;

    // Files in `directory` (made when first written).
    explicit RasterDiskCache(std::filesystem::path directory, std::uintmax_t budgetBytes = kBudgetBytes);

    // What a raster is made of: the picture file's bytes and how it was asked
    // to be rasterised.
    struct Key {
        std::uint64_t content[2] = {0, 0};  // two hashes of the file's bytes
        std::uint64_t size = 0;             // its length
        int width = 0;                      // the raster's arguments
        int height = 0;
        bool stretched = false;
    };
    static Key key(const std::string& bytes, int width, int height, bool stretched);

    // The raster kept under `key` (ARGB8888), or nullptr when there is none
    // or it is not whole (that file is removed).
    SDL_Surface* load(const Key& key) const;
    // Keeps `surface` (ARGB8888) under `key`. False when it could not be
    // written (nothing is left under the real name then).
    bool store(const Key& key, const SDL_Surface* surface);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path fileFor(const Key& key) const;

private:
    void trim(std::uintmax_t budgetBytes);

    std::filesystem::path directory_;
    std::atomic<unsigned> written_{0};  // numbers the temporary files of this process
};

}  // namespace frontend
