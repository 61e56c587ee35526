/*
 * Keeps the game's pictures as numbered PNG files in one directory and reads them back, newest
 * first. A picture is checked, written in full to a temporary file, synced, and only then given
 * its final name, so a file under a picture's name is not one half written by this code. The
 * directory itself is the only index: numbers are read from the file names each time, which lets
 * several games share it. Failures are logged and returned as an empty result, and old pictures
 * are removed only after the new one has its name.
 */
#include "engine/photo_album.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {

namespace {

constexpr std::string_view kPrefix = "photo-";
constexpr std::string_view kSuffix = ".png";
// A temporary file is "<name>.tmp-PID-K": each write its own.
constexpr std::string_view kTempMark = ".png.tmp";
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

// Entry n is what eight single-bit steps make of byte n, so crc32() can take a whole byte at a
// time. For n = 128, seven shifts give 1, and the eighth step finds the low bit set and leaves
// 0xedb88320.
std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The caller makes sure four bytes exist from `at` on. The cast through unsigned char stops a byte
// such as 0x89 from being sign-extended; bytes 00 00 01 00 read as 256.
std::uint32_t bigEndian(std::string_view bytes, size_t at) {
    auto b = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

std::string errnoText(int err) { return std::strerror(err); }

// write() may take only part of the data, so the rest is offered again until none is left. On
// false, errno holds the reason.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of nothing sets no errno, so one is supplied for the caller's message; looping
        // on could go on forever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The whole file, at most PhotoAlbum::kMaxFileBytes; nothing when it cannot be read.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::string& problem) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from waiting on a pipe that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = "it cannot be opened: " + errnoText(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> text;
    // Asks the open descriptor and not the path, so the file checked is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > PhotoAlbum::kMaxFileBytes) {
        problem = std::to_string(st.st_size) + " bytes, more than a picture of ours can be";
    } else {
        text.emplace();
        text->reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = "it cannot be read: " + errnoText(errno);
                text.reset();
                break;
            }
            if (n == 0) break;
            text->append(buf, static_cast<size_t>(n));
            // The size from fstat can be out of date if the file grows meanwhile, so the limit is
            // checked again on the bytes really read.
            if (text->size() > PhotoAlbum::kMaxFileBytes) {
                problem = "more bytes than a picture of ours can be";
                text.reset();
                break;
            }
        }
    }
    ::close(fd);
    return text;
}

// Gives the written temporary file the name `path` unless a file has it:
// 0, EEXIST when the name is taken, or another errno. A hard link never
// replaces a file; where the file system has none (the browser's), the name
// is taken only when it is free: nothing else writes that directory there.
int nameOnce(const std::filesystem::path& temp, const std::filesystem::path& path) {
    // After a link the temporary name still exists and the caller removes it; after the rename
    // below it is already gone.
    if (::link(temp.c_str(), path.c_str()) == 0) return 0;
    const int err = errno;
    // Only errors that can mean hard links do not work here lead to the fallback; others, EEXIST
    // among them, go back to the caller.
    if (err != EMLINK && err != EPERM && err != EOPNOTSUPP && err != ENOSYS) return err;
    struct stat st {};
    // lstat does not follow links, so even a symbolic link that points nowhere counts as a taken
    // name. The check comes first because rename would replace what is there.
    if (::lstat(path.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace

// The inversion on entry undoes the one on exit, so a result can be passed back in to continue:
// crc32(b, crc32(a)) is the checksum of a followed by b.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = crcTable();
    crc = ~crc;
    for (const char ch : bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

PhotoAlbum& photoAlbum(World& world) { return world.hostService<PhotoAlbum>(); }

// Pads to six digits but does not cut: 7 gives "photo-000007.png" and 1234567 keeps its seven
// digits.
std::string PhotoAlbum::fileName(std::uint64_t number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%06llu", static_cast<unsigned long long>(number));
    return std::string(kPrefix) + digits + std::string(kSuffix);
}

// The reverse of fileName(), and nothing for any name that fileName() would not write. Temporary
// files fail here because they do not end in ".png".
std::optional<std::uint64_t> PhotoAlbum::numberOf(std::string_view file) {
    if (file.size() <= kPrefix.size() + kSuffix.size() || file.substr(0, kPrefix.size()) != kPrefix ||
        file.substr(file.size() - kSuffix.size()) != kSuffix)
        return std::nullopt;
    const std::string_view digits = file.substr(kPrefix.size(), file.size() - kPrefix.size() - kSuffix.size());
    // Eighteen digits always fit in 64 bits, so the sum below cannot overflow.
    if (digits.size() > 18) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // "photo-7.png" parses as 7, but fileName(7) is "photo-000007.png", so it is refused.
    if (n == 0 || fileName(n) != file) return std::nullopt;  // one spelling per number
    return n;
}

// Walks the chunks from the signature to the end chunk and compares each checksum; the pixel data
// is not decoded. Width and height are set as soon as the header is read, so they count only when
// the result is true.
bool PhotoAlbum::checkPng(std::string_view bytes, int& width, int& height, std::string& problem) {
    if (bytes.size() < kSignature.size() || bytes.substr(0, kSignature.size()) != kSignature) {
        problem = "not a PNG file";
        return false;
    }
    size_t at = kSignature.size();
    bool first = true;
    while (true) {
        // A chunk takes at least 12 bytes: length, type and checksum of 4 each. `at` never passes
        // the end, so the subtraction cannot wrap.
        if (bytes.size() - at < 12) {
            problem = "cut short (no end chunk)";
            return false;
        }
        const std::uint32_t length = bigEndian(bytes, at);
        // Compared with what is left instead of added to `at`, so a huge length cannot overflow
        // the test.
        if (length > bytes.size() - at - 12) {
            problem = "cut short (a chunk runs past the end of the file)";
            return false;
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view data = bytes.substr(at + 8, length);
        // The checksum covers the type and the data but not the length.
        if (crc32(data, crc32(type)) != bigEndian(bytes, at + 8 + length)) {
            problem = "damaged (the checksum of a chunk does not match)";
            return false;
        }
        if (first) {
            if (type != "IHDR" || length != 13) {
                problem = "no header chunk";
                return false;
            }
            const std::uint32_t w = bigEndian(data, 0), h = bigEndian(data, 4);
            if (w == 0 || h == 0 || w > 32768 || h > 32768) {
                problem = "a size of " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
                return false;
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            first = false;
        }
        // The header chunk with its 13 data bytes takes `at` from 8 to 33.
        at += 12 + length;
        if (type == "IEND") break;
    }
    if (at != bytes.size()) {
        problem = "bytes after the end chunk";
        return false;
    }
    return true;
}

// An empty directory means that the album keeps no files. Clearing goes by name alone, whatever
// process number it carries, so with `clearLeftovers` a temporary file that another running game
// is still writing is removed too.
void PhotoAlbum::open(std::filesystem::path directory, Log* log, bool clearLeftovers) {
    directory_ = std::move(directory);
    log_ = log;
    toldBroken_.clear();
    if (directory_.empty() || !clearLeftovers) return;
    std::error_code ec;
    // A directory that cannot be opened gives an empty loop, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(kTempMark) != std::string::npos && name.compare(0, kPrefix.size(), kPrefix) == 0) {
            std::error_code removeError;
            std::filesystem::remove(entry.path(), removeError);
        }
    }
}

void PhotoAlbum::error(const std::string& message) const {
    if (log_ != nullptr) log_->error(message);
}

// Highest number first, which keep() and photos() rely on. Names that numberOf() refuses are
// passed over, and a directory that cannot be opened gives an empty list.
std::vector<std::uint64_t> PhotoAlbum::numbersOnDisk() const {
    std::vector<std::uint64_t> numbers;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec))
        if (auto n = numberOf(entry.path().filename().string())) numbers.push_back(*n);
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    return numbers;
}

// The event goes out only once the picture has its final name, so a listener can open the file.
// keep() logs its own failures, so none is added here.
std::optional<Photo> PhotoAlbum::take(World& world) {
    if (!camera_) {
        error("photo: the picture could not be kept (this game has no camera); the game goes on");
        return std::nullopt;
    }
    Picture picture;
    std::string why;
    if (!camera_(picture, why)) {
        error("photo: the picture could not be kept (" + why + "); the game goes on");
        return std::nullopt;
    }
    std::optional<Photo> photo = keep(picture);
    if (photo) {
        const std::string width = std::to_string(photo->width), height = std::to_string(photo->height),
                          bytes = std::to_string(photo->bytes);
        const WorldObserver::Field fields[] = {
            {"file", photo->file}, {"width", width}, {"height", height}, {"bytes", bytes}};
        world.emitEvent("photo", fields);
    }
    return photo;
}

// Until the new picture has its name, a failure leaves the kept ones untouched, as the message
// says; removing old ones comes last.
std::optional<Photo> PhotoAlbum::keep(const Picture& picture) {
    auto fail = [&](const std::string& why) -> std::optional<Photo> {
        error("photo: the picture could not be kept (" + why + "); the pictures kept are as they were");
        return std::nullopt;
    };
    if (directory_.empty()) return fail("this game keeps no files");
    int width = 0, height = 0;
    std::string problem;
    if (!checkPng(picture.png, width, height, problem)) return fail("the camera's picture is " + problem);

    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) return fail("cannot make " + directory_.string() + ": " + ec.message());
    const std::vector<std::uint64_t> numbers = numbersOnDisk();
    // One above the highest, so gaps are not filled: with 3 and 5 on disk the next is 6.
    std::uint64_t number = numbers.empty() ? 1 : numbers.front() + 1;
    std::string file = fileName(number);
    std::filesystem::path path = directory_ / file;
    // Each write its own temporary file ("<name>.tmp-PID-K"), even two albums of one process.
    static std::atomic<std::uint64_t> writes{0};
    // In the same directory as the final file, because neither a hard link nor a rename works
    // across file systems.
    const std::filesystem::path temp =
        directory_ / (file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++writes));

    // For failures once the temporary file exists: it is removed before reporting. The error
    // number is passed in because close and unlink may change errno.
    auto failStep = [&](const std::string& step, int err) {
        ::unlink(temp.c_str());
        return fail(step + " " + temp.string() + ": " + errnoText(err));
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot open " + temp.string() + ": " + errnoText(errno));
    if (!writeAll(fd, picture.png)) {
        const int err = errno;
        ::close(fd);
        return failStep("cannot write", err);
    }
    // The contents must reach the disk before the name does, or a power cut could leave a
    // picture's name on an incomplete file.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failStep("cannot sync", err);
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) return failStep("cannot close", errno);
    // The picture takes a free number: another game on the same data
    // directory may have kept one under this number since the directory was
    // read, and its picture stays.
    for (int attempt = 1;; ++attempt) {
        if (beforeNaming_) beforeNaming_(path);
        const int err = nameOnce(temp, path);
        if (err == 0) break;
        if (err != EEXIST) return failStep("cannot name", err);
        if (attempt == kNamingAttempts) return failStep("every number up to " + file + " is taken; cannot name", err);
        file = fileName(++number);
        path = directory_ / file;
    }
    ::unlink(temp.c_str());
    ++writeCount_;
    if (thisVisitOnly_ && log_ != nullptr)
        log_->warning("photo: " + file + " could not be kept beyond this visit (the storage is refused)");
    // Syncing the file does not cover its directory entry, so the directory is synced as well.
    const int dirFd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);  // a failure only means the name might not survive a power cut
        ::close(dirFd);
    }

    // The newest kKept stay (the new one among them); older ones go. The
    // directory is read again: another game may have kept pictures too.
    const std::vector<std::uint64_t> kept = numbersOnDisk();
    // The list runs from newest to oldest, so the entries from index kKept on are the surplus. A
    // failed removal is only logged, since the new picture is already kept.
    for (size_t k = kKept; k < kept.size(); ++k) {
        const std::filesystem::path old = directory_ / fileName(kept[k]);
        if (::unlink(old.c_str()) != 0)
            error("photo: cannot remove the old picture " + old.string() + ": " + errnoText(errno));
    }

    Photo photo;
    photo.number = number;
    photo.file = file;
    photo.path = path;
    photo.width = width;
    photo.height = height;
    photo.bytes = picture.png.size();
    return photo;
}

// Reads and checks each file in full, newest first. A broken one does not count towards kKept, so
// an older good picture can take its place.
std::vector<Photo> PhotoAlbum::photos() const {
    std::vector<Photo> out;
    if (directory_.empty()) return out;
    for (const std::uint64_t number : numbersOnDisk()) {
        if (out.size() == kKept) break;
        Photo photo;
        photo.number = number;
        photo.file = fileName(number);
        photo.path = directory_ / photo.file;
        std::string problem;
        std::optional<std::string> bytes = readSmallFile(photo.path, problem);
        if (bytes && checkPng(*bytes, photo.width, photo.height, problem)) {
            photo.bytes = bytes->size();
            out.push_back(std::move(photo));
            continue;
        }
        // insert() reports whether the name is new, so each broken file is logged once until
        // open() clears the set.
        if (toldBroken_.insert(photo.file).second) error("photo: " + photo.path.string() + " is skipped: " + problem);
    }
    return out;
}

// A listed name leaves out the whole subtree below it, which is why the parents are searched too.
bool PhotoAlbum::leavesOut(const GameObject& object) const {
    if (leftOut_.empty()) return false;
    for (const GameObject* o = &object; o != nullptr; o = o->parent())
        if (leftOut_.find(o->name()) != leftOut_.end()) return true;
    return false;
}

// True means a handler was called, not that it did anything with the picture; without one the path
// is logged so that the player can still find the file.
bool PhotoAlbum::offer(const Photo& photo) {
    if (offer_) {
        offer_(photo);
        return true;
    }
    if (log_ != nullptr) log_->info("photo: the picture is the file " + photo.path.string());
    return false;
}

}  // namespace engine
