// The four hairstyle playthroughs (game/tests/scripts/hairstyle1.txt to 4.txt)
// through the headless driver: every step's log lines, its glide or turn, its
// sounds, then the clip and the way back to the activity selection.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver_run.h"
#include "hairstyle/step_tables.h"

namespace game {
namespace {

using nlohmann::json;

struct Playthrough {
    int scene;
    std::vector<int> labels;  // the number of each step's "arrow_count" line
};

std::vector<int> run(int from, int to, int add) {
    std::vector<int> out;
    for (int k = from; k <= to; ++k) out.push_back(k + add);
    return out;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Playthrough> kPlaythroughs{
    {1, run(1, 23, 0)},
    {2, run(1, 8, 20) + run(9, 24, 16) + std::vector<int>{23} + run(26, 35, 0)},
    {3, run(1, 17, 30) + std::vector<int>{44} + run(19, 23, 29) + run(24, 30, 28)},
    {4, run(1, 2, 40) + run(3, 17, 39) + run(18, 29, 37)},
};

// The log messages of one frame, in order.
std::vector<std::string> logsIn(const std::vector<json>& logs, int frame) {
    std::vector<std::string> out;
    for (const json& e : logs)
        if (e["f"] == frame) out.push_back(e["msg"]);
    return out;
}

class HairStylePlaythrough : public ::testing::TestWithParam<Playthrough> {};

TEST_P(HairStylePlaythrough, EveryStepThenAClipAndBackToTheActivitySelection) {
    const Playthrough& p = GetParam();
    const std::string n = std::to_string(p.scene);
    const std::string suffix = p.scene == 1 ? "" : n;
    const hairstyle::StepTable& table = hairstyle::stepTable(p.scene);
    ASSERT_EQ(static_cast<int>(p.labels.size()), table.steps());

    const testing::DriverRun result =
        testing::runDriver(testing::committedScript("hairstyle" + n + ".txt"), "--scene HairSelectionScene --ads none");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(testing::eventsOf(result, "error").empty());
    const std::vector<json> logs = testing::eventsOf(result, "log");
    for (const json& e : logs) EXPECT_NE(e["level"], "error") << e["msg"];

    std::vector<int> begins, works;
    for (const json& e : logs) {
        if (e["msg"].get<std::string>().rfind("Aa", 0) == 0) begins.push_back(e["f"]);
        if (e["msg"] == "moveeeess" + suffix) works.push_back(e["f"]);
    }
    ASSERT_EQ(static_cast<int>(begins.size()), table.steps());
    ASSERT_EQ(static_cast<int>(works.size()), table.steps());

    std::vector<json> states = testing::eventsOf(result, "state");
    ASSERT_EQ(static_cast<int>(states.size()), 2 * table.steps());  // comb1, arrow_1 after every step
    std::vector<double> comb{0.0, 2.9};
    for (int k = 1; k <= table.steps(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const int begin = begins[static_cast<size_t>(k - 1)];
        std::vector<std::string> expected;
        if (p.scene == 1) expected.push_back(std::to_string(k));
        expected.push_back("Aa" + std::to_string(k));
        expected.push_back("arrow_count" + std::to_string(p.labels[static_cast<size_t>(k - 1)]));
        std::vector<std::string> lines = logsIn(logs, begin);
        ASSERT_GE(lines.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()), expected);

        // A glide takes 1.7 s; a turn from 0 to -360 is over at once, and
        // work1 starts in the next frame.
        const hairstyle::StepRow& row = *table.row(k);
        const json& combState = states[static_cast<size_t>(2 * (k - 1))];
        const json& arrowState = states[static_cast<size_t>(2 * (k - 1) + 1)];
        ASSERT_EQ(combState["name"], "comb1");
        ASSERT_EQ(arrowState["name"], "arrow_1");
        if (row.kind == hairstyle::StepKind::Glide) {
            // 1.7 s as a 32-bit float is a little over 1.7 s: the glide is
            // over in the 103rd frame after the one that asked for it.
            EXPECT_EQ(works[static_cast<size_t>(k - 1)], begin + 103);
            comb = {row.x, row.y};
        } else {
            EXPECT_EQ(works[static_cast<size_t>(k - 1)], begin + 1);
        }
        EXPECT_NEAR(combState["local"][0].get<double>(), comb[0], 1e-4);
        EXPECT_NEAR(combState["local"][1].get<double>(), comb[1], 1e-4);
        EXPECT_NEAR(std::remainder(arrowState["rot"][2].get<double>(), 360.0), 0.0, 1e-3);

        // The step sound, 2 s after the step began.
        std::vector<std::string> sounds;
        for (const json& e : testing::eventsOf(result, "sound"))
            if (e["f"] == begin + 120 && e["op"] == "play") sounds.push_back(e["name"]);
        const std::string stepSound =
            k == table.steps() ? "snd13" : std::string(hairstyle::stepSound(k, table.steps()));
        EXPECT_EQ(sounds, (std::vector<std::string>{"Scene Comp_snd", stepSound}));
    }

    // Done: the clip button, a clip, the next button; an interstitial, then
    // the activity selection 2 s later.
    bool done = false;
    for (const json& e : logs) done = done || e["msg"] == "yahooooooooo" + suffix;
    EXPECT_TRUE(done);
    const std::vector<json> scenes = testing::eventsOf(result, "scene");
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[1]["name"], "HairStyleScene" + n);
    EXPECT_EQ(scenes[2]["name"], "SelectionScene");
    int interstitialAt = 0;
    for (const json& e : testing::eventsOf(result, "ads"))
        if (e["call"] == "Show_Interstatial" && e["f"] > works.back()) interstitialAt = e["f"];
    EXPECT_EQ(scenes[2]["f"].get<int>(), interstitialAt + 120);
}

INSTANTIATE_TEST_SUITE_P(Styles, HairStylePlaythrough, ::testing::ValuesIn(kPlaythroughs),
                         [](const auto& info) { return "HairStyleScene" + std::to_string(info.param.scene); });

}  // namespace
}  // namespace game
