// The spa's colour grid closed with its close button and opened again, by the
// committed driver script (game/tests/scripts/spa_grid_close.txt), through
// the driver binary: its trace (QA's contract, game/tests/scripts/spa.md) is
// the spa's own (spa.txt) up to the colour button and from the colour chosen
// on; in between, the close's click and nothing else, and the grid and its
// colours where the dumps find them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "driver_run.h"

namespace game {
namespace {

using testing::DriverRun;

// The trace's events but the dumps, each without its time, and with its
// frame counted from `from`.
std::vector<nlohmann::json> eventsFrom(const DriverRun& run, std::int64_t from, std::size_t first = 0) {
    std::vector<nlohmann::json> out;
    std::size_t i = 0;
    for (nlohmann::json e : run.events) {
        if (e["ev"] == "state" || i++ < first) continue;
        e.erase("t");
        e["f"] = e["f"].get<std::int64_t>() - from;
        out.push_back(std::move(e));
    }
    return out;
}

// The index (among the events but the dumps) and frame of the n-th (from 0)
// event that is the log line, or the sound played.
struct Found {
    std::size_t index = 0;
    std::int64_t frame = -1;
};
Found nth(const DriverRun& run, const std::string& ev, const std::string& what, int n) {
    const int wanted = n;
    std::size_t i = 0;
    for (const nlohmann::json& e : run.events) {
        if (e["ev"] == "state") continue;
        const bool match = e["ev"] == ev && (ev == "log" ? e["msg"] == what : e["name"] == what && e["op"] == "play");
        if (match && n-- == 0) return {i, e["f"].get<std::int64_t>()};
        ++i;
    }
    ADD_FAILURE() << "no " << ev << " \"" << what << "\" number " << wanted;
    return {};
}

class SpaGridClosePlaythrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        closing_ =
            new DriverRun(testing::runDriver(testing::committedScript("spa_grid_close.txt"), {"--scene", "SpaScene"}));
        spa_ = new DriverRun(testing::runDriver(testing::committedScript("spa.txt"), {"--scene", "SpaScene"}));
    }
    static void TearDownTestSuite() {
        delete closing_;
        delete spa_;
        closing_ = spa_ = nullptr;
    }
    static const DriverRun& closing() { return *closing_; }
    static const DriverRun& spa() { return *spa_; }

private:
    static DriverRun* closing_;
    static DriverRun* spa_;
};

DriverRun* SpaGridClosePlaythrough::closing_ = nullptr;
DriverRun* SpaGridClosePlaythrough::spa_ = nullptr;

TEST_F(SpaGridClosePlaythrough, RunsToTheSelection) {
    ASSERT_EQ(closing().exitCode, 0) << closing().err;
    ASSERT_EQ(spa().exitCode, 0) << spa().err;
    const auto scenes = closing().of("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "SelectionScene");
}

// Up to the colour button the two scripts play alike, frame for frame.
TEST_F(SpaGridClosePlaythrough, UpToTheColourButtonTheTraceIsTheSpas) {
    const Found here = nth(closing(), "log", "btnchk", 0);
    const Found there = nth(spa(), "log", "btnchk", 0);
    EXPECT_EQ(here.frame, there.frame);
    std::vector<nlohmann::json> a = eventsFrom(closing(), 0), b = eventsFrom(spa(), 0);
    a.resize(here.index);
    b.resize(there.index);
    EXPECT_EQ(a, b);
}

// Between the colour button's first tap (T) and the colour: the close's
// click, the colour button's second tap, and nothing else.
TEST_F(SpaGridClosePlaythrough, TheCloseOnlyClicks) {
    const Found opened = nth(closing(), "log", "btnchk", 0);
    const Found chosen = nth(closing(), "sound", "clicksnd", 3);  // after the open, the close and the open again
    std::vector<nlohmann::json> between = eventsFrom(closing(), opened.frame, opened.index);
    between.resize(chosen.index - opened.index);
    const std::vector<nlohmann::json> expected = {
        {{"f", 0}, {"ev", "log"}, {"level", "info"}, {"msg", "btnchk"}},
        {{"f", 0}, {"ev", "sound"}, {"name", "clicksnd"}, {"op", "play"}},
        {{"f", 188}, {"ev", "sound"}, {"name", "clicksnd"}, {"op", "play"}},  // the close
        {{"f", 310}, {"ev", "log"}, {"level", "info"}, {"msg", "btnchk"}},
        {{"f", 310}, {"ev", "sound"}, {"name", "clicksnd"}, {"op", "play"}},
    };
    EXPECT_EQ(between, expected);
}

// The dumps, counted from the colour button's first click T: the grid and
// its colours in, going (half-way) and home a second after the close
// (T + 188), the colour button pulsing again, and the second opening as the
// first: the grid in 1 s, the colours a second later in 2 s.
TEST_F(SpaGridClosePlaythrough, TheGridGoesHomeAndComesAgainAsTheFirstTime) {
    struct Dump {
        const char* name;
        std::int64_t at;  // frames after T
        float x, y;       // local
        float scaleY;
    };
    const Dump expected[] = {
        {"hair_grid", 186, 0, -414, 1},   {"contanier", 186, 2860, -10, 1}, {"gridclose", 186, -250, 388, 1},
        {"hair_grid", 218, 0, -657, 1},   {"contanier", 218, 3230, -10, 1}, {"hair_grid", 248, 0, -900, 1},
        {"contanier", 248, 3600, -10, 1}, {"colorbtn", 263, 0, -420, 0.9f}, {"colorbtn", 278, 0, -420, 0.8f},
        {"hair_grid", 370, 0, -414, 1},   {"contanier", 370, 3600, -10, 1}, {"contanier", 490, 2860, -10, 1},
    };
    const std::int64_t t = nth(closing(), "log", "btnchk", 0).frame;
    const auto dumps = closing().of("state");
    ASSERT_EQ(dumps.size(), std::size(expected));
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        const Dump& d = expected[i];
        const nlohmann::json& e = dumps[i];
        SCOPED_TRACE(std::string(d.name) + " at T + " + std::to_string(d.at));
        EXPECT_EQ(e["name"], d.name);
        EXPECT_EQ(e["f"].get<std::int64_t>() - t, d.at);
        EXPECT_NEAR(e["local"][0].get<float>(), d.x, 0.01f);
        EXPECT_NEAR(e["local"][1].get<float>(), d.y, 0.01f);
        EXPECT_NEAR(e["scale"][1].get<float>(), d.scaleY, 0.001f);
    }
}

// From the colour chosen on (the colour's click, K), the two traces are the
// same, frame for frame from K: the brush, its painting, the sparkle and the
// way out are as without the close.
TEST_F(SpaGridClosePlaythrough, FromTheColourOnTheTraceIsTheSpas) {
    const Found here = nth(closing(), "sound", "clicksnd", 3);
    const Found there = nth(spa(), "sound", "clicksnd", 1);
    const std::vector<nlohmann::json> a = eventsFrom(closing(), here.frame, here.index);
    const std::vector<nlohmann::json> b = eventsFrom(spa(), there.frame, there.index);
    EXPECT_EQ(a, b);
    EXPECT_GE(a.size(), 6u);  // the click, "colochk", the sparkle, the next button's click, the scene
}

}  // namespace
}  // namespace game
