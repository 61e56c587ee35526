// Store pages built from settings, and the class tables of
// every registered behaviour.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "game/registration.h"
#include "game/store_links.h"
#include "harness.h"

namespace game {
namespace {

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
    EXPECT_EQ(rec.inFrame(0),
              (std::vector<std::string>{"url https://store.test/store/apps/details?id=com.example.app",
                                        "url https://store.test/store/apps/developer?id=Studio%20%26%20Co"}));
}

struct FieldRow {
    std::string name;
    engine::FieldKind kind;
};

std::vector<FieldRow> fieldsOf(const engine::BehaviourClass& cls) {
    std::vector<FieldRow> out;
    for (const auto& f : cls.fields) out.push_back({f.name, f.kind});
    return out;
}

bool operator==(const FieldRow& a, const FieldRow& b) { return a.name == b.name && a.kind == b.kind; }

TEST(Registration, EveryClassWithItsFieldsHandlersAndSequences) {
    engine::BehaviourRegistry registry;
    registerBehaviours(registry);
    for (const char* type : {"loading", "BgSoundScript", "exit_script", "Orvel_GlowEffect", "Orvel_Glow_ForSprite",
                             "StoreLinks", "MainScene", "SelectionScene", "HairSelectionScene", "QuillonAds"})
        EXPECT_NE(registry.find(type), nullptr) << type;

    using K = engine::FieldKind;
    const engine::BehaviourClass& main = *registry.find("MainScene");
    EXPECT_EQ(fieldsOf(main), (std::vector<FieldRow>{{"title", K::Object},
                                                     {"play", K::Object},
                                                     {"rate", K::Object},
                                                     {"more", K::Object},
                                                     {"eye", K::Object},
                                                     {"title_p", K::Component},
                                                     {"more_p", K::Component},
                                                     {"rate_p", K::Component},
                                                     {"play_p", K::Component},
                                                     {"bg_p", K::Component},
                                                     {"scmp", K::Component},
                                                     {"clicksnd", K::Component}}));
    EXPECT_EQ(main.fields[5].component, engine::ComponentKind::ParticleSystem);
    EXPECT_EQ(main.fields[10].component, engine::ComponentKind::AudioSource);
    EXPECT_NE(main.handler("playButton"), nullptr);
    EXPECT_NE(main.handler("rateButton"), nullptr);
    EXPECT_NE(main.handler("moreFunButton"), nullptr);
    EXPECT_NE(main.sequence("eyework"), nullptr);
    EXPECT_NE(main.sequence("playwork"), nullptr);

    const engine::BehaviourClass& selection = *registry.find("SelectionScene");
    EXPECT_EQ(fieldsOf(selection), (std::vector<FieldRow>{{"title", K::Object},
                                                          {"spa", K::Object},
                                                          {"makeup", K::Object},
                                                          {"dressup", K::Object},
                                                          {"hairstyle", K::Object},
                                                          {"clicksnd", K::Component}}));
    for (const char* h : {"spabtn", "makeupbtn", "dressupbtn", "hairstylebtn"})
        EXPECT_NE(selection.handler(h), nullptr) << h;
    for (const char* s : {"btnwork1", "btnwork2", "btnwork3", "btnwork4"})
        EXPECT_NE(selection.sequence(s), nullptr) << s;

    const engine::BehaviourClass& hair = *registry.find("HairSelectionScene");
    EXPECT_EQ(fieldsOf(hair), (std::vector<FieldRow>{{"hairbtn1", K::Object},
                                                     {"hairbtn2", K::Object},
                                                     {"hairbtn3", K::Object},
                                                     {"hairbtn4", K::Object},
                                                     {"clicksnd", K::Component},
                                                     {"bg_p", K::Component}}));
    for (const char* h : {"hair1", "hair2", "hair3", "hair4"}) EXPECT_NE(hair.handler(h), nullptr) << h;
    for (const char* s : {"work1", "work2", "work3", "work4"}) EXPECT_NE(hair.sequence(s), nullptr) << s;

    const engine::BehaviourClass& exit = *registry.find("exit_script");
    EXPECT_EQ(fieldsOf(exit), (std::vector<FieldRow>{{"exit", K::Object}}));
    ASSERT_NE(exit.handler("exit_btns"), nullptr);
    EXPECT_TRUE(exit.handler("exit_btns")->takesInt);

    std::vector<std::string> adsFields;
    for (const auto& f : registry.find("QuillonAds")->fields) {
        adsFields.push_back(f.name);
        EXPECT_EQ(f.kind, K::Text);
    }
    EXPECT_EQ(adsFields, (std::vector<std::string>{"AndroidAppID", "AndroidBannerID", "AndroidInterstatialID",
                                                   "AndroidRewardedID", "IOSAppID", "IOSBannerID", "IOSInterstatialID",
                                                   "IOSRewardedID", "VeltoAndroidID", "VeltoIOS_ID"}));
    EXPECT_TRUE(registry.find("loading")->fields.empty());
    EXPECT_TRUE(registry.find("BgSoundScript")->fields.empty());
}

}  // namespace
}  // namespace game
