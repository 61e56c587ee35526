// Store pages built from settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/world.h"
#include "game/store_links.h"
#include "harness.h"

namespace game {
namespace {

// Encoding works on bytes, so the two-byte UTF-8 é becomes two escapes. A space becomes %20, not a
// plus, and a percent sign is itself encoded, so text that is already encoded would be encoded
// again.
TEST(PercentEncode, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"com.glowkids.salon", "com.glowkids.salon"},
        {"Glow Kids Studio", "Glow%20Kids%20Studio"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a+b/c?d&e=f#g%h", "a%2Bb%2Fc%3Fd%26e%3Df%23g%25h"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"", ""},
    };
    for (const auto& [in, out] : table) EXPECT_EQ(percentEncode(in), out) << in;
}

TEST(StoreLinks, BuildsTheTwoPagesAndOpensThemThroughTheWorld) {
    engine::World world;
    // No frame is run in this test, so everything is recorded in frame 0. That is why the recorder
    // is cleared before the second half: the earlier error would otherwise be compared too.
    testing::Recorder rec(world);
    openStorePage(world, StorePage::Listing);  // no settings yet
    EXPECT_EQ(rec.inFrame(0), std::vector<std::string>{
                                  "log no StoreLinks settings in the game: the store page cannot be opened error"});
    auto links = std::make_unique<StoreLinks>();
    links->storeHost = "https://store.test";
    links->packageId = "com.example.app";
    links->developerId = "Studio & Co";
    world.createObject("links").addBehaviour(std::move(links));
    rec.clear();
    openStorePage(world, StorePage::Listing);
    openStorePage(world, StorePage::Publisher);
    // The ampersand in the developer id must arrive as %26; left bare, it would end the id and
    // begin another query parameter.
    EXPECT_EQ(rec.inFrame(0),
              (std::vector<std::string>{"url https://store.test/store/apps/details?id=com.example.app",
                                        "url https://store.test/store/apps/developer?id=Studio%20%26%20Co"}));
}

}  // namespace
}  // namespace game
