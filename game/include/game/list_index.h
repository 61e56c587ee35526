#pragma once

// A choice index (a button's argument, a step counter) against the list it
// picks from. The scene file sets both, so an index outside its list is a
// fault of the content that the scene reports and survives.

#include <cstddef>
#include <iterator>

namespace game {

// Whether `index` names an entry of `list` when its entries count from
// `first` (0, or 1 for a list the scene numbers from 1): first to
// first + size - 1.
template <class List>
constexpr bool holdsIndex(const List& list, int index, int first = 0) {
    return index >= first && static_cast<std::size_t>(index - first) < std::size(list);
}

}  // namespace game
