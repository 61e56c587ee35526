#pragma once

// Texts echoed in messages (a key, a name, a word of a script) are cut short:
// a word of megabytes must not make a message of megabytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kMaxEchoedBytes = 60;

// `text` itself when short enough, else its first bytes (never half a UTF-8
// character) and "...", kMaxEchoedBytes in all.
std::string shortText(std::string_view text);

}  // namespace engine
