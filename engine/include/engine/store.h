#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Log;

// The persistent integer store. A key never written reads 0. A set that
// changes a value reaches the disk before it returns, atomically (a
// temporary file of this process, flush and fsync, rename, fsync of the
// directory), so a process killed at any instant loses nothing already set
// and never leaves a torn file. Setting the value a key already holds does
// no disk I/O. Any key text round-trips exactly.
//
// The store owns its data directory while it lives (an advisory lock on the
// directory): a second store on the same directory, in another process,
// reads the file, says so in the log and never writes (its changes live in
// memory only). The file is opened without following links and without
// blocking, and must be a regular file of at most kMaxFileBytes:
// - contents that are corrupt (they do not parse, or the file is too large
//   to be a store) are moved aside to "store.dat.corrupt-N" and the store
//   starts empty;
// - a file that cannot be opened or read (permissions, a link, a FIFO, a
//   directory) is left untouched and nothing is written over it.
// Every such finding is one line in the log; lines written before any log
// sink is attached wait in the log for the first sinks (see Log).
class IntStore {
public:
    using Values = std::map<std::string, int, std::less<>>;

    // An empty directory keeps the store in memory only (tests, tools).
    explicit IntStore(std::filesystem::path dataDirectory = {}, Log* log = nullptr);
    ~IntStore();
    IntStore(const IntStore&) = delete;
    IntStore& operator=(const IntStore&) = delete;

    int get(std::string_view key) const;
    void set(std::string_view key, int value);

    // Told of every set, changed or not (the driver's trace).
    void setListener(std::function<void(std::string_view key, int value)> listener) { listener_ = std::move(listener); }

    const std::filesystem::path& file() const { return file_; }
    static constexpr const char* kFileName = "store.dat";
    // A store file is never larger (the store refuses a write that would
    // make it larger, and takes a larger file for corrupt).
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    // How many times the file has been written (tests, the benchmarks).
    std::uint64_t writeCount() const { return writeCount_; }
    // Whether changes reach the disk: false in memory only, and when the
    // file or the directory is left alone (why() says why).
    bool writable() const { return directoryFd_ >= 0 && refusal_.empty(); }
    const std::string& why() const { return refusal_; }

    // The file format, for tools and the fuzz target: the values of a
    // file's text, or nothing with `problem` set; and the text of values.
    static std::optional<Values> decode(std::string_view text, std::string& problem);
    static std::string encode(const Values& values);

private:
    void open();
    void load(bool owner);
    void persist();
    void error(const std::string& message) const;
    void warning(const std::string& message) const;

    std::filesystem::path directory_;
    std::filesystem::path file_;
    Log* log_;
    int directoryFd_ = -1;  // open (and locked, unless refusal_ says otherwise) while the store lives
    Values values_;
    std::function<void(std::string_view, int)> listener_;
    std::uint64_t writeCount_ = 0;
    std::string refusal_;       // why nothing is written ("" = writes go to the file)
    bool refusalTold_ = false;  // the first refused change was reported
    bool writeFailed_ = false;  // the last write failed (reported once until one succeeds)
    bool syncFailed_ = false;   // the last directory sync failed (reported once until one succeeds)
};

}  // namespace engine
