// The dress-up playthrough (game/tests/scripts/dressup.txt) through the real
// salon-driver: from the activity selection, every category and every
// choice, then home to the selection. What the girl wears is read from the
// script's dumps; the adverts and the sparkles from the trace.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver_run.h"

namespace game {
namespace {

using nlohmann::json;

class DressupPlaythrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new testing::DriverRun(testing::runDriver(testing::committedScript("dressup.txt")));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    const testing::DriverRun& run() const { return *run_; }

    // The dumps of one object, in order.
    std::vector<json> dumps(const std::string& name) const {
        std::vector<json> out;
        for (const json& s : run().of("state"))
            if (s["name"] == name) out.push_back(s);
        return out;
    }
    size_t count(const std::string& ev, const std::string& key, const std::string& value) const {
        size_t n = 0;
        for (const json& e : run().of(ev)) n += e[key] == value ? 1 : 0;
        return n;
    }

private:
    static testing::DriverRun* run_;
};

testing::DriverRun* DressupPlaythrough::run_ = nullptr;

TEST_F(DressupPlaythrough, GoesFromTheSelectionToTheDressingRoomAndBack) {
    ASSERT_EQ(run().exitCode, 0);
    std::vector<std::string> scenes;
    for (const json& e : run().of("scene")) scenes.push_back(e["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScene", "SelectionScene", "DressupScene", "SelectionScene"}));
    for (const json& e : run().of("log")) EXPECT_NE(e["level"], "error") << e;
    EXPECT_TRUE(run().of("error").empty());
}

TEST_F(DressupPlaythrough, ExactlyOneDressIsWornAtEveryLook) {
    // Each dress is dumped at the start, after it is chosen, and at the end.
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const std::vector<json> d = dumps("dress" + std::to_string(n));
        ASSERT_EQ(d.size(), 3u);
        EXPECT_EQ(d[0]["active"], n == 1);   // the first is worn at the start
        EXPECT_EQ(d[1]["active"], true);     // chosen
        EXPECT_EQ(d[2]["active"], n == 12);  // the last one chosen
        EXPECT_EQ(d[1]["sprite"], "dressup/dress" + std::to_string(n) + ".svg");
    }
    // The pages: the first page's button hidden behind the second, and back.
    ASSERT_EQ(dumps("d_choice1").size(), 1u);
    EXPECT_EQ(dumps("d_choice1")[0]["active"], false);
    ASSERT_EQ(dumps("d_choice12").size(), 3u);  // (twice more for its reward lock)
    EXPECT_EQ(dumps("d_choice12").back()["active"], false);
}

TEST_F(DressupPlaythrough, EveryAccessoryShowsWhereItBelongsAndTheHairOnlyChangesItsPicture) {
    const std::map<std::string, std::string> pictures{{"char_hair", "hair"},
                                                      {"char_earrings", "earrings"},
                                                      {"char_shoes", "shoes"},
                                                      {"char_necklace", "necklace"},
                                                      {"char_purse", "purse"}};
    for (const auto& [picture, sprite] : pictures) {
        SCOPED_TRACE(picture);
        const std::vector<json> d = dumps(picture);
        ASSERT_EQ(d.size(), 7u);  // at the start, then after each of the six choices
        EXPECT_EQ(d[0]["active"], picture == "char_hair");
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(d[k]["active"], true);
            EXPECT_EQ(d[k]["sprite"], "dressup/" + sprite + std::to_string(k) + ".svg");
        }
    }
    EXPECT_EQ(count("particles", "name", "Spiral_02.1.2 Fairydust"), 42u);  // twelve dresses and thirty accessories
    EXPECT_EQ(count("sound", "name", "Scene Comp_snd"), 42u);
}

TEST_F(DressupPlaythrough, TheOpenGridIsTheOneChosenAndTheOthersAreParked) {
    // Every grid is dumped once open; the dress grid also parked, five times,
    // and the hair grid once while the dress grid is open.
    for (const std::string grid : {"hairgrid", "earinggrid", "shoesgrid", "necklasgrid", "Pursegrid"}) {
        SCOPED_TRACE(grid);
        const std::vector<json> d = dumps(grid);
        ASSERT_EQ(d.size(), grid == "hairgrid" ? 2u : 1u);
        const json& open = d.back();
        EXPECT_NEAR(open["local"][0].get<double>(), 161.0, 1e-3);
        EXPECT_NEAR(open["local"][1].get<double>(), -5.0, 1e-4);
    }
    EXPECT_NEAR(dumps("hairgrid")[0]["local"][0].get<double>(), 297.0, 1e-3);
    const std::vector<json> dress = dumps("dressgrid");
    ASSERT_EQ(dress.size(), 6u);
    EXPECT_NEAR(dress[0]["local"][0].get<double>(), 161.0, 1e-3);  // open, its y kept
    EXPECT_NEAR(dress[0]["local"][1].get<double>(), -4.998795, 1e-5);
    for (size_t k = 1; k < dress.size(); ++k) {
        EXPECT_NEAR(dress[k]["local"][0].get<double>(), 297.0, 1e-3);
        EXPECT_NEAR(dress[k]["local"][1].get<double>(), -4.998795, 1e-5);
    }
}

TEST_F(DressupPlaythrough, HomeShowsTwoInterstitialsABarFillApartThenTheSelection) {
    std::vector<std::int64_t> interstitials;
    std::int64_t dressupAt = 0;
    for (const json& e : run().of("scene"))
        if (e["name"] == "DressupScene") dressupAt = e["f"];
    for (const json& e : run().of("ads"))
        if (e["call"] == "Show_Interstatial" && e["f"].get<std::int64_t>() > dressupAt) interstitials.push_back(e["f"]);
    ASSERT_EQ(interstitials.size(), 2u);
    // The bar starts the frame after the overlay shows and is full 201 frames later;
    // the per-frame check sees it the frame after.
    EXPECT_EQ(interstitials[1] - interstitials[0], 202);
    std::int64_t requested = 0;
    for (const json& e : run().of("scene-request"))
        if (e["name"] == "SelectionScene" && e["f"].get<std::int64_t>() > dressupAt) requested = e["f"];
    EXPECT_EQ(requested, interstitials[1]);
    // The home click 1.2 s before the first.
    std::int64_t lastClick = 0;
    for (const json& e : run().of("sound"))
        if (e["name"] == "clicksnd" && e["f"].get<std::int64_t>() < interstitials[0]) lastClick = e["f"];
    EXPECT_EQ(interstitials[0] - lastClick, 72);
}

// Whether a dump shows the object with a behaviour of that type.
bool carries(const json& state, const std::string& type) {
    if (!state.contains("behaviours")) return false;
    for (const json& b : state["behaviours"])
        if (b["type"] == type) return true;
    return false;
}

TEST_F(DressupPlaythrough, TheRewardLockedChoicesPlayAVideoAndUnlockForGood) {
    // The last dress: network A's video, shown at the tap, unlocks at once.
    const std::vector<json> dress = dumps("d_choice12");
    ASSERT_EQ(dress.size(), 3u);
    EXPECT_TRUE(carries(dress[0], "Quillon_Rewarded_Canvas"));
    EXPECT_EQ(dress[0]["button"]["interactable"], true);
    EXPECT_FALSE(carries(dress[1], "Quillon_Rewarded_Canvas"));
    EXPECT_EQ(dress[1]["button"]["interactable"], true);
    // The last shoes: network B's video; unlocked when it has finished.
    const std::vector<json> shoes = dumps("s_choice6");
    ASSERT_EQ(shoes.size(), 2u);
    EXPECT_TRUE(carries(shoes[0], "Quil_Lon_Canvas"));
    EXPECT_FALSE(carries(shoes[1], "Quil_Lon_Canvas"));
    // The last purse: network A's video again (asked for anew by the dress's lock).
    const std::vector<json> purse = dumps("p_choice6");
    ASSERT_EQ(purse.size(), 1u);
    EXPECT_FALSE(carries(purse[0], "Quillon_Rewarded_Canvas"));
    std::vector<std::string> unlocked;
    for (const json& e : run().of("store"))
        if (e["key"] != "load") unlocked.push_back(std::string(e["key"]) + "=" + std::to_string(int(e["value"])));
    EXPECT_EQ(unlocked, (std::vector<std::string>{"d_choice12=1", "s_choice6=1", "p_choice6=1"}));
    std::vector<std::string> videos;
    for (const json& e : run().of("net"))
        if (e.value("op", "") == "show")
            videos.push_back(std::string(e["network"]) + " " + e.value("ad", e.value("placement", "")));
    EXPECT_EQ(videos, (std::vector<std::string>{"A interstitial 2", "A rewarded", "B rewardedVideo", "A rewarded",
                                                "A interstitial 5", "A interstitial 7"}));
}

}  // namespace
}  // namespace game
