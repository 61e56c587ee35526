#pragma once

// A fresh directory for one test, made under the system's temporary
// directory (or a base of the test's choosing) and removed, with everything
// in it, with the object.

#include <filesystem>
#include <string>
#include <string_view>

namespace testkit {

class TempDir {
public:
    // Makes BASE/PREFIX-XXXXXX (BASE: the system's temporary directory when
    // empty). Throws std::runtime_error when it cannot be made.
    explicit TempDir(std::string_view prefix = "salon-test", const std::filesystem::path& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, without links (the canonical path).
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes a file of the directory (made with its parents), replacing what
    // is there, and returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// The whole of a file, or "" when it cannot be read.
std::string readFile(const std::filesystem::path& file);

}  // namespace testkit
