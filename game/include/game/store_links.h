#pragma once

// The store pages of the title and its exit prompt, built
// from settings entered on a behaviour in the first scene (on the ad
// facade's object, so they live on across loads):
//   listing page:   storeHost + "/store/apps/details?id="   + percent-encoded packageId
//   publisher page: storeHost + "/store/apps/developer?id=" + percent-encoded developerId

#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/registry.h"

namespace engine {
class World;
}

namespace game {

// RFC 3986: unreserved characters (A-Z a-z 0-9 - . _ ~) are kept, every
// other byte becomes %XX (upper-case hex); a space is "%20".
std::string percentEncode(std::string_view text);

class StoreLinks final : public engine::ScriptBehaviour<StoreLinks> {
public:
    static const engine::BehaviourClass& describe();

    std::string storeHost;    // e.g. "https://apps.store.example" (no trailing slash)
    std::string packageId;    // this app's package identifier
    std::string developerId;  // the publisher's developer identifier

    std::string listingPage() const;
    std::string publisherPage() const;
};

enum class StorePage { Listing, Publisher };

// Opens the page through World::openUrl, with the StoreLinks settings found in
// the world at the time of the call; with none, logs an error and does nothing.
void openStorePage(engine::World& world, StorePage page);

}  // namespace game
