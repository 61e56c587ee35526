/*
 * Words and logs the error for an index outside a list; reportOutsideList() adds the script's type
 * name and its log to the line the other two build.
 */
#include "game/list_index.h"

#include "engine/behaviour.h"
#include "engine/log.h"

namespace game {

// `first` is the number the caller counts from: index 7 in "hats" with size 3 and first 1 gives
// "no entry 7 in hats (3 entries, 1 to 3)". An empty list has no range to give and ends at "(0
// entries)".
std::string outsideListText(int index, std::string_view list, std::size_t size, int first) {
    std::string text = "no entry " + std::to_string(index) + " in " + std::string(list) + " (" + std::to_string(size) +
                       (size == 1 ? " entry" : " entries");
    if (size > 0) text += ", " + std::to_string(first) + " to " + std::to_string(first + static_cast<int>(size) - 1);
    return text + ")";
}

std::string outsideListLine(std::string_view script, std::string_view handler, int index, std::string_view list,
                            std::size_t size, int first) {
    return std::string(script) + ": " + std::string(handler) + "(" + std::to_string(index) +
           "): " + outsideListText(index, list, size, first) + "; the choice is ignored";
}

void reportOutsideList(const engine::Behaviour& script, std::string_view handler, int index, std::string_view list,
                       std::size_t size, int first) {
    script.log().error(outsideListLine(script.typeName(), handler, index, list, size, first));
}

}  // namespace game
