#pragma once

// A choice index (a button's argument, a step counter) against the list it
// picks from. The scene file sets both, so an index outside its list is a
// fault of the content that the scene reports and survives. The policy, the
// same in every activity: one error line in one format, the choice changes
// nothing it would take from the list, and the game goes on.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/error.h"

namespace engine {
class Behaviour;
}

namespace game {

// Whether `index` names an entry of `list` when its entries count from
// `first` (0, or 1 for a list the scene numbers from 1): first to
// first + size - 1.
template <class List>
constexpr bool holdsIndex(const List& list, int index, int first = 0) {
    return index >= first && static_cast<std::size_t>(index - first) < std::size(list);
}

// What is wrong with an index outside its list:
//   no entry 7 in earingChar (6 entries, 0 to 5)
std::string outsideListText(int index, std::string_view list, std::size_t size, int first = 0);

// The entry `index` of `list` (the field or table `name`). An index outside
// it throws engine::ContentError with outsideListText, so the callback
// boundary's line names the list (where a step counter, not a choice, picks).
template <class List>
decltype(auto) entryOf(List& list, int index, std::string_view name, int first = 0) {
    if (!holdsIndex(list, index, first))
        throw engine::ContentError(outsideListText(index, name, std::size(list), first));
    return list[static_cast<std::size_t>(index - first)];
}

// The line for a choice outside its list:
//   DressupScene: E_btn1(7): no entry 7 in earingChar (6 entries, 0 to 5); the choice is ignored
std::string outsideListLine(std::string_view script, std::string_view handler, int index, std::string_view list,
                            std::size_t size, int first = 0);

// Writes that line at level error for `script`'s class.
void reportOutsideList(const engine::Behaviour& script, std::string_view handler, int index, std::string_view list,
                       std::size_t size, int first = 0);

// Whether `list` (the field `name`) holds `index`; if not, the error line.
template <class List>
bool choiceInList(const engine::Behaviour& script, std::string_view handler, int index, std::string_view name,
                  const List& list, int first = 0) {
    if (holdsIndex(list, index, first)) return true;
    reportOutsideList(script, handler, index, name, std::size(list), first);
    return false;
}

}  // namespace game
