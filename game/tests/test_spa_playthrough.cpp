// The spa played from its first frame to the activity selection by the
// committed driver script (game/tests/scripts/spa.txt), on the real scene
// file, through the driver binary. The trace is QA's contract (documented in
// game/tests/scripts/README.md): the stations' log lines in order, a sparkle
// for every station at its documented delay, each station opening in turn,
// the painted colour and the way out.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver_run.h"

namespace game {
namespace {

using testing::DriverRun;
using testing::eventsOf;

// The script is long (about 78 s of play); it runs once for the suite.
class SpaPlaythrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new DriverRun(testing::runDriver(testing::committedScript("spa.txt"), "--scene SpaScene"));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static const DriverRun& run() { return *run_; }

    // The frames of the log lines with that text.
    static std::vector<std::int64_t> logFrames(const std::string& message) {
        std::vector<std::int64_t> out;
        for (const auto& e : eventsOf(run(), "log"))
            if (e["msg"] == message) out.push_back(e["f"]);
        return out;
    }
    static std::int64_t firstLog(const std::string& message) {
        const auto frames = logFrames(message);
        return frames.empty() ? -1 : frames.front();
    }
    // The "state" event of the script's dump of that object.
    static nlohmann::json dumped(const std::string& name) {
        for (const auto& e : eventsOf(run(), "state"))
            if (e["name"] == name) return e;
        return {};
    }
    static std::vector<std::int64_t> soundFrames(const std::string& name, const std::string& op) {
        std::vector<std::int64_t> out;
        for (const auto& e : eventsOf(run(), "sound"))
            if (e["name"] == name && e["op"] == op) out.push_back(e["f"]);
        return out;
    }

private:
    static inline DriverRun* run_ = nullptr;
};

TEST_F(SpaPlaythrough, ReachesTheSelectionWithoutAFault) {
    ASSERT_EQ(run().exitCode, 0);
    for (const auto& e : eventsOf(run(), "error")) ADD_FAILURE() << e["msg"];
    for (const auto& e : eventsOf(run(), "log"))
        if (e["level"] != "info") ADD_FAILURE() << e["level"] << ": " << e["msg"];
    const auto scenes = eventsOf(run(), "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "SpaScene");
    EXPECT_EQ(scenes[1]["name"], "SelectionScene");
    // One interstitial, at the start; the next button leaves without one.
    const auto ads = eventsOf(run(), "ads");
    ASSERT_EQ(ads.size(), 2u);  // the spa's interstitial, then the selection's banner
    EXPECT_EQ(ads[0]["call"], "Show_Interstatial");
    EXPECT_EQ(ads[0]["f"], 1);
    EXPECT_EQ(ads[1]["call"], "ShowBanner");
    EXPECT_EQ(ads[1]["f"], scenes[1]["f"].get<std::int64_t>() + 1);
}

TEST_F(SpaPlaythrough, TheStationsCloseInOrder) {
    // The sensors start with the scene.
    for (const char* start : {"maskingggg", "shampoomaskkk", "showewrchk"}) EXPECT_EQ(firstLog(start), 1) << start;
    const std::vector<std::string> chain{"done2222", "funchk2", "funchck", "alpha_chkkk", "btnchk", "colochk"};
    std::int64_t previous = 1;
    for (const std::string& line : chain) {
        SCOPED_TRACE(line);
        ASSERT_EQ(logFrames(line).size(), 1u);
        EXPECT_GE(firstLog(line), previous);
        previous = firstLog(line);
    }
    EXPECT_EQ(firstLog("funchk2"), firstLog("funchck"));  // move2 starts showerwork, then writes its line
    // Every mark, bubble and rinse counted once.
    EXPECT_EQ(logFrames("maskingggg11111").size(), 18u);
    EXPECT_EQ(logFrames("funchk3").size(), 18u);
    EXPECT_EQ(logFrames("coliderchck").size(), 35u);
    EXPECT_EQ(soundFrames("shampoobubbles_snd", "play").size(), 35u);
    EXPECT_EQ(soundFrames("shower_snd", "play").size(), 35u);
    // 20 hits rinse a bubble; every hit in the trace is on a bubble.
    EXPECT_EQ(logFrames("bubblllll").size(), 35u * 20u);
    EXPECT_EQ(logFrames("showewrchk22").size(), 35u * 20u);
}

TEST_F(SpaPlaythrough, EveryStationPlaysTheSparkleAtItsDelay) {
    std::vector<std::int64_t> sparkles;
    for (const auto& e : eventsOf(run(), "particles"))
        if (e["name"] == "Spiral_02.1.2 Fairydust" && e["op"] == "play") sparkles.push_back(e["f"]);
    ASSERT_EQ(sparkles.size(), 7u);
    EXPECT_EQ(sparkles[0], firstLog("done2222") + 120);  // bottelwork, 2 s after the 18th mark
    EXPECT_EQ(sparkles[2], firstLog("funchk2") + 120);   // showerwork, 2 s after the lather
    const auto rinses = soundFrames("shower_snd", "play");
    EXPECT_EQ(sparkles[3], rinses.back() + 120);            // condinrwork, 2 s after the 35th rinse
    EXPECT_EQ(sparkles[5], firstLog("alpha_chkkk") + 300);  // drywork, 5 s after the drops faded
    EXPECT_EQ(sparkles[6], firstLog("colochk"));            // the colour painted in
    // The pouring sound runs from the tip-over to the last dollop + 2 s; the
    // sparkle of workshampo comes with its end.
    const auto pour = soundFrames("Water Drop_snd", "play");
    ASSERT_EQ(pour.size(), 1u);
    EXPECT_EQ(soundFrames("Water Drop_snd", "stop").back(), pour[0] + 300);
    EXPECT_EQ(sparkles[1], pour[0] + 300);
    // partiwork's sparkle, 5 s after the conditioner touched the hair; the
    // drying opens 2 s later and the drops (made very wet by the shower) fade.
    EXPECT_GT(sparkles[4], sparkles[3]);
    EXPECT_GT(firstLog("alpha_chkkk"), sparkles[4] + 120);
}

TEST_F(SpaPlaythrough, EachStationOpensInTurn) {
    // The bottle was locked by its 18th mark while still held, and stays put.
    const nlohmann::json bottle = dumped("waterbotle");
    EXPECT_FALSE(bottle["collider"]["enabled"]);
    for (const auto& b : bottle["behaviours"]) EXPECT_NE(b["type"], "Drag");
    // Then each glow shows when its station opens: sprite and pulse.
    for (const char* glow : {"ShampooGlow", "showerGlow", "ConditionerGlow", "dryerGlow"}) {
        SCOPED_TRACE(glow);
        const nlohmann::json g = dumped(glow);
        ASSERT_FALSE(g.is_null());
        EXPECT_TRUE(g["renderer"]);
        EXPECT_TRUE(g["behaviours"][0]["enabled"]);
    }
    const nlohmann::json hand = dumped("hand");
    EXPECT_NEAR(hand["pos"][0].get<double>(), -1.6, 1e-4);
    EXPECT_NEAR(hand["pos"][1].get<double>(), 2.7, 1e-4);
    EXPECT_TRUE(dumped("colorbtn")["button"]["enabled"]);
    // The chosen colour (the third, mint) painted in: 201 frames of 0.005.
    const nlohmann::json hair = dumped("hair1");
    EXPECT_EQ(hair["sprite"], "spa/hair_mint.svg");
    EXPECT_GE(hair["color"][3].get<double>(), 1.0);
}

TEST_F(SpaPlaythrough, TheNextButtonLeavesTwoSecondsLater) {
    std::int64_t click = -1;
    for (const auto& e : eventsOf(run(), "sound"))
        if (e["name"] == "clicksnd" && e["op"] == "play") click = e["f"];  // the last click is the next button's
    const auto requests = eventsOf(run(), "scene-request");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back()["name"], "SelectionScene");
    EXPECT_EQ(requests.back()["f"].get<std::int64_t>(), click + 120);
}

}  // namespace
}  // namespace game
