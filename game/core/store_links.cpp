/*
 * Opens the game's store pages from settings kept on a StoreLinks behaviour. openStorePage() finds
 * that behaviour, has it build the listing or the publisher address and passes the result to the
 * world; without the settings it logs an error and opens nothing. The ids are encoded as query
 * values, but storeHost is used as written and should not end in a slash.
 */
#include "game/store_links.h"

#include "engine/world.h"

namespace game {

// Works byte by byte: "a b&c" becomes "a%20b%26c", and a UTF-8 letter of two bytes becomes two
// escapes.
std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; without the cast a byte above 0x7F could shift to a negative
        // index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

const engine::BehaviourClass& StoreLinks::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<StoreLinks>("StoreLinks")
                                                  .field("storeHost", &StoreLinks::storeHost)
                                                  .field("packageId", &StoreLinks::packageId)
                                                  .field("developerId", &StoreLinks::developerId)
                                                  .build();
    return cls;
}

std::string StoreLinks::listingPage() const { return storeHost + "/store/apps/details?id=" + percentEncode(packageId); }

std::string StoreLinks::publisherPage() const {
    return storeHost + "/store/apps/developer?id=" + percentEncode(developerId);
}

void openStorePage(engine::World& world, StorePage page) {
    const StoreLinks* links = world.findBehaviourOfType<StoreLinks>();
    if (links == nullptr) {
        world.log().error("no StoreLinks settings in the game: the store page cannot be opened");
        return;
    }
    world.openUrl(page == StorePage::Listing ? links->listingPage() : links->publisherPage());
}

}  // namespace game
