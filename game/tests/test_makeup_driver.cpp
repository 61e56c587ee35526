// The make-up played from the lens to the painted lips and out through next
// by the headless driver, with the committed playthrough script; checked on
// its trace.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver_run.h"

namespace game {
namespace {

using testing::eventsOf;

size_t countOf(const std::vector<nlohmann::json>& events, const std::string& key, const std::string& value) {
    size_t n = 0;
    for (const auto& e : events)
        if (e.contains(key) && e[key] == value) ++n;
    return n;
}

TEST(MakeupPlaythrough, FromTheLensToTheLipsAndOutThroughNext) {
    const testing::DriverRun run =
        testing::runDriver(testing::committedScript("makeup.txt"), "--scene MakeupScene --ads none");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(eventsOf(run, "error").empty());

    const auto scenes = eventsOf(run, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "MakeupScene");
    EXPECT_EQ(scenes[1]["name"], "SelectionScene");

    const auto logs = eventsOf(run, "log");
    EXPECT_EQ(countOf(logs, "level", "error"), 0u);
    EXPECT_EQ(countOf(logs, "msg", "Grid call"), 7u);
    for (const char* once : {"eyeshadechk1", "eyeshadechk2", "linerchk1", "linercheck2"})
        EXPECT_EQ(countOf(logs, "msg", once), 1u) << once;
    for (const char* some : {"brusssssh", "alphachk", "alphachk2"}) EXPECT_GT(countOf(logs, "msg", some), 0u) << some;

    // A sparkle for each of the seven choices and each of the four hand-ons.
    EXPECT_EQ(countOf(eventsOf(run, "particles"), "name", "Spiral_02.1.2 Fairydust"), 11u);
    EXPECT_EQ(countOf(eventsOf(run, "sound"), "name", "Scene Comp_snd"), 11u);
    // The make-up's only adverts: an interstitial, then the banner (the
    // script ends with the selection's load, before its start).
    const auto ads = eventsOf(run, "ads");
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0]["call"], "Show_Interstatial");
    EXPECT_EQ(ads[1]["call"], "ShowBanner");

    std::map<std::string, nlohmann::json> state;
    for (const auto& e : eventsOf(run, "state")) state[e["name"]] = e;
    // Handed on: the blush button without a pulse, every later one pulsing.
    EXPECT_TRUE(state["blushbtn"]["button"]["enabled"].get<bool>());
    EXPECT_NEAR(state["blushbtn"]["scale"][0].get<double>(), 1.0, 1e-4);
    for (const char* b : {"eyeshadebtn", "hairbtn", "linerbtn", "maskrabtn", "lipstickbtn"}) {
        EXPECT_TRUE(state[b]["button"]["enabled"].get<bool>()) << b;
        EXPECT_GT(state[b]["scale"][0].get<double>(), 1.05) << b;
    }
    EXPECT_TRUE(state["nextbtn"]["renderer"].get<bool>());
    // The chosen looks, fully painted in.
    const std::map<std::string, std::string> looks{
        {"eyes", "makeup/eyes_2.svg"},        {"hair", "makeup/hair_4.svg"},
        {"blush_l", "makeup/blush_1.svg"},    {"blush_r", "makeup/blush_1.svg"},
        {"eyeshade_l", "makeup/shade_3.svg"}, {"eyeshade_r", "makeup/shade_3.svg"},
        {"liner_l", "makeup/liner_2.svg"},    {"liner_r", "makeup/liner_2.svg"},
        {"maskra_l", "makeup/mascara_3.svg"}, {"maskra_r", "makeup/mascara_3.svg"},
        {"lips", "makeup/lips_1.svg"}};
    for (const auto& [name, sprite] : looks) {
        EXPECT_EQ(state[name]["sprite"], sprite) << name;
        if (name != "eyes" && name != "hair") {
            EXPECT_GE(state[name]["color"][3].get<double>(), 1.0) << name;
        }
    }
    EXPECT_LE(state["lip"]["color"][3].get<double>(), 0.0);
}

}  // namespace
}  // namespace game
