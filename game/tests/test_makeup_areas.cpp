// Every paint area of the make-up, on both sides of the face, tried at each
// of its edges from both sides: held just inside, the armed tool makes its
// side's overlay 0.1 more opaque in that frame (the lipstick also makes "lip"
// 0.1 less); just outside, nothing changes. The areas are written out here;
// the tools are armed by their choice handlers and handled with the pointer
// on the real scene, by name. The lines each tool writes are checked too:
// which tool writes which line, and which writes none.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

using engine::Vec3;

// An open rectangle x0 < x < x1, y0 < y < y1 in world coordinates.
struct Rect {
    float x0, x1, y0, y1;
};

struct Side {
    const char* what;
    Rect area;
    const char* overlay;  // raised by 0.1 a frame inside
    const char* lowered;  // lowered by 0.1 a frame inside ("" = none)
    const char* inside;   // the line written on every frame inside ("" = none)
};

struct Tool {
    const char* name;
    const char* choice;      // the choice handler that arms it
    const char* everyFrame;  // the line of every drag frame ("" = none)
    std::vector<Side> sides;
};

const std::vector<Tool> kTools{
    {"blushbrush",
     "blushon_btn1",
     "brusssssh",
     {{"the left cheek", {-2.49f, -0.24f, -2.78f, 2.03f}, "blush_l", "", "alphachk"},
      {"the right cheek", {0.38f, 2.12f, -2.66f, 2.36f}, "blush_r", "", "alphachk2"}}},
    {"eyeshadebrush",
     "shade_btn1",
     "brusssssh",
     {{"the left lid", {-1.717f, -0.118f, 0.018f, 1.21f}, "eyeshade_l", "", ""},
      {"the right lid", {0.166f, 1.539f, -0.04f, 1.21f}, "eyeshade_r", "", ""}}},
    {"eyeliner1",
     "liner_btn1",
     "",
     {{"the left eye", {-1.717f, -0.118f, 0.018f, 1.21f}, "liner_l", "", ""},
      {"the right eye", {0.166f, 1.539f, -0.04f, 1.21f}, "liner_r", "", ""}}},
    {"maskra",
     "maskra_btn1",
     "",
     {{"the left lashes", {-1.51f, -0.18f, 0.06f, 0.83f}, "maskra_l", "", ""},
      {"the right lashes", {0.19f, 1.41f, 0.08f, 0.83f}, "maskra_r", "", ""}}},
    {"lipstick", "lip_btn1", "", {{"the lips", {-0.63f, 0.69f, -1.53f, -0.65f}, "lips", "lip", ""}}},
};

constexpr float kStep = 0.0005f;

struct Probe {
    std::string edge;
    Vec3 at;
    bool inside;
};

std::vector<Probe> probes(const Rect& a) {
    const float xm = (a.x0 + a.x1) / 2, ym = (a.y0 + a.y1) / 2;
    return {
        {"left edge x = " + std::to_string(a.x0) + ", just inside", {a.x0 + kStep, ym, 0}, true},
        {"left edge x = " + std::to_string(a.x0) + ", just outside", {a.x0 - kStep, ym, 0}, false},
        {"right edge x = " + std::to_string(a.x1) + ", just inside", {a.x1 - kStep, ym, 0}, true},
        {"right edge x = " + std::to_string(a.x1) + ", just outside", {a.x1 + kStep, ym, 0}, false},
        {"bottom edge y = " + std::to_string(a.y0) + ", just inside", {xm, a.y0 + kStep, 0}, true},
        {"bottom edge y = " + std::to_string(a.y0) + ", just outside", {xm, a.y0 - kStep, 0}, false},
        {"top edge y = " + std::to_string(a.y1) + ", just inside", {xm, a.y1 - kStep, 0}, true},
        {"top edge y = " + std::to_string(a.y1) + ", just outside", {xm, a.y1 + kStep, 0}, false},
    };
}

class MakeupAreas : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.start("MakeupScene"));
        game.frame();
    }
    engine::World& world() { return game.world(); }
    void pointer(bool down, Vec3 point) {
        world().input().setPointer(down, world().camera().worldToScreenPoint(point));
        game.frame();
    }
    float alpha(const char* name) { return game.get(name).get<engine::SpriteRenderer>().color.a; }

    testing::Game game;
};

TEST_P(MakeupAreas, EachSideTakesPaintJustInsideItsEdgesAndNotJustOutside) {
    const Tool& tool = GetParam();
    world().sendMessage(game.get("makeupscene"), tool.choice, 0);  // armed; the tool flies in over 1 s
    game.frames(61);
    std::set<std::string> lines;
    for (const Side& side : tool.sides) {
        for (const Probe& p : probes(side.area)) {
            SCOPED_TRACE(std::string(tool.name) + " on " + side.what + ": " + p.edge);
            pointer(true, game.get(tool.name).transform().position());
            game.rec.clear();
            std::vector<float> before;
            for (const Side& s : tool.sides) before.push_back(alpha(s.overlay));
            const float lowered = *side.lowered ? alpha(side.lowered) : 0.0f;
            pointer(true, p.at);
            for (size_t i = 0; i < tool.sides.size(); ++i) {
                const Side& s = tool.sides[i];
                const bool painted = &s == &side && p.inside;
                EXPECT_NEAR(alpha(s.overlay) - before[i], painted ? 0.1f : 0.0f, 1e-5f) << s.overlay;
            }
            if (*side.lowered) {
                EXPECT_NEAR(alpha(side.lowered) - lowered, p.inside ? -0.1f : 0.0f, 1e-5f) << side.lowered;
            }
            // Its lines: the line of every drag frame, the line of being inside.
            std::vector<std::string> expected;
            if (*tool.everyFrame) expected.push_back(tool.everyFrame);
            if (p.inside && *side.inside) expected.push_back(side.inside);
            std::vector<std::string> got;
            for (const auto& e : game.rec.of("log")) got.push_back(e.name);
            EXPECT_EQ(got, expected) << "the lines of one drag frame";
            pointer(false, p.at);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, MakeupAreas, ::testing::ValuesIn(kTools),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
