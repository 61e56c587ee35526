// The spa's busiest signal: the conditioner held in its zone tells the scene
// on every drag frame (condi_move, one more run of partiwork each time).
// Such frames allocate nothing once the engine's pool of sequence frames has
// grown to the number of runs: not the signal, not the run, not the tool's
// effects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "alloc_counter.h"
#include "common/session.h"
#include "engine/components.h"
#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

constexpr int kFps = testing::Game::kFps;

TEST(SpaAllocations, FramesWithTheConditionerHeldInItsZoneDoNotAllocate) {
    // No recorder: the test's own trace would allocate for every event.
    apps::Session session(testing::testOptions());
    engine::World& w = session.world();
    ASSERT_TRUE(session.start("SpaScene"));
    const auto frames = [&w](int n) {
        for (int i = 0; i < n; ++i) w.runFrame(static_cast<double>(w.frame()) / kFps);
    };
    const auto screenPointOf = [&w](std::string_view name) {
        return w.camera().worldToScreenPoint(w.get(name).transform().position());
    };
    // Opens the conditioner's station, picks the conditioner up and holds it
    // on the hair (its zone) for `n` frames after the first.
    const auto holdOnTheHair = [&](int n) {
        w.get("Conditioner").get<engine::BoxCollider>().enabled = true;
        frames(1);
        w.input().setPointer(true, screenPointOf("Conditioner"));
        frames(1);
        w.input().setPointer(true, screenPointOf("hair1"));
        frames(1 + n);
    };
    const engine::Behaviour& scene = *w.get("spascene").findBehaviourNamed("SpaScene");
    frames(1);

    // Once for 3 s, then until those runs (7 s each) and what they led to have
    // ended: the pool has a frame for each of them.
    holdOnTheHair(3 * kFps);
    w.input().setPointer(false, screenPointOf("hair1"));
    frames(20 * kFps);
    ASSERT_EQ(w.sequences().liveCountOf(scene), 0u);

    // Again, for 2 s: fewer runs than the pool has frames.
    const int held = 2 * kFps;
    std::uint64_t allocations = 0;
    holdOnTheHair(0);
    {
        engine::testing::AllocationCounter counter;
        frames(held);
        allocations = counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(w.sequences().liveCountOf(scene), static_cast<std::size_t>(held + 1))
        << "one run of partiwork for every frame in the zone";
}

}  // namespace
}  // namespace game
