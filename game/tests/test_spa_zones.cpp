// The spa's zones and limits tried at every edge from both sides: the
// shampoo's and the conditioner's target zones and the brush's paint area
// (open rectangles in world coordinates: just inside reacts, just outside
// does not), and the shower's and the dryer's position limits. The edges are
// written out here; the tools are handled with the pointer on the real
// scene, by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

using engine::Vec3;

// An open rectangle lo.x < x < hi.x, lo.y < y < hi.y.
struct Area {
    const char* what;
    const char* tool;
    float x0, x1, y0, y1;
};

// Just inside and just outside each of its four edges, on the middle of the
// other axis.
struct Probe {
    std::string edge;
    Vec3 at;
    bool inside;
};

constexpr float kStep = 0.0005f;

std::vector<Probe> probes(const Area& a) {
    const float xm = (a.x0 + a.x1) / 2, ym = (a.y0 + a.y1) / 2;
    return {
        {"left edge x = " + std::to_string(a.x0), {a.x0 + kStep, ym, 0}, true},
        {"left edge x = " + std::to_string(a.x0), {a.x0 - kStep, ym, 0}, false},
        {"right edge x = " + std::to_string(a.x1), {a.x1 - kStep, ym, 0}, true},
        {"right edge x = " + std::to_string(a.x1), {a.x1 + kStep, ym, 0}, false},
        {"bottom edge y = " + std::to_string(a.y0), {xm, a.y0 + kStep, 0}, true},
        {"bottom edge y = " + std::to_string(a.y0), {xm, a.y0 - kStep, 0}, false},
        {"top edge y = " + std::to_string(a.y1), {xm, a.y1 - kStep, 0}, true},
        {"top edge y = " + std::to_string(a.y1), {xm, a.y1 + kStep, 0}, false},
    };
}

const Area kShampoo{"the shampoo's target zone", "Shampoo", -1.36f, 1.3f, 1.94f, 3.6f};
const Area kConditioner{"the conditioner's target zone", "Conditioner", -1.53f, 1.34f, -3.89f, 3.05f};
const Area kBrush{"the brush's paint area", "bushes", -2.18f, 2.0f, -4.46f, 3.31f};

class SpaZones : public ::testing::Test {
protected:
    // A spa whose tool is pressable, held by the pointer at its position.
    struct Spa {
        testing::Game game;
        Spa() {
            EXPECT_TRUE(game.start("SpaScene"));
            game.frame();
        }
        engine::World& world() { return game.world(); }
        void pointer(bool down, Vec3 point) {
            world().input().setPointer(down, world().camera().worldToScreenPoint(point));
            game.frame();
        }
        void open(const char* tool) {
            game.get(tool).get<engine::BoxCollider>().enabled = true;
            game.frame();
        }
        void press(const char* tool) { pointer(true, game.get(tool).transform().position()); }
        float alpha(const char* name) { return game.get(name).get<engine::SpriteRenderer>().color.a; }
    };
};

// The shampoo is placed on the first drag frame inside its zone: the bottle
// loses its drag (a release leaves it where it is) and the hint goes.
TEST_F(SpaZones, TheShampooIsPlacedOnlyInsideItsZone) {
    for (const Probe& p : probes(kShampoo)) {
        SCOPED_TRACE(std::string(kShampoo.what) + ", " + p.edge + (p.inside ? ", just inside" : ", just outside"));
        Spa spa;
        spa.open("Shampoo");
        spa.game.get("indication").get<engine::SpriteRenderer>().enabled = true;
        const Vec3 home = spa.game.get("Shampoo").transform().position();
        spa.press("Shampoo");
        spa.pointer(true, p.at);
        EXPECT_EQ(!spa.game.get("indication").get<engine::SpriteRenderer>().enabled, p.inside) << "the hint hidden";
        spa.pointer(false, p.at);
        const Vec3 after = spa.game.get("Shampoo").transform().position();
        EXPECT_EQ(!testing::near(after, home), p.inside) << "the bottle stays on the head instead of going back";
    }
}

// Every drag frame of the conditioner inside its zone calls condi_move and
// then stops the click.
TEST_F(SpaZones, TheConditionerWorksOnlyInsideItsZone) {
    Spa spa;
    spa.open("Conditioner");
    for (const Probe& p : probes(kConditioner)) {
        SCOPED_TRACE(std::string(kConditioner.what) + ", " + p.edge + (p.inside ? ", just inside" : ", just outside"));
        spa.press("Conditioner");
        spa.game.rec.clear();
        spa.pointer(true, p.at);
        EXPECT_EQ(spa.game.rec.count("sound", "Clik_snd", "stop"), p.inside ? 1u : 0u) << "the click stopped";
        spa.pointer(false, p.at);
    }
    // Each frame inside started one run of partiwork: one sparkle each, 5 s on.
    spa.game.rec.clear();
    spa.game.frames(320);
    EXPECT_EQ(spa.game.rec.count("particles", "Spiral_02.1.2 Fairydust", "play"), 4u);
}

// The armed brush paints 0.005 into "hair1" on every drag frame inside its
// paint area, and nothing outside it.
TEST_F(SpaZones, TheBrushPaintsOnlyInsideItsArea) {
    Spa spa;
    spa.world().sendMessage(spa.game.get("spascene"), "colr_btn1", 2);  // armed; it comes in over 1 s
    spa.game.frames(61);
    for (const Probe& p : probes(kBrush)) {
        SCOPED_TRACE(std::string(kBrush.what) + ", " + p.edge + (p.inside ? ", just inside" : ", just outside"));
        spa.press("bushes");
        const float before = spa.alpha("hair1");
        spa.pointer(true, p.at);
        EXPECT_NEAR(spa.alpha("hair1") - before, p.inside ? 0.005f : 0.0f, 1e-6f) << "the paint of one frame";
        spa.pointer(false, p.at);
    }
}

// The shower's and the dryer's limits on their local position, each tried on
// both sides of its threshold: x below the floor jumps to just above it, y
// from the ceiling's threshold up is set to the ceiling.
TEST_F(SpaZones, TheShowerAndTheDryerLimitsAtTheirThresholds) {
    struct Limit {
        const char* what;
        const char* tool;
        Vec3 to;        // dragged to (world; the tools' parents sit at the origin)
        Vec3 expected;  // local position after that frame
    };
    const float d = kStep;
    const std::vector<Limit> table{
        {"shower x just under 0.41: to 0.42", "shower", {0.41f - d, 0.5f, 0}, {0.42f, 0.5f, 0}},
        {"shower x at 0.41: stays", "shower", {0.41f + d, 0.5f, 0}, {0.41f + d, 0.5f, 0}},
        {"shower y just under 2.06: stays", "shower", {1.5f, 2.06f - d, 0}, {1.5f, 2.06f - d, 0}},
        {"shower y just over 2.06: to 2.07", "shower", {1.5f, 2.06f + d, 0}, {1.5f, 2.07f, 0}},
        {"shower y just over 2.07: to 2.07", "shower", {1.5f, 2.07f + d, 0}, {1.5f, 2.07f, 0}},
        {"dryer x just under 1.98: to 1.99", "dryer", {1.98f - d, -1.0f, 0}, {1.99f, -1.0f, 0}},
        {"dryer x just over 1.98: stays", "dryer", {1.98f + d, -1.0f, 0}, {1.98f + d, -1.0f, 0}},
        {"dryer y just under 0.754734: stays", "dryer", {2.5f, 0.754734f - d / 25, 0}, {2.5f, 0.754734f - d / 25, 0}},
        {"dryer y just over 0.754734: to 0.754734", "dryer", {2.5f, 0.754734f + d / 25, 0}, {2.5f, 0.754734f, 0}},
    };
    Spa spa;
    spa.open("shower");
    spa.open("dryer");
    for (const Limit& c : table) {
        SCOPED_TRACE(c.what);
        spa.press(c.tool);
        spa.pointer(true, c.to);
        const Vec3 local = spa.game.get(c.tool).transform().localPosition();
        EXPECT_NEAR(local.x, c.expected.x, 3e-6f) << "local x";
        EXPECT_NEAR(local.y, c.expected.y, 3e-6f) << "local y";
        spa.pointer(false, c.to);
    }
}

}  // namespace
}  // namespace game
