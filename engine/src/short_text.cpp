/*
 * Cuts text longer than kMaxEchoedBytes to at most that size, "..." included, without splitting a
 * UTF-8 character.
 */
#include "engine/short_text.h"

namespace engine {

std::string shortText(std::string_view text) {
    if (text.size() <= kMaxEchoedBytes) return std::string(text);
    std::size_t keep = kMaxEchoedBytes - 3;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::string out(text.substr(0, keep));
    out += "...";
    return out;
}

}  // namespace engine
