// The adverts through the headless driver on the real scenes, in each --ads
// mode: what reached the networks, as QA reads it in the trace.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver_run.h"

namespace game {
namespace {

using nlohmann::json;
using testing::DriverRun;
using testing::runDriver;

// The "net" events of one network with that op (or event).
std::vector<json> net(const DriverRun& run, const std::string& network, const std::string& key,
                      const std::string& value) {
    std::vector<json> out;
    for (const auto& e : run.of("net"))
        if (e["network"] == network && e.value(key, "") == value) out.push_back(e);
    return out;
}

std::vector<int> frames(const std::vector<json>& events) {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e["f"]);
    return out;
}

bool logged(const DriverRun& run, const std::string& line) {
    for (const auto& e : run.of("log"))
        if (e["msg"] == line) return true;
    return false;
}

// Every network-A request carries the rating extra and nothing else.
void expectRatedRequests(const DriverRun& run) {
    for (const auto& e : net(run, "A", "op", "load")) {
        EXPECT_EQ(e["extras"], "max_ad_content_rating=T") << e.dump();
        for (const auto& [key, value] : e.items())
            EXPECT_TRUE(key == "f" || key == "t" || key == "ev" || key == "network" || key == "op" || key == "ad" ||
                        key == "extras" || key == "unit" || key == "result")
                << e.dump();
    }
}

struct ModeCase {
    std::string mode;
    std::vector<int> interstitialRequests;  // frames of create-interstitial in 35 s on the title
    std::string failure;                    // the failure line of the ad manager, "" when none
    bool retried;                           // "Internet connected"
    bool bannerShown;
};

TEST(AdsDriver, TheTitleInEachMode) {
    const std::string noFill = "HandleFailedToReceiveAd event received with message: no fill";
    const std::string offline =
        "HandleFailedToReceiveAd event received with message: network error: the device is offline";
    const std::vector<ModeCase> table = {
        {"fill", {1}, "", false, true},
        {"nofill", {1, 961, 1921}, noFill, true, false},
        {"offline", {1}, offline, false, false},
        {"none", {}, "", false, false},
    };
    for (const ModeCase& c : table) {
        SCOPED_TRACE(c.mode);
        const DriverRun run = runDriver("wait 35\n", {"--ads", c.mode});
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(frames(net(run, "A", "op", "create-interstitial")), c.interstitialRequests);
        if (c.mode == "none") {
            EXPECT_TRUE(run.of("net").empty());
            EXPECT_EQ(run.of("ads").size(), 1u);  // the facade is still called
            continue;
        }
        EXPECT_EQ(frames(net(run, "A", "op", "initialize")), std::vector<int>{1});
        EXPECT_EQ(frames(net(run, "B", "op", "initialize")), std::vector<int>{1});
        EXPECT_EQ(net(run, "B", "event", "ready").size(), c.mode == "fill" ? 1u : 0u);
        EXPECT_TRUE(c.failure.empty() || logged(run, c.failure));
        EXPECT_EQ(logged(run, "Internet connected"), c.retried);
        const auto shown = net(run, "A", "event", "loaded");
        bool visible = false;
        for (const auto& e : shown) visible = visible || e.value("visible", "") == "true";
        EXPECT_EQ(visible, c.bannerShown);
        expectRatedRequests(run);
    }
}

TEST(AdsDriver, EveryMenuStartReplacesTheBannerWithANewTopLeftOne) {
    const DriverRun run = runDriver(
        "wait 1.5\ntap playbtn\nuntil-scene SelectionScene 10\nwait 1.5\ntap hairstyle_btn\n"
        "until-scene HairSelectionScene 10\nwait 1.5\nback 1\nuntil-scene SelectionScene 5\nwait 1.5\n");
    ASSERT_EQ(run.exitCode, 0);
    std::vector<int> starts;
    for (const auto& e : run.of("scene")) starts.push_back(int(e["f"]) + (int(e["f"]) == 1 ? 0 : 1));
    ASSERT_EQ(starts.size(), 4u);  // title, selection, hairstyle selection, selection
    const auto created = net(run, "A", "op", "create-banner");
    ASSERT_EQ(created.size(), 5u);  // the hidden default, then one per start
    const auto hidden = net(run, "A", "op", "hide");
    ASSERT_EQ(hidden.size(), 5u);  // the default at once, then the previous one at every start
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        EXPECT_EQ(created[i + 1]["f"], starts[i]);
        EXPECT_EQ(created[i + 1]["place"], "top-left");
        EXPECT_EQ(created[i + 1]["size"], "standard");
        EXPECT_EQ(hidden[i + 1]["f"], starts[i]);
        EXPECT_EQ(hidden[i + 1]["ad"], created[i]["ad"]);  // only the banner it had
    }
    // Each banner shows 1 s after it was asked for.
    for (const auto& e : net(run, "A", "event", "loaded")) {
        if (std::string(e["ad"]).starts_with("banner") && e["ad"] != created[0]["ad"]) {
            EXPECT_EQ(e["visible"], "true");
        }
    }
    // The selection's per-frame check shows the interstitial on the way to the hairstyles.
    const auto shows = net(run, "A", "op", "show");
    ASSERT_EQ(shows.size(), 1u);  // (the hairstyle selection's back key shows none)
    EXPECT_EQ(shows[0]["ad"], "interstitial 2");
    expectRatedRequests(run);
}

TEST(AdsDriver, TwoHairstyleChoicesAskForTwoInterstitialsAndTheSecondFallsBackToNetworkB) {
    for (const std::string result : {"finished", "skipped", "failed"}) {
        SCOPED_TRACE(result);
        const DriverRun run = runDriver(
            "wait 1.5\ntap playbtn\nuntil-scene SelectionScene 10\nwait 1.5\ntap hairstyle_btn\n"
            "until-scene HairSelectionScene 10\nwait 1.5\ntap hairbtn1\ntap hairbtn2\nwait 3\n",
            {"--video-result", result});
        ASSERT_EQ(run.exitCode, 0);
        std::vector<int> asked;
        for (const auto& e : run.of("ads"))
            if (e["call"] == "Show_Interstatial") asked.push_back(e["f"]);
        ASSERT_EQ(asked.size(), 3u);  // the selection's load, then work1 and work2 two frames apart
        EXPECT_EQ(asked[2], asked[1] + 2);
        const auto aShows = net(run, "A", "op", "show");
        ASSERT_EQ(aShows.size(), 2u);
        EXPECT_EQ(aShows[1]["f"], asked[1]);
        const auto bShows = net(run, "B", "op", "show");
        ASSERT_EQ(bShows.size(), 1u);
        EXPECT_EQ(bShows[0]["f"], asked[2]);
        EXPECT_EQ(bShows[0]["placement"], "video");
        const auto results = net(run, "B", "event", "result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["result"], result);
        EXPECT_EQ(results[0]["f"], asked[2] + (result == "failed" ? 1 : 120));
    }
}

TEST(AdsDriver, AVideoResultThatIsNoResultIsRefused) {
    const DriverRun run = runDriver("wait 1\n", {"--video-result", "maybe"});
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
}  // namespace game
