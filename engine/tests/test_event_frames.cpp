// Event frames allocate nothing once the scene is made: a particle system's
// first play (a burst, and hits on solid boxes), the first tween of each kind
// on an object, and the frame in which the most trigger contacts begin at
// once. The scene is read from a file, as the game's are, so the pools and
// tables are sized where the game's are, when the scene is made.
#include <gtest/gtest.h>

#include <fstream>

#include "alloc_counter.h"
#include "engine/frame_clock.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/world.h"
#include "testkit/temp_dir.h"

namespace engine {
namespace {

using testing::AllocationCounter;

class EventSensor : public ScriptBehaviour<EventSensor> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<EventSensor>("EventSensor").build();
        return cls;
    }
    void onTriggerEnter(BoxCollider&) override { ++enters; }
    void onParticleCollision(GameObject&) override { ++hits; }
    int enters = 0;
    int hits = 0;
};

// 40 small trigger boxes in a row, 10 solid ones above the spray, a wide
// trigger far off to the right that will sweep over the row, a spray that
// has not played yet and an object no tween has touched.
constexpr const char* kScene = R"({
  "camera": {"size": 5, "aspect": 0.6666667},
  "objects": [
    {"name": "box{n}", "position": [-3, 0, 0], "collider": {"size": [0.12, 0.5], "trigger": true},
     "behaviours": [{"type": "EventSensor"}], "repeat": {"count": 40, "start": 1, "step": [0.15, 0, 0]}},
    {"name": "lid{n}", "position": [-1.5, -1.5, 0], "collider": {"size": [0.3, 0.3], "trigger": false},
     "behaviours": [{"type": "EventSensor"}], "repeat": {"count": 10, "start": 1, "step": [0.3, 0, 0]}},
    {"name": "sweeper", "position": [20, 0, 0], "collider": {"size": [8, 1], "trigger": true},
     "behaviours": [{"type": "EventSensor"}]},
    {"name": "spray", "position": [0, -3, 0], "behaviours": [{"type": "EventSensor"}],
     "particles": {"rate": 60, "burst": 40, "looping": true, "lifetime": 2, "speed": 3, "direction": 90,
                   "spread": 60, "size": 0.1, "collides": true, "max": 200}},
    {"name": "mover", "position": [0, 3, 0]}
  ]
})";

class EventFrames : public ::testing::Test {
protected:
    EventFrames() : loader(content.path(), registry, world.assets()) {
        registry.add(EventSensor::describe());
        std::filesystem::create_directories(content / "scenes");
        std::ofstream(content / "scenes/Events.json") << kScene;
        world.setSceneProvider(&loader);
        world.camera().setScreenSize(540, 810);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.runFrame(frameTime(world.frame() + 1, 60));
    }
    int total(int EventSensor::*what) {
        int n = 0;
        world.forEachObject([&](GameObject& o) {
            if (const EventSensor* s = o.findBehaviour<EventSensor>()) n += s->*what;
        });
        return n;
    }

    testkit::TempDir content{"salon-events"};
    BehaviourRegistry registry;
    World world;
    SceneLoader loader;
};

TEST_F(EventFrames, AFirstPlayFirstTweensAndTheContactsPeakAllocateNothing) {
    ASSERT_EQ(world.loadSceneNow("Events"), SceneProvider::Failure::None);
    step();  // starts
    const auto quiet = [&](const char* what, const auto& event, int frames) {
        AllocationCounter counter;
        event();
        step(frames);
        EXPECT_EQ(counter.allocations(), 0u) << what;
    };

    quiet(
        "the spray's first play, its burst and its hits", [&] { world.get("spray").get<ParticleSystem>().play(); }, 90);
    EXPECT_GT(total(&EventSensor::hits), 0) << "particles hit the solid boxes";

    GameObject& mover = world.get("mover");
    TweenOptions options;
    options.time = 0.5f;
    quiet(
        "the first move of an object", [&] { world.tweens().moveTo(mover, TweenTarget::xy(1, 3), options); }, 40);
    quiet(
        "the first scale",
        [&] {
            world.tweens().scaleTo(mover, TweenTarget{2.0f, 2.0f, 1.0f}, options);
        },
        40);
    quiet(
        "the first turn",
        [&] {
            world.tweens().rotateTo(mover, TweenTarget{std::nullopt, std::nullopt, 90.0f}, options);
        },
        40);
    EXPECT_FLOAT_EQ(mover.transform().localScale().x, 2.0f);

    ASSERT_EQ(total(&EventSensor::enters), 0);
    quiet(
        "40 contacts beginning in one frame",
        [&] {
            world.get("sweeper").transform().setPosition({-0.1f, 0, 0});
        },
        2);
    EXPECT_EQ(total(&EventSensor::enters), 2 * 40) << "each box and the sweeper";
}

}  // namespace
}  // namespace engine
