// Content-path containment for scene files, sprites and sounds.

#include "scene_paths.h"

#include <iterator>
#include <system_error>

namespace engine::scene {

namespace {

constexpr std::string_view kContentDirectories[] = {"scenes", "sprites", "sounds"};

std::size_t contentIndex(std::string_view directory) {
    std::size_t k = 0;
    while (k + 1 < std::size(kContentDirectories) && kContentDirectories[k] != directory) ++k;
    return k;
}

// Whether `file` lies below `directory` (both resolved).
bool liesBelow(const std::filesystem::path& file, const std::filesystem::path& directory) {
    auto f = file.begin();
    for (auto d = directory.begin(); d != directory.end(); ++d, ++f) {
        if (d->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    return f != file.end();
}

}  // namespace

ContentPaths::ContentPaths(const std::filesystem::path& content) : content_(content) {
    for (std::size_t k = 0; k < std::size(kContentDirectories); ++k) {
        std::error_code ec;
        const std::filesystem::path directory = content / kContentDirectories[k];
        resolved_[k] = std::filesystem::weakly_canonical(directory, ec);
        if (ec) resolved_[k] = std::filesystem::absolute(directory).lexically_normal();
    }
}

ContentPaths::File ContentPaths::find(std::string_view directory, const std::filesystem::path& name) const {
    namespace fs = std::filesystem;
    File file;
    std::error_code ec;
    bool linked = false;
    fs::path part = content_ / directory;
    for (auto it = name.begin(); it != name.end(); ++it) {
        part /= *it;
        const fs::file_status status = fs::symlink_status(part, ec);
        if (std::next(it) != name.end()) {
            linked = linked || fs::is_symlink(status);
            continue;
        }
        if (fs::is_symlink(status)) {
            linked = true;
            file.exists = fs::is_regular_file(part, ec);
        } else {
            file.exists = fs::is_regular_file(status);
        }
    }
    if (!file.exists || !linked) return file;
    fs::path resolved = fs::canonical(part, ec);
    if (ec)
        file.outside = part;  // a link that leads nowhere
    else if (!liesBelow(resolved, resolved_[contentIndex(directory)]))
        file.outside = resolved;
    return file;
}

bool escapesDirectory(const std::string& name) {
    std::filesystem::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory() || name.front() == '/' || name.front() == '\\')
        return true;
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

}  // namespace engine::scene
