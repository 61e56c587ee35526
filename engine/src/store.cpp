#include "engine/store.h"

#include <fcntl.h>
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
constexpr const char* kTempSuffix = ".tmp";

std::uint64_t fnv1a(std::string_view data) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : data) {
        h ^= c;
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

// Reads the whole file. nullopt (and `error` set) when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot be opened: " + errnoText(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a regular file";
        return std::nullopt;
    }
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot be read: " + errnoText(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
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
        if (!keyLength || body.size() - p < *keyLength + 1) return "bad entry";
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

}  // namespace

IntStore::IntStore(std::filesystem::path dataDirectory, Log* log) : directory_(std::move(dataDirectory)), log_(log) {
    if (directory_.empty()) return;  // memory only
    file_ = directory_ / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) report("store: cannot create the data directory " + directory_.string() + ": " + ec.message());
    load();
}

void IntStore::report(const std::string& message) const {
    if (log_ != nullptr) log_->error(message);
}

void IntStore::load() {
    // A temporary file left by a crash between its write and the rename is
    // incomplete by definition: the previous file is the truth.
    std::error_code ec;
    std::filesystem::path temp = file_;
    temp += kTempSuffix;
    std::filesystem::remove(temp, ec);

    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;  // never written

    std::string problem;
    std::map<std::string, int, std::less<>> loaded;
    if (auto text = readFile(file_, problem)) problem = parse(*text, loaded);
    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }

    // Corrupt or unreadable: move it aside and start empty.
    std::filesystem::path aside;
    for (int n = 1;; ++n) {
        aside = file_;
        aside += ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) break;
    }
    std::string where;
    if (::rename(file_.c_str(), aside.c_str()) == 0) {
        where = "moved it to " + aside.string();
    } else {
        where = "could not move it aside (" + errnoText(errno) + ")";
    }
    report("store: the file " + file_.string() + " is corrupt or unreadable (" + problem + "); " + where +
           " and started with an empty store");
}

void IntStore::persist() {
    const std::string text = serialise(values_);
    std::filesystem::path temp = file_;
    temp += kTempSuffix;

    auto fail = [&](const std::string& step, int err) {
        if (!writeFailed_)
            report("store: cannot write " + file_.string() + " (" + step + ": " + errnoText(err) +
                   "); the values are kept in memory only");
        writeFailed_ = true;
    };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open " + temp.string(), errno);
    if (!writeAll(fd, text)) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("write", err);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("fsync", err);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("close", err);
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("rename", err);
    }
    int dirFd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail("open the directory", errno);
    if (::fsync(dirFd) != 0) {
        int err = errno;
        ::close(dirFd);
        return fail("fsync the directory", err);
    }
    ::close(dirFd);
    ++writeCount_;
    writeFailed_ = false;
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
