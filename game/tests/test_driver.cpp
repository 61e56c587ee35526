// The menus through the headless driver binary: its trace, read back event by
// event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_run.h"

namespace game {
namespace {

using testing::DriverRun;
using testing::eventsOf;
using testing::runDriver;

TEST(Driver, TheTitleStartSequenceInTheTrace) {
    const DriverRun run = runDriver("wait 5.1\ndump text\n");
    ASSERT_EQ(run.exitCode, 0);
    auto ads = eventsOf(run, "ads");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["f"], 1);
    EXPECT_EQ(ads[0]["call"], "ShowBanner");
    EXPECT_EQ(ads[0]["arg"], "TopLeft");
    bool welcome = false;
    for (const auto& e : eventsOf(run, "sound"))
        if (e["name"] == "wlcm_snd") {
            EXPECT_EQ(e["f"], 61);
            EXPECT_EQ(e["t"], 1);
            welcome = true;
        }
    EXPECT_TRUE(welcome);
    auto state = eventsOf(run, "state");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_NEAR(state[0]["local"][0].get<double>(), 9.37, 1e-3);
    EXPECT_NEAR(state[0]["local"][1].get<double>(), 0.63, 1e-3);
}

TEST(Driver, PlayLeadsToTheSelectionOnTheFrameTheBarIsFull) {
    // tap: down in frame 1, up (the click) in frame 2; playwork shows the
    // overlay at frame 122; the bar starts at 123 and is full at 323; the
    // title sees "load" = 1 and asks for the selection at 324.
    const DriverRun run = runDriver("tap playbtn\nuntil-scene SelectionScene 10\nframes 1\n");
    ASSERT_EQ(run.exitCode, 0);
    std::vector<int> chimes;
    for (const auto& e : eventsOf(run, "sound"))
        if (e["name"] == "scmp") chimes.push_back(e["f"]);
    EXPECT_EQ(chimes, std::vector<int>{122});
    auto requests = eventsOf(run, "scene-request");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["name"], "SelectionScene");
    EXPECT_EQ(requests[1]["f"], 324);
    auto ads = eventsOf(run, "ads");
    ASSERT_EQ(ads.size(), 2u);  // the title's banner, then the selection's
    EXPECT_EQ(ads[1]["f"], 325);
}

TEST(Driver, TheExitPromptAndTheStorePages) {
    const DriverRun run = runDriver("frames 2\nback 1\ntap @exit_btns:4\ntap @exit_btns:3\ntap ratebtn\n");
    ASSERT_EQ(run.exitCode, 0);
    auto urls = eventsOf(run, "url");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["url"], "https://apps.store.example/store/apps/developer?id=Glow%20Kids%20Studio");
    EXPECT_EQ(urls[1]["url"], "https://apps.store.example/store/apps/details?id=com.glowkids.salon");
}

}  // namespace
}  // namespace game
