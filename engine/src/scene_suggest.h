#pragma once

// Internal to the scene loader: the "did you mean" hint for a misspelt key,
// type, field or handler.

#include <span>
#include <string>
#include <string_view>

namespace engine::scene {

// Words longer than this get no "did you mean": the distance costs the
// product of the lengths, and a long word is no misspelling.
inline constexpr std::size_t kMaxHintedWord = 40;

// "; did you mean \"x\"?" when one candidate is close to `word`, else "".
std::string didYouMean(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace engine::scene
