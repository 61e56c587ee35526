#include "game/list_index.h"

#include "engine/behaviour.h"
#include "engine/log.h"

namespace game {

std::string outsideListLine(std::string_view script, std::string_view handler, int index, std::string_view list,
                            std::size_t size, int first) {
    const std::string i = std::to_string(index);
    std::string line = std::string(script) + ": " + std::string(handler) + "(" + i + "): no entry " + i + " in " +
                       std::string(list) + " (" + std::to_string(size) + (size == 1 ? " entry" : " entries");
    if (size > 0) line += ", " + std::to_string(first) + " to " + std::to_string(first + static_cast<int>(size) - 1);
    return line + "); the choice is ignored";
}

void reportOutsideList(const engine::Behaviour& script, std::string_view handler, int index, std::string_view list,
                       std::size_t size, int first) {
    script.log().error(outsideListLine(script.typeName(), handler, index, list, size, first));
}

}  // namespace game
