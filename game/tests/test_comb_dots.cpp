// The comb's guide dots tried at their edges from both sides: held so that
// its box just overlaps a dot's, the comb lights the dot and counts it ("chk3",
// the dot's picture on); held just clear of it, nothing happens. The boxes
// are the scene's (their sizes and places are content); the comb is handled
// with the pointer, by name, in the first step of the first hairstyle. Each
// of the four edges (left, right, bottom, top) is tried on a dot of the guide
// where the comb, there, covers no other dot.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

using engine::Vec3;

struct Box {
    float x0, x1, y0, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// An object's collider box in world units, centred on `at` when given.
Box boxOf(engine::GameObject& o, std::optional<Vec3> at = {}) {
    const engine::BoxCollider& c = o.get<engine::BoxCollider>();
    const Vec3 s = o.transform().lossyScale();
    const Vec3 p = at ? *at : o.transform().position();
    const float cx = p.x + c.offset.x * s.x, cy = p.y + c.offset.y * s.y;
    const float hx = c.size.x * std::fabs(s.x) / 2, hy = c.size.y * std::fabs(s.y) / 2;
    return {cx - hx, cx + hx, cy - hy, cy + hy};
}

struct Edge {
    const char* what;
    float dx, dy;  // the side of the dot the comb comes from
};

constexpr std::array<Edge, 4> kEdges{{
    {"left", -1, 0},
    {"right", 1, 0},
    {"bottom", 0, -1},
    {"top", 0, 1},
}};
constexpr std::array<const char*, 3> kDots{"guide_dot1", "guide_dot2", "guide_dot3"};

constexpr float kStep = 0.002f;  // how far inside or outside the edge
constexpr float kAcross = 0.1f;  // how far the comb covers the dot across the other axis, when shifted

// Where the comb must be so that its box lies `gap` outside the dot's edge
// (a negative gap overlaps), shifted across by `across` (-1, 0, 1).
Vec3 combAt(engine::GameObject& comb, engine::GameObject& dot, const Edge& e, float gap, float across) {
    const Box c = boxOf(comb), d = boxOf(dot);
    const Vec3 home = comb.transform().position();
    const float hx = (c.x1 - c.x0) / 2, hy = (c.y1 - c.y0) / 2;
    const float ox = (c.x0 + c.x1) / 2 - home.x, oy = (c.y0 + c.y1) / 2 - home.y;  // the box's offset
    const float dcx = (d.x0 + d.x1) / 2, dcy = (d.y0 + d.y1) / 2;
    const float dhx = (d.x1 - d.x0) / 2, dhy = (d.y1 - d.y0) / 2;
    float x = dcx, y = dcy;
    if (e.dx != 0) {
        x = dcx + e.dx * (hx + dhx + gap);
        y = dcy + across * (hy + dhy - kAcross);
    } else {
        y = dcy + e.dy * (hy + dhy + gap);
        x = dcx + across * (hx + dhx - kAcross);
    }
    return {x - ox, y - oy, home.z};
}

TEST(CombDots, ADotCountsJustInsideItsEdgeAndNotJustOutside) {
    for (const Edge& e : kEdges) {
        // A dot and a place across where the comb, just inside the edge,
        // covers no other dot of the guide.
        std::optional<std::pair<const char*, float>> pick;
        {
            testing::Game game;
            ASSERT_TRUE(game.start("HairStyleScene1"));
            game.frame();
            engine::GameObject& comb = game.get("guide_comb");
            for (const char* name : kDots)
                for (const float across : {0.0f, -1.0f, 1.0f}) {
                    if (pick) break;
                    const Box at = boxOf(comb, combAt(comb, game.get(name), e, -kStep, across));
                    bool clear = true;
                    for (const char* other : kDots)
                        if (other != name && at.overlaps(boxOf(game.get(other)))) clear = false;
                    if (clear) pick = {name, across};
                }
        }
        ASSERT_TRUE(pick.has_value()) << "no dot of the guide can be reached from the " << e.what << " alone";
        for (const bool inside : {false, true}) {
            SCOPED_TRACE(std::string(pick->first) + "'s " + e.what + " edge, " +
                         (inside ? "just overlapping" : "just clear"));
            testing::Game game;
            ASSERT_TRUE(game.start("HairStyleScene1"));
            game.frame();
            engine::World& w = game.world();
            engine::GameObject& comb = game.get("guide_comb");
            engine::GameObject& dot = game.get(pick->first);
            const Vec3 to = combAt(comb, dot, e, inside ? -kStep : kStep, pick->second);
            w.input().setPointer(true, w.camera().worldToScreenPoint(comb.transform().position()));
            game.frame();
            game.rec.clear();
            for (int i = 0; i < 3; ++i) {  // held there for three frames
                w.input().setPointer(true, w.camera().worldToScreenPoint(to));
                game.frame();
            }
            EXPECT_EQ(game.rec.count("log", "chk3"), inside ? 1u : 0u) << "the dot counted";
            EXPECT_EQ(dot.get<engine::SpriteRenderer>().enabled, inside) << "the dot's picture";
        }
    }
}

}  // namespace
}  // namespace game
