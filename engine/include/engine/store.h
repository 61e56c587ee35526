#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Log;

// The persistent integer store. A key never written reads 0. A set that
// changes a value reaches the disk before it returns, atomically (temporary
// file, flush and fsync, rename, fsync of the directory), so a process killed
// at any instant loses nothing already set and never leaves a torn file.
// Setting the value a key already holds does no disk I/O. A corrupt or
// unreadable file is reported once in the log, moved aside, and the store
// starts empty. Any key text round-trips exactly.
class IntStore {
public:
    // An empty directory keeps the store in memory only (tests, tools).
    explicit IntStore(std::filesystem::path dataDirectory = {}, Log* log = nullptr);

    int get(std::string_view key) const;
    void set(std::string_view key, int value);

    // Told of every set, changed or not (the driver's trace).
    void setListener(std::function<void(std::string_view key, int value)> listener) { listener_ = std::move(listener); }

    const std::filesystem::path& file() const { return file_; }
    static constexpr const char* kFileName = "store.dat";
    // How many times the file has been written (tests, the benchmarks).
    std::uint64_t writeCount() const { return writeCount_; }

private:
    void load();
    void persist();
    void report(const std::string& message) const;

    std::filesystem::path directory_;
    std::filesystem::path file_;
    Log* log_;
    std::map<std::string, int, std::less<>> values_;
    std::function<void(std::string_view, int)> listener_;
    std::uint64_t writeCount_ = 0;
    bool writeFailed_ = false;  // the last write failed (reported once until one succeeds)
};

}  // namespace engine
