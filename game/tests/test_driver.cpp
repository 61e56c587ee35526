// The menus through the headless driver binary: its trace, read back event by
// event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_run.h"

namespace game {
namespace {

using testing::DriverRun;
using testing::runDriver;

TEST(Driver, TheTitleStartSequenceInTheTrace) {
    const DriverRun run = runDriver("wait 5.1\ndump text\n");
    ASSERT_EQ(run.exitCode, 0);
    auto ads = run.of("ads");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["f"], 1);
    EXPECT_EQ(ads[0]["call"], "ShowBanner");
    EXPECT_EQ(ads[0]["arg"], "TopLeft");
    bool welcome = false;
    for (const auto& e : run.of("sound"))
        if (e["name"] == "wlcm_snd") {
            EXPECT_EQ(e["f"], 61);
            EXPECT_EQ(e["t"], 1);
            welcome = true;
        }
    EXPECT_TRUE(welcome);
    auto state = run.of("state");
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
    for (const auto& e : run.of("sound"))
        if (e["name"] == "scmp") chimes.push_back(e["f"]);
    EXPECT_EQ(chimes, std::vector<int>{122});
    auto requests = run.of("scene-request");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["name"], "SelectionScene");
    EXPECT_EQ(requests[1]["f"], 324);
    auto ads = run.of("ads");
    ASSERT_EQ(ads.size(), 2u);  // the title's banner, then the selection's
    EXPECT_EQ(ads[1]["f"], 325);
}

TEST(Driver, TheExitPromptAndTheStorePages) {
    const DriverRun run = runDriver("frames 2\nback 1\ntap @exit_btns:4\ntap @exit_btns:3\ntap ratebtn\n");
    ASSERT_EQ(run.exitCode, 0);
    auto urls = run.of("url");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["url"], "https://apps.store.example/store/apps/developer?id=Glow%20Kids%20Studio");
    EXPECT_EQ(urls[1]["url"], "https://apps.store.example/store/apps/details?id=com.glowkids.salon");
}

std::vector<std::string> namesOf(const DriverRun& run, const std::string& ev) {
    std::vector<std::string> out;
    for (const auto& e : run.of(ev)) out.push_back(e["name"]);
    return out;
}

bool logged(const DriverRun& run, const std::string& message) {
    for (const auto& e : run.of("log"))
        if (e["msg"] == message) return true;
    return false;
}

// One press of the back key goes back one level, however long it is held:
// the scenes loaded after the first one.
TEST(Driver, TheBackKeyHeldFromEachScene) {
    struct Row {
        std::string scene;
        int framesHeld;
        std::vector<std::string> loaded;
    };
    const std::vector<Row> table = {
        {"MainScene", 3, {}},
        {"MainScene", 60, {}},
        {"SelectionScene", 3, {"MainScene"}},
        {"SelectionScene", 60, {"MainScene"}},
        {"HairSelectionScene", 3, {"SelectionScene"}},
        {"HairSelectionScene", 60, {"SelectionScene"}},
        {"DressupScene", 3, {"SelectionScene"}},
        {"HairStyleScene1", 3, {"HairSelectionScene"}},
        {"HairStyleScene4", 60, {"HairSelectionScene"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.scene + ", held " + std::to_string(row.framesHeld) + " frames");
        const DriverRun run =
            runDriver("frames 2\nback " + std::to_string(row.framesHeld) + "\nframes 5\n", {"--scene", row.scene});
        ASSERT_EQ(run.exitCode, 0);
        std::vector<std::string> loaded = namesOf(run, "scene");
        ASSERT_FALSE(loaded.empty());
        EXPECT_EQ(loaded.front(), row.scene);
        loaded.erase(loaded.begin());
        EXPECT_EQ(loaded, row.loaded);
    }
}

// The loading card takes every tap: the buttons drawn beneath it get none.
// A second choice made before the card shows still counts.
TEST(Driver, TheSelectionsLoadingCardTakesTheTaps) {
    const DriverRun through =
        runDriver("tap hairstyle_btn\nwait 2.5\ntap makeup_btn\ntap spa_btn\nuntil-scene HairSelectionScene 10\n",
                  {"--scene", "SelectionScene"});
    ASSERT_EQ(through.exitCode, 0);
    EXPECT_EQ(namesOf(through, "scene-request"), (std::vector<std::string>{"SelectionScene", "HairSelectionScene"}));
    int clicks = 0;
    for (const auto& e : through.of("sound")) clicks += e["name"] == "clicksnd" ? 1 : 0;
    EXPECT_EQ(clicks, 1);

    const DriverRun before = runDriver("tap hairstyle_btn\nwait 1\ntap makeup_btn\nuntil-scene HairSelectionScene 10\n",
                                       {"--scene", "SelectionScene"});
    ASSERT_EQ(before.exitCode, 0);
    EXPECT_EQ(namesOf(before, "scene-request"),
              (std::vector<std::string>{"SelectionScene", "MakeupScene", "HairSelectionScene"}));
    EXPECT_TRUE(logged(before, "several scene loads were asked for in frame " +
                                   std::to_string(before.of("scene-request")[2]["f"].get<int>()) +
                                   ": loading \"HairSelectionScene\", dropping \"MakeupScene\""));
}

TEST(Driver, TheTitlesLoadingCardKeepsTheStoreButtonsBeneathIt) {
    const DriverRun run =
        runDriver("tap playbtn\nwait 2.5\ntap ratebtn\ntap morebtn\ntap playbtn\nuntil-scene SelectionScene 10\n");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.of("url").empty());
    EXPECT_FALSE(logged(run, "rate"));
    EXPECT_EQ(namesOf(run, "scene-request"), (std::vector<std::string>{"MainScene", "SelectionScene"}));
}

// The exit prompt's panel takes the taps on it (its own buttons work, being
// on top of it); and the loading card, on top of the prompt, takes them all.
TEST(Driver, TheExitPromptsPanelAndTheCardOverIt) {
    const DriverRun panel = runDriver("frames 2\nback 1\ntap exitpanel\ntap playbtn\ntap @exit_btns:3\nframes 2\n");
    ASSERT_EQ(panel.exitCode, 0);
    std::vector<std::string> lines;
    for (const auto& e : panel.of("log")) lines.push_back(e["msg"]);
    EXPECT_EQ(lines, std::vector<std::string>{"nthng"});
    for (const auto& e : panel.of("sound")) EXPECT_NE(e["name"], "clicksnd");

    const DriverRun card = runDriver(
        "tap playbtn\nback 1\nwait 2.5\ntap exit_no\ntap exit_rate\ntap exit_cancel\nuntil-scene SelectionScene 10\n");
    ASSERT_EQ(card.exitCode, 0);
    EXPECT_TRUE(card.of("quit").empty());
    EXPECT_TRUE(card.of("url").empty());
    EXPECT_FALSE(logged(card, "nthng"));
}

// A button whose picture is hidden is not there for a finger: the make-up's
// next button shows only when the make-up is done.
TEST(Driver, TheMakeupsHiddenNextButtonTakesNoTap) {
    const DriverRun run = runDriver("wait 1\ntap nextbtn\nwait 3\n", {"--scene", "MakeupScene"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(namesOf(run, "scene-request"), std::vector<std::string>{"MakeupScene"});
}

}  // namespace
}  // namespace game
