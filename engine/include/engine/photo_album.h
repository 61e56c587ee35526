#pragma once

// The pictures a child keeps of a finished look, as PNG files in one
// directory of the data directory ("photos/"): "photo-000001.png",
// "photo-000002.png", ..., numbered upwards, so the newest has the highest
// number. The newest kKept are kept; a new one past them removes the oldest.
//
// The engine knows nothing of pixels: the host installs a camera, a function
// that makes a PNG of the scene as drawn (the window draws it, the headless
// driver makes a plain picture of where the scene's pictures lie), and the
// game asks through take(). The album lives in the world as a host service
// (photoAlbum(world)); a host opens it on its data directory.
//
// Writing is atomic, as the store's: a temporary file of this process,
// flush and fsync, a hard link to the picture's name (which never replaces
// a picture another game kept under that number meanwhile: the picture takes
// the next number), fsync of the directory. A process killed at any
// instant leaves at most a temporary file, which is never listed and is
// cleared the next time the album is opened. A picture that cannot be
// written (a full disk, a directory that cannot be made or written) is one
// line in the log; nothing else changes: the pictures kept stay as they were.
// A file of the album's name that is not a whole PNG (cut short, damaged) is
// skipped when the album is read, with one log line per file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Log;
class World;

// A picture the camera made: a whole PNG file's bytes and its size in pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::string png;
};

// A kept picture.
struct Photo {
    std::uint64_t number = 0;  // its place in the order taken (the newest is the highest)
    std::string file;          // "photo-000007.png"
    std::filesystem::path path;
    int width = 0;
    int height = 0;
    std::uintmax_t bytes = 0;
};

class PhotoAlbum {
public:
    static constexpr std::size_t kKept = 24;
    static constexpr const char* kDirectoryName = "photos";
    // Larger files are not pictures of ours (and are not read into memory).
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
    // How many numbers a picture tries when others are taken meanwhile.
    static constexpr int kNamingAttempts = 8;
    // Makes a picture of the scene as drawn; false with `error` set when it cannot.
    using Camera = std::function<bool(Picture& picture, std::string& error)>;
    // What a host does when a grown-up asks for a picture (the browser
    // downloads it).
    using Offer = std::function<void(const Photo& photo)>;

    // Keeps the pictures in `directory` (made when the first is kept); an
    // empty directory keeps nothing. `clearLeftovers`: temporary files left
    // by a write that was cut short are removed (only the directory's owner
    // may: another process may be in the middle of its write).
    void open(std::filesystem::path directory, Log* log, bool clearLeftovers = true);
    const std::filesystem::path& directory() const { return directory_; }

    void setCamera(Camera camera) { camera_ = std::move(camera); }
    bool hasCamera() const { return static_cast<bool>(camera_); }
    void setOffer(Offer offer) { offer_ = std::move(offer); }

    // Asks the camera for a picture and keeps it; the world's observers are
    // told of a picture kept (the event "photo": its "file", "width",
    // "height" and "bytes"). Nothing when it could not be kept (the log says
    // why).
    std::optional<Photo> take(World& world);
    // Keeps a picture made elsewhere (tests, tools).
    std::optional<Photo> keep(const Picture& picture);
    // The pictures kept, newest first (at most kKept); broken files skipped.
    std::vector<Photo> photos() const;
    // Hands a kept picture to the host for a grown-up; false when the host
    // has no way to (the log says where the file is).
    bool offer(const Photo& photo);

    // Objects a picture leaves out, with everything under them, by name:
    // what a scene shows for the grown-up and is no part of the look (the
    // caption). The cameras ask leavesOut for each object they draw.
    void leaveOut(std::string name) { leftOut_.insert(std::move(name)); }
    bool leavesOut(const GameObject& object) const;

    // Where the storage lasts only as long as this visit (a browser that
    // refuses the page its storage): each picture kept says in the log that
    // it could not be kept beyond it.
    void setStorageLastsThisVisitOnly(bool only) { thisVisitOnly_ = only; }

    // Called with the name a written picture is about to take, before each
    // try (tests play another game keeping a picture at that moment).
    void setBeforeNaming(std::function<void(const std::filesystem::path&)> hook) { beforeNaming_ = std::move(hook); }

    // How many pictures have been written (the browser writes its storage back after one).
    std::uint64_t writeCount() const { return writeCount_; }

    // Whether `bytes` is a whole PNG (signature, the header chunk first,
    // every chunk's length and checksum, the end chunk last); its size, or
    // what is wrong with it.
    static bool checkPng(std::string_view bytes, int& width, int& height, std::string& problem);
    // "photo-000007.png" for 7; the number of such a name (nothing for another name).
    static std::string fileName(std::uint64_t number);
    static std::optional<std::uint64_t> numberOf(std::string_view file);

private:
    void error(const std::string& message) const;
    // The numbers of the files that bear an album name, highest first.
    std::vector<std::uint64_t> numbersOnDisk() const;

    std::filesystem::path directory_;
    Log* log_ = nullptr;
    Camera camera_;
    Offer offer_;
    std::function<void(const std::filesystem::path&)> beforeNaming_;
    bool thisVisitOnly_ = false;
    std::uint64_t writeCount_ = 0;
    std::set<std::string, std::less<>> leftOut_;
    mutable std::set<std::string> toldBroken_;  // each broken file is said once
};

// The world's album (made on first use).
PhotoAlbum& photoAlbum(World& world);

// The CRC-32 of PNG chunks (and zlib's), over `bytes`, continuing `crc`.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace engine
