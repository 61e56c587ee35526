// The buttons that rock, scene by scene: each turns to its angle at its
// speed, linear, and back, for as long as its scene runs. The angles and
// speeds are written out here; each button is read by name, in the frame
// half-way through its first swing and at its end.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

struct Rocking {
    const char* scene;
    std::vector<const char*> buttons;
    float z;      // the angle it turns to (degrees)
    float speed;  // degrees a second
};

const std::vector<Rocking> kRocking{
    {"MainScene", {"playbtn", "ratebtn", "morebtn"}, -20.0f, 50.0f},
    {"SelectionScene", {"spa_btn", "makeup_btn", "dressup_btn", "hairstyle_btn"}, -5.0f, 10.0f},
    {"HairSelectionScene", {"hairbtn1", "hairbtn2", "hairbtn3", "hairbtn4"}, -10.0f, 30.0f},
    {"DressupScene",
     {"dressbtn", "hairbtn", "earingbtn", "shoebtn", "necklasbtn", "pursebtn", "homebtn"},
     -5.0f,
     15.0f},
};

float turnOf(testing::Game& game, const char* name) { return game.get(name).transform().localEulerAngles().z; }

class ButtonsRock : public ::testing::TestWithParam<Rocking> {};

TEST_P(ButtonsRock, ToTheirAngleAtTheirSpeedAndBack) {
    const Rocking& r = GetParam();
    testing::Game game;
    ASSERT_TRUE(game.start(r.scene));
    game.frame();  // the start sequence asks for the rocking; it turns from the next frame
    std::vector<float> from;
    for (const char* b : r.buttons) from.push_back(turnOf(game, b));
    // Each swing takes |z - from| / speed seconds; frame 1 + k is k/60 s in.
    for (size_t i = 0; i < r.buttons.size(); ++i) {
        SCOPED_TRACE(std::string(r.scene) + ": " + r.buttons[i]);
        const float swing = std::fabs(std::remainder(r.z - from[i], 360.0f));
        ASSERT_GT(swing, 1.0f) << "it stands at its angle already";
        const double seconds = swing / r.speed;
        testing::Game g;
        ASSERT_TRUE(g.start(r.scene));
        const auto half = static_cast<std::uint64_t>(std::lround(seconds * 60.0 / 2.0));
        g.untilFrame(1 + half);
        const float halfWay = from[i] + (r.z - from[i]) * static_cast<float>(half / (seconds * 60.0));
        EXPECT_NEAR(std::remainder(turnOf(g, r.buttons[i]) - halfWay, 360.0f), 0.0f, 0.05f)
            << "on its way to " << r.z << " at " << r.speed << " degrees a second";
        const auto full = static_cast<std::uint64_t>(std::lround(seconds * 60.0));
        g.untilFrame(1 + full);
        EXPECT_NEAR(std::remainder(turnOf(g, r.buttons[i]) - r.z, 360.0f), 0.0f, 0.05f) << "at its angle";
        g.untilFrame(1 + 2 * full);
        EXPECT_NEAR(std::remainder(turnOf(g, r.buttons[i]) - from[i], 360.0f), 0.0f, 0.05f) << "back";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ButtonsRock, ::testing::ValuesIn(kRocking),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace game
