#include "engine/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "engine/log.h"

namespace engine {

// File format (text, byte exact):
//
//     salon-store 1 <entries> <body bytes> <FNV-1a 64 of the body, 16 hex digits>\n
//     <key bytes>:<key>=<value>\n          (once per entry, keys in byte order)
//
// Keys are length-prefixed, so any bytes (spaces, newlines, '=', UTF-8, the
// empty string) round-trip. The header's length and checksum catch truncated
// and damaged files; anything that does not parse exactly is corrupt.
namespace {

constexpr std::string_view kMagic = "salon-store 1 ";
// Temporary files are "store.dat.tmp-PID": each process writes its own.
// Any "store.dat.tmp..." found by the owner of the directory at start-up is
// left from a crash (or from an older game, "store.dat.tmp").
constexpr std::string_view kTempPrefix = "store.dat.tmp";

std::uint64_t fnv1a(std::string_view data) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char ch : data) {
        h ^= static_cast<unsigned char>(ch);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hex16(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return std::string(buf, 16);
}

// Reads an unsigned decimal up to `stop`; advances `pos` past the stop byte.
template <class T>
std::optional<T> readNumber(std::string_view text, size_t& pos, char stop) {
    size_t end = text.find(stop, pos);
    if (end == std::string_view::npos || end == pos) return std::nullopt;
    T value{};
    auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, value);
    if (ec != std::errc{} || ptr != text.data() + end) return std::nullopt;
    pos = end + 1;
    return value;
}

std::string errnoText(int err) { return std::strerror(err); }

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Parses the file's text into `out`; returns what is wrong, or empty.
std::string parse(std::string_view text, std::map<std::string, int, std::less<>>& out) {
    if (text.substr(0, kMagic.size()) != kMagic) return "bad header";
    size_t pos = kMagic.size();
    auto count = readNumber<size_t>(text, pos, ' ');
    auto bodyBytes = readNumber<size_t>(text, pos, ' ');
    if (!count || !bodyBytes) return "bad header";
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos || nl - pos != 16) return "bad header";
    std::string_view checksum = text.substr(pos, 16);
    std::string_view body = text.substr(nl + 1);
    if (body.size() != *bodyBytes) return "wrong length (truncated or extended)";
    if (hex16(fnv1a(body)) != checksum) return "checksum mismatch";

    size_t p = 0;
    for (size_t i = 0; i < *count; ++i) {
        auto keyLength = readNumber<size_t>(body, p, ':');
        // The key and the '=' after it must lie inside the body (written so
        // that no length, however large, wraps around).
        if (!keyLength || *keyLength >= body.size() - p) return "bad entry";
        std::string key(body.substr(p, *keyLength));
        p += *keyLength;
        if (body[p] != '=') return "bad entry";
        ++p;
        size_t end = body.find('\n', p);
        if (end == std::string_view::npos || end == p) return "bad entry";
        int value = 0;
        auto [ptr, ec] = std::from_chars(body.data() + p, body.data() + end, value);
        if (ec != std::errc{} || ptr != body.data() + end) return "bad value";
        p = end + 1;
        if (!out.emplace(std::move(key), value).second) return "duplicate key";
    }
    if (p != body.size()) return "trailing data";
    return {};
}

std::string serialise(const std::map<std::string, int, std::less<>>& values) {
    std::string body;
    for (const auto& [key, value] : values) {
        body += std::to_string(key.size());
        body += ':';
        body += key;
        body += '=';
        body += std::to_string(value);
        body += '\n';
    }
    std::string text(kMagic);
    text += std::to_string(values.size());
    text += ' ';
    text += std::to_string(body.size());
    text += ' ';
    text += hex16(fnv1a(body));
    text += '\n';
    text += body;
    return text;
}

constexpr const char* kUntouched =
    "it is left untouched and nothing will be written to it: the store starts empty, in memory only";

std::string_view kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// What reading the file found.
struct Reading {
    enum class Outcome { Absent, Read, Corrupt, Untouchable } outcome = Outcome::Absent;
    std::string text;
    std::string problem;  // Corrupt: what is wrong; Untouchable: why it cannot be read
};

// Opens the file without following a link and without blocking (a FIFO
// would block an ordinary open), and reads at most kMaxFileBytes + 1 bytes.
Reading readStoreFile(int directoryFd, const std::filesystem::path& file) {
    Reading r;
    int fd = directoryFd >= 0
                 ? ::openat(directoryFd, IntStore::kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                 : ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) return r;
        r.outcome = Reading::Outcome::Untouchable;
        r.problem = err == ELOOP ? "it is a symbolic link, which the store does not follow"
                                 : "it cannot be opened: " + errnoText(err);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.outcome = Reading::Outcome::Untouchable;
        r.problem = "it cannot be examined: " + errnoText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        r.outcome = Reading::Outcome::Untouchable;
        r.problem = "it is " + std::string(kindOf(st.st_mode)) + ", not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > IntStore::kMaxFileBytes) {
        r.outcome = Reading::Outcome::Corrupt;
        r.problem = std::to_string(st.st_size) + " bytes, more than a store can be";
    } else {
        r.outcome = Reading::Outcome::Read;
        char buf[8192];
        while (r.text.size() <= IntStore::kMaxFileBytes) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                r.outcome = Reading::Outcome::Untouchable;
                r.problem = "it cannot be read: " + errnoText(errno);
                break;
            }
            if (n == 0) break;
            r.text.append(buf, static_cast<size_t>(n));
        }
        if (r.outcome == Reading::Outcome::Read && r.text.size() > IntStore::kMaxFileBytes) {
            r.outcome = Reading::Outcome::Corrupt;
            r.problem = "more than " + std::to_string(IntStore::kMaxFileBytes) + " bytes, more than a store can be";
        }
    }
    ::close(fd);
    return r;
}

}  // namespace

std::optional<IntStore::Values> IntStore::decode(std::string_view text, std::string& problem) {
    Values values;
    problem = parse(text, values);
    if (!problem.empty()) return std::nullopt;
    return values;
}

std::string IntStore::encode(const Values& values) { return serialise(values); }

IntStore::IntStore(std::filesystem::path dataDirectory, Log* log) : directory_(std::move(dataDirectory)), log_(log) {
    if (directory_.empty()) return;  // memory only
    file_ = directory_ / kFileName;
    open();
}

IntStore::~IntStore() {
    if (directoryFd_ >= 0) ::close(directoryFd_);  // and the lock with it
}

void IntStore::error(const std::string& message) const {
    if (log_ != nullptr) log_->error(message);
}

void IntStore::warning(const std::string& message) const {
    if (log_ != nullptr) log_->warning(message);
}

void IntStore::open() {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        refusal_ = "the data directory cannot be created";
        error("store: cannot create the data directory " + directory_.string() + " (" + ec.message() +
              "): the store starts empty, in memory only");
        return;
    }
    directoryFd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd_ < 0) {
        refusal_ = "the data directory cannot be opened";
        error("store: cannot open the data directory " + directory_.string() + " (" + errnoText(errno) +
              "); nothing will be written to it: changes are kept in memory only");
        load(false);
        return;
    }
    bool owner = true;
    if (::flock(directoryFd_, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            owner = false;
            refusal_ = "another process is using the data directory";
            warning("store: another process is using the data directory " + directory_.string() + "; " +
                    file_.string() + " is read but nothing will be written to it: changes are kept in memory only");
        } else {
            warning("store: cannot lock the data directory " + directory_.string() + " (" + errnoText(err) +
                    "); writing to it without a lock");
        }
    }
    load(owner);
}

void IntStore::load(bool owner) {
    if (owner) {
        // A temporary file is incomplete by definition (a crash between its
        // write and the rename): the previous file is the truth. Only the
        // owner of the directory may clear them: another process's file may
        // be in the middle of its write.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, kTempPrefix.size(), kTempPrefix) == 0) ::unlinkat(directoryFd_, name.c_str(), 0);
        }
    }

    Reading r = readStoreFile(directoryFd_, file_);
    if (r.outcome == Reading::Outcome::Read) {
        std::string problem;
        if (auto values = decode(r.text, problem)) {
            values_ = std::move(*values);
            return;
        }
        r.outcome = Reading::Outcome::Corrupt;
        r.problem = problem;
    }
    const std::string what = "store: " + file_.string();
    switch (r.outcome) {
        case Reading::Outcome::Absent:
        case Reading::Outcome::Read:
            return;
        case Reading::Outcome::Untouchable:
            if (refusal_.empty()) refusal_ = "the file cannot be used";
            error(what + " cannot be used (" + r.problem + "); " + kUntouched);
            return;
        case Reading::Outcome::Corrupt:
            break;
    }
    if (!owner) {
        error(what + " is corrupt (" + r.problem +
              "); it is left untouched, as another process is using the data directory: the store starts empty, in "
              "memory only");
        return;
    }
    // Corrupt: moved aside (kept for whoever wants to look at it), and the
    // store starts empty.
    std::string aside;
    std::error_code ec;
    for (int n = 1;; ++n) {
        aside = std::string(kFileName) + ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(directory_ / aside, ec))) break;
    }
    if (::renameat(directoryFd_, kFileName, directoryFd_, aside.c_str()) != 0) {
        int err = errno;
        refusal_ = "the file is corrupt and cannot be moved aside";
        error(what + " is corrupt (" + r.problem + ") and cannot be moved aside (" + errnoText(err) + "); " +
              kUntouched);
        return;
    }
    error(what + " is corrupt (" + r.problem + "); it was moved to " + (directory_ / aside).string() +
          ", and the store starts empty");
}

void IntStore::persist() {
    if (!refusal_.empty()) {
        if (!refusalTold_)
            warning("store: " + file_.string() + " is not written (" + refusal_ + "): changes are kept in memory only");
        refusalTold_ = true;
        return;
    }
    const std::string text = serialise(values_);
    auto fail = [&](const std::string& why) {
        if (!writeFailed_)
            error("store: cannot write " + file_.string() + " (" + why +
                  "); the file keeps its previous values, and the new ones are kept in memory only");
        writeFailed_ = true;
    };
    if (text.size() > kMaxFileBytes)
        return fail("the store would be " + std::to_string(text.size()) + " bytes, more than the " +
                    std::to_string(kMaxFileBytes) + " a store may be");

    const std::string temp = std::string(kTempPrefix) + "-" + std::to_string(::getpid());
    auto failStep = [&](const std::string& step, int err, bool unlinkTemp) {
        if (unlinkTemp) ::unlinkat(directoryFd_, temp.c_str(), 0);
        fail(step + ": " + errnoText(err));
    };
    int fd = ::openat(directoryFd_, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failStep("open " + (directory_ / temp).string(), errno, false);
    if (!writeAll(fd, text)) {
        int err = errno;
        ::close(fd);
        return failStep("write", err, true);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return failStep("fsync", err, true);
    }
    if (::close(fd) != 0) return failStep("close", errno, true);
    if (::renameat(directoryFd_, temp.c_str(), directoryFd_, kFileName) != 0) return failStep("rename", errno, true);
    // The file is replaced: a failed sync of the directory only means the
    // rename might not survive a power cut.
    ++writeCount_;
    writeFailed_ = false;
    if (::fsync(directoryFd_) != 0) {
        if (!syncFailed_)
            warning("store: wrote " + file_.string() + ", but syncing its directory failed (" + errnoText(errno) +
                    "): the change may be lost if the power fails");
        syncFailed_ = true;
        return;
    }
    syncFailed_ = false;
}

int IntStore::get(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void IntStore::set(std::string_view key, int value) {
    auto it = values_.find(key);
    // A key never written reads 0, so writing 0 to it changes nothing either.
    bool changed = it == values_.end() ? value != 0 : it->second != value;
    if (changed) {
        if (it == values_.end()) {
            values_.emplace(std::string(key), value);
        } else {
            it->second = value;
        }
        if (!file_.empty()) persist();
    }
    if (listener_) listener_(key, value);
}

}  // namespace engine
