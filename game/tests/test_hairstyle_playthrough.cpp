// The four hairstyle playthroughs (game/tests/scripts/hairstyle1.txt to 4.txt)
// through the headless driver: every step's log lines, its glide or turn, its
// sounds, the comb's sensor lines, then the clip and the way back to the
// activity selection.
//
// What each step must do is written out as literal tables in
// hairstyle_steps.h, on purpose apart from the game's step file.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver_run.h"
#include "hairstyle_steps.h"

namespace game {
namespace {

using nlohmann::json;

using testing::kStepSounds;
using testing::kStyles;
using testing::labelOf;
using testing::Lines;
using testing::Style;

// The events of one kind in one frame, as "name" (log: the message).
std::vector<std::string> namesIn(const std::vector<json>& events, int frame, const char* key,
                                 const char* op = nullptr) {
    std::vector<std::string> out;
    for (const json& e : events)
        if (e["f"] == frame && (op == nullptr || e["op"] == op)) out.push_back(e[key]);
    return out;
}

std::vector<int> framesOf(const std::vector<json>& logs, const std::string& message) {
    std::vector<int> out;
    for (const json& e : logs)
        if (e["msg"] == message) out.push_back(e["f"]);
    return out;
}

class HairStylePlaythrough : public ::testing::TestWithParam<Style> {};

TEST_P(HairStylePlaythrough, EveryStepThenAClipAndBackToTheActivitySelection) {
    const Style& s = GetParam();
    const std::string n = std::to_string(s.scene);
    const Lines& L = s.lines;
    ASSERT_EQ(static_cast<int>(kStepSounds.size()), 34);

    const testing::DriverRun result = testing::runDriver(testing::committedScript("hairstyle" + n + ".txt"),
                                                         {"--scene", "HairSelectionScene", "--ads", "none"});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.of("error").empty());
    const std::vector<json> scenes = result.of("scene");
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[1]["name"], "HairStyleScene" + n);
    EXPECT_EQ(scenes[2]["name"], "SelectionScene");
    const int inScene = scenes[1]["f"], leftAt = scenes[2]["f"];
    std::vector<json> logs;  // the hairstyle scene's own
    for (const json& e : result.of("log")) {
        EXPECT_NE(e["level"], "error") << e["msg"];
        if (e["f"] > inScene && e["f"] <= leftAt) logs.push_back(e);
    }

    // Every line the scene writes is one of its own: a line changed in the
    // code, or another member's line, shows here by its text.
    std::set<std::string> own{L.start, L.contact, L.match, L.third, L.work, L.done};
    if (L.clipLogs) own.insert("btnchk");
    for (int k = 1; k <= s.steps; ++k) {
        if (L.bareStep) own.insert(std::to_string(k));
        own.insert("Aa" + std::to_string(k));
        own.insert("arrow_count" + std::to_string(labelOf(s, k)));
    }
    for (const json& e : logs)
        EXPECT_TRUE(own.count(e["msg"])) << "a line not of HairStyleScene" << n << ": " << e["msg"];

    // The comb sensor: every comb starts with its guide (one a step), every
    // stroke touches its three dots, the third completes the step.
    const std::vector<int> begins = framesOf(logs, L.third);
    ASSERT_EQ(static_cast<int>(begins.size()), s.steps) << "\"" << L.third << "\" once a step";
    EXPECT_EQ(framesOf(logs, L.match).size(), 3u * static_cast<size_t>(s.steps)) << "\"" << L.match << "\"";
    EXPECT_GE(framesOf(logs, L.contact).size(), 3u * static_cast<size_t>(s.steps)) << "\"" << L.contact << "\"";
    EXPECT_EQ(framesOf(logs, L.start).size(), static_cast<size_t>(s.steps)) << "\"" << L.start << "\"";
    const std::vector<int> works = framesOf(logs, L.work);
    ASSERT_EQ(static_cast<int>(works.size()), s.steps) << "\"" << L.work << "\" once a step";

    const std::vector<json> states = result.of("state");
    ASSERT_EQ(static_cast<int>(states.size()), 2 * s.steps);  // comb1, arrow_1 after every step
    const std::vector<json> sounds = result.of("sound");
    const std::vector<json> particles = result.of("particles");
    std::vector<double> comb{0.0, 2.9};  // where the scene puts it
    for (int k = 1; k <= s.steps; ++k) {
        SCOPED_TRACE("HairStyleScene" + n + " step " + std::to_string(k));
        const int begin = begins[static_cast<size_t>(k - 1)];
        const int work = works[static_cast<size_t>(k - 1)];
        std::vector<std::string> expected{L.third};
        if (L.bareStep) expected.push_back(std::to_string(k));
        expected.push_back("Aa" + std::to_string(k));
        expected.push_back("arrow_count" + std::to_string(labelOf(s, k)));
        std::vector<std::string> lines = namesIn(logs, begin, "msg");
        ASSERT_GE(lines.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()), expected)
            << "the step's lines (sensor, step number, label)";

        // A glide takes 1.7 s, linear; a turn from 0 to -360 is over at once,
        // and work1 starts in the next frame.
        const auto glide = s.glides.find(k);
        const json& combState = states[static_cast<size_t>(2 * (k - 1))];
        const json& arrowState = states[static_cast<size_t>(2 * (k - 1) + 1)];
        ASSERT_EQ(combState["name"], "comb1");
        ASSERT_EQ(arrowState["name"], "arrow_1");
        if (glide != s.glides.end()) {
            // 1.7 s as a 32-bit float is a little over 1.7 s: the glide is
            // over in the 103rd frame after the one that asked for it.
            EXPECT_EQ(work, begin + 103) << "a glide of 1.7 s";
            comb = {glide->second.x, glide->second.y};
        } else {
            EXPECT_EQ(work, begin + 1) << "a turn (no glide)";
        }
        EXPECT_NEAR(combState["local"][0].get<double>(), comb[0], 1e-4) << "comb1's glide point x";
        EXPECT_NEAR(combState["local"][1].get<double>(), comb[1], 1e-4) << "comb1's glide point y";
        EXPECT_NEAR(std::remainder(arrowState["rot"][2].get<double>(), 360.0), 0.0, 1e-3) << "arrow_1's turn";

        // The step sound, 2 s after the step began; the last step's is
        // "snd13" and the sparkle's particles.
        const bool last = k == s.steps;
        EXPECT_EQ(
            namesIn(sounds, begin + 120, "name", "play"),
            (std::vector<std::string>{"Scene Comp_snd", last ? "snd13" : kStepSounds[static_cast<size_t>(k - 1)]}))
            << "the step sound";
        // work1: the next hair stage and the sparkle 1.2 s after it starts.
        std::vector<std::string> sparkle = namesIn(particles, work + 72, "name", "play");
        if (last && begin + 120 == work + 72) sparkle.pop_back();
        EXPECT_EQ(sparkle, std::vector<std::string>{"Spiral_02.1.2 Fairydust"}) << "work1's sparkle, 1.2 s in";
        if (last) {
            EXPECT_EQ(namesIn(particles, begin + 120, "name", "play").back(), "Spiral_02.1.2 Fairydust")
                << "the last step sound's particles";
        }
    }

    // Done 3.2 s after the last work1 began: the clip button. Scene 1's clip
    // button logs "btnchk"; a clip, the next button; an interstitial, then the
    // activity selection 2 s later.
    EXPECT_EQ(framesOf(logs, L.done), std::vector<int>{works.back() + 192}) << "\"" << L.done << "\"";
    EXPECT_EQ(framesOf(logs, "btnchk").size(), L.clipLogs ? 1u : 0u) << "\"btnchk\"";
    int interstitialAt = 0;
    for (const json& e : result.of("ads"))
        if (e["call"] == "Show_Interstatial" && e["f"] > works.back()) interstitialAt = e["f"];
    EXPECT_EQ(leftAt, interstitialAt + 120);
}

INSTANTIATE_TEST_SUITE_P(Styles, HairStylePlaythrough, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return "HairStyleScene" + std::to_string(info.param.scene); });

}  // namespace
}  // namespace game
