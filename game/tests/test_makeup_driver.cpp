// The make-up played from the lens to the painted lips and out through next
// by the headless driver, with the committed playthrough script; checked on
// its trace.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver_run.h"
#include "trace_moves.h"

namespace game {
namespace {

size_t countOf(const std::vector<nlohmann::json>& events, const std::string& key, const std::string& value) {
    size_t n = 0;
    for (const auto& e : events)
        if (e.contains(key) && e[key] == value) ++n;
    return n;
}

TEST(MakeupPlaythrough, FromTheLensToTheLipsAndOutThroughNext) {
    const testing::DriverRun run =
        testing::runDriver(testing::committedScript("makeup.txt"), {"--scene", "MakeupScene", "--ads", "none"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.of("error").empty());

    const auto scenes = run.of("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "MakeupScene");
    EXPECT_EQ(scenes[1]["name"], "SelectionScene");

    const auto logs = run.of("log");
    EXPECT_EQ(countOf(logs, "level", "error"), 0u);
    EXPECT_EQ(countOf(logs, "msg", "Grid call"), 7u);
    for (const char* once : {"eyeshadechk1", "eyeshadechk2", "linerchk1", "linercheck2"})
        EXPECT_EQ(countOf(logs, "msg", once), 1u) << once;
    for (const char* some : {"brusssssh", "alphachk", "alphachk2"}) EXPECT_GT(countOf(logs, "msg", some), 0u) << some;

    // A sparkle for each of the seven choices and each of the four hand-ons.
    EXPECT_EQ(countOf(run.of("particles"), "name", "Spiral_02.1.2 Fairydust"), 11u);
    EXPECT_EQ(countOf(run.of("sound"), "name", "Scene Comp_snd"), 11u);
    // The make-up's only adverts: an interstitial, then the banner (the
    // script ends with the selection's load, before its start).
    const auto ads = run.of("ads");
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0]["call"], "Show_Interstatial");
    EXPECT_EQ(ads[1]["call"], "ShowBanner");

    std::map<std::string, nlohmann::json> state;
    for (const auto& e : run.of("state")) state[e["name"]] = e;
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

    // Where and how fast everything moves, written out: each category's grid
    // slides in to local x 249 (the others out to 479), each choice parks
    // all grids at (402, 86) and flies its tool in beside the face, each
    // finished tool flies off to its rest, each hand-on pulses its button;
    // all in 1 s, linear.
    std::vector<std::int64_t> categories, sparkles;
    for (const auto& e : run.of("log"))
        if (e["msg"] == "Grid call") categories.push_back(e["f"]);
    for (const auto& e : run.of("particles"))
        if (e["name"] == "Spiral_02.1.2 Fairydust" && e["op"] == "play") sparkles.push_back(e["f"]);
    ASSERT_EQ(categories.size(), 7u);  // lens, blush, eye shade, hair, eyeliner, mascara, lipstick
    ASSERT_EQ(sparkles.size(), 11u);   // the choices; the hand-ons after blush, eye shade, eyeliner, mascara
    struct Painted {
        const char* tool;
        const char* grid;
        size_t category;   // its "Grid call"
        size_t choice;     // the sparkle of its choice
        size_t handOn;     // the sparkle of its hand-on (0: none)
        const char* next;  // the button its hand-on pulses
        double inX, inY, restX, restY;
    };
    const std::vector<Painted> painted{
        {"blushbrush", "blushgrid", 1, 1, 2, "eyeshadebtn", -2.12, -1.96, -5.22, -1.96},
        {"eyeshadebrush", "shadegrid", 2, 3, 4, "hairbtn", -1.64, -1.96, -5.22, -1.96},
        {"eyeliner1", "linergrid", 4, 6, 7, "maskrabtn", 2.2, 0.34, -12.76, 0.34},
        {"maskra", "maskragrid", 5, 8, 9, "lipstickbtn", 2.2, 0.34, 5.76, 0.34},
        {"lipstick", "lipstickgrid", 6, 10, 0, "", 2.31, -0.95, 5.46, -0.95},
    };
    const auto states = run.of("state");
    using testing::Curve;
    using testing::TraceMove;
    const double K = testing::kAxisKept;
    for (const Painted& p : painted) {
        const std::int64_t tapped = categories[p.category], chosen = sparkles[p.choice];
        testing::expectMove(
            states, TraceMove{"its grid slides in", p.grid, "local", tapped, 60, {249, K, K}, Curve::Linear, chosen});
        testing::expectMove(states, TraceMove{"the other grids slide out",
                                              "lensegrid",
                                              "local",
                                              tapped,
                                              60,
                                              {479, K, K},
                                              Curve::Linear,
                                              chosen,
                                              true});
        testing::expectMove(states, TraceMove{"a choice parks the grids",
                                              p.grid,
                                              "local",
                                              chosen,
                                              60,
                                              {402, 86, K},
                                              Curve::Linear,
                                              chosen + 61,
                                              true});
        const std::int64_t finished = p.handOn ? sparkles[p.handOn] : chosen + 61;
        testing::expectMove(states, TraceMove{"the tool flies in with a choice",
                                              p.tool,
                                              "local",
                                              chosen,
                                              60,
                                              {p.inX, p.inY, K},
                                              Curve::Linear,
                                              chosen + 61});
        testing::expectMove(states, TraceMove{"the finished tool flies off to its rest",
                                              p.tool,
                                              "local",
                                              finished,
                                              60,
                                              {p.restX, p.restY, K},
                                              Curve::Linear,
                                              testing::kForever,
                                              p.handOn == 0,  // the lipstick is dumped only at its rest
                                              std::nullopt,
                                              true});  // where it was let go is not dumped
        if (p.handOn) {
            testing::expectMove(states, TraceMove{"the hand-on pulses the next button",
                                                  p.next,
                                                  "scale",
                                                  finished,
                                                  60,
                                                  {1.2, 1.2, 1},
                                                  Curve::PingPong,
                                                  testing::kForever,
                                                  false,
                                                  std::vector<double>{1, 1, 1}});
        }
    }
}

}  // namespace
}  // namespace game
