#pragma once

// Internal to the scene loader: where a scene's files may lie. A scene,
// sprite or sound file, resolved through any symbolic links, must lie in its
// directory of the content.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::scene {

// Where the content's files may lead through symbolic links: a scene, sprite
// or sound file, resolved, must lie in its directory of the content
// ("scenes", "sprites", "sounds"). Those directories (and the content
// directory) may be links themselves: they say where the content is. Below
// them, a link must not lead out. They are resolved once; a file then costs
// one lstat per part of its name, and is resolved whole only behind a link.
class ContentPaths {
public:
    explicit ContentPaths(const std::filesystem::path& content);

    struct File {
        bool exists = false;                           // a regular file (after links)
        std::optional<std::filesystem::path> outside;  // where it really is, when outside its directory
    };
    // The file `name` (relative) below `directory` ("scenes", "sprites", "sounds").
    File find(std::string_view directory, const std::filesystem::path& name) const;

private:
    std::filesystem::path content_;      // as given
    std::filesystem::path resolved_[3];  // scenes, sprites, sounds, with every link resolved
};

// Whether a file name as written leaves its directory before any link is
// followed: an absolute path, a root, or a ".." part.
bool escapesDirectory(const std::string& name);

}  // namespace engine::scene
