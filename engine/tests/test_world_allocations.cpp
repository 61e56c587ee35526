// Steady state does no heap allocation per frame: a scene with objects,
// behaviours, running sequences, tweens, contacts, particles and a held
// pointer runs frames without reaching operator new.
#include <gtest/gtest.h>

#include <string>

#include "alloc_counter.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::AllocationCounter;
using testing::WorldHarness;

// Drives the scene as a game script would: update fills the bar and writes the store, while
// eyework hides and shows an object on a timer. Its name lookups, store write and sequence restart
// therefore all fall inside the measured frames.
class Blinker : public ScriptBehaviour<Blinker> {
public:
    static const BehaviourClass& describe() {
        // Built on the first call and kept, so later calls return the same table and build no
        // strings. The name given here is the one startSequence looks up.
        static const BehaviourClass cls =
            ClassBuilder<Blinker>("Blinker").sequence("eyework", &Blinker::eyework).build();
        return cls;
    }
    void start() override { startSequence("eyework"); }
    void update() override {
        // What the scripts do every frame: lookups, the store, the fill bar.
        GameObject& bar = get("bar");
        Image& image = bar.get<Image>();
        image.setFillAmount(image.fillAmount() + 0.005f);
        world().store().set("load", image.fillAmount() >= 1.0f ? 1 : 0);
        if (world().input().backKeyHeld()) world().loadScene("never");
    }
    // The title's blink: hide, wait, show, wait, start itself again by name.
    Sequence eyework() {
        // Taken while the eye is active and held across the waits. get finds only active objects
        // and throws otherwise, so looking it up again after setActive(false) would fail.
        GameObject& eye = get("eye");
        eye.setActive(false);
        co_await seconds(0.1);
        eye.setActive(true);
        co_await seconds(0.1);
        // Starts a new sequence as the old one finishes. A cycle lasts about 0.2 s, so the 600
        // measured frames (10 s at 1/60 s) hold dozens of restarts, and the zero count covers
        // those too.
        startSequence("eyework");
    }
};

class Dragger : public Behaviour {
public:
    bool wantsPointer() const override { return true; }
    void onPointerDrag() override {
        const Vec2 s = world().input().pointerPosition();
        const Vec3 p = world().camera().screenToWorldPoint({s.x, s.y, 10});
        // Moving the tool under the pointer keeps the two together, so the next frame's drag still
        // lands on it. z is forced to 0, whatever depth the conversion gives.
        object().transform().setPosition({p.x, p.y, 0});
        ++drags;
    }
    int drags = 0;
};

// Counts in plain ints, so that recording a callback cannot allocate by itself.
class Sensor : public Behaviour {
public:
    void update() override { ++frames; }
    void onTriggerEnter(BoxCollider&) override { ++enters; }
    void onParticleCollision(GameObject&) override { ++hits; }
    int frames = 0;
    int enters = 0;
    int hits = 0;
};

TEST(WorldAllocations, SteadyStateFramesDoNotAllocate) {
    WorldHarness h;
    World& w = h.world;
    w.camera().setScreenSize(720, 1080);
    h.scenes.add("Steady", [](World& world) {
        GameObject& root = world.createObject("scene");
        root.addBehaviour<Blinker>();
        GameObject& canvas = world.createObject("Canvas");
        canvas.transform().setLocalScale({0.01f, 0.01f, 1});
        GameObject& bar = world.createObject("bar", &canvas);
        Image& fill = bar.add<Image>();
        fill.setFillAmount(0);
        fill.raycastTarget = false;  // over the tool; decoration does not take the pointer
        world.createObject("eye", &canvas).add<SpriteRenderer>();
        for (int i = 0; i < 200; ++i) {
            GameObject& o = world.createObject("buble" + std::to_string(i + 1), &root);
            // Twenty columns and ten rows, 0.3 apart: i = 25 is column 5, row 1, at (-1.5, 0.3).
            // The 0.5 wide boxes overlap their neighbours, so there are contacts from the start.
            o.transform().setLocalPosition(
                {static_cast<float>(i % 20) * 0.3f - 3, static_cast<float>(i / 20) * 0.3f, 0});
            o.add<SpriteRenderer>().sortingOrder = i % 3;
            BoxCollider& c = o.add<BoxCollider>();
            c.isTrigger = i % 2 == 0;
            c.size = {0.5f, 0.5f};
            o.addBehaviour<Sensor>();
        }
        // Tweens that run for ever.
        for (int i = 0; i < 50; ++i) {
            GameObject& o = world.get("buble" + std::to_string(i + 1));
            TweenOptions opts;
            // Durations run from 0.5 to 0.99 s, so the loops wrap on different frames.
            opts.time = 0.5f + 0.01f * static_cast<float>(i);
            opts.loop = i % 2 == 0 ? LoopMode::PingPong : LoopMode::Loop;
            opts.ease = Ease::Linear;
            // Of the 50 tweens 17 rotate (i = 0, 3, ... 48) and 33 move; the rotation sets a
            // target for z alone.
            if (i % 3 == 0)
                world.tweens().rotateTo(o, TweenTarget{std::nullopt, std::nullopt, -20.0f}, opts);
            else
                world.tweens().moveTo(o, TweenTarget::xy(0, 0), opts);
        }
        GameObject& tool = world.createObject("tool");
        tool.add<BoxCollider>();
        tool.add<SpriteRenderer>().sortingOrder = 10;
        tool.addBehaviour<Dragger>();
        GameObject& shower = world.createObject("shower");
        shower.transform().setPosition({-3, -1, 0});
        ParticleSystem& ps = shower.add<ParticleSystem>();
        ps.looping = true;
        ps.emissionRate = 60;
        ps.direction = 90;
        ps.spread = 20;
        ps.speed = 3;
        ps.collides = true;
        ps.maxParticles = 128;
        ps.playOnStart = true;
        shower.addBehaviour<Sensor>();
    });
    ASSERT_EQ(w.loadSceneNow("Steady"), SceneProvider::Failure::None);
    // The pointer is held on the tool and wiggles. Warm up past the frame in
    // which the bar is full and "load" is first written (a new key).
    w.input().setPointer(true, {360, 540});
    for (int i = 0; i < 240; ++i) {
        // Consecutive values of i always differ modulo 7, so the pointer position changes on each
        // frame.
        w.input().movePointer({360.0f + static_cast<float>(i % 7), 540.0f - static_cast<float>(i % 5)});
        h.step();
    }
    Dragger* dragger = w.find("tool")->findBehaviour<Dragger>();
    const int dragsBefore = dragger->drags;
    const size_t tweensBefore = w.tweens().activeCount();
    ASSERT_EQ(tweensBefore, 50u);
    ASSERT_GE(w.sequences().liveCount(), 1u);

    std::uint64_t allocations = 0;
    {
        // Lives in its own scope, and the count is copied out before the assertions, so that
        // gtest's work and the name strings below are not counted.
        AllocationCounter counter;
        for (int i = 0; i < 600; ++i) {
            w.input().movePointer({360.0f + static_cast<float>(i % 7), 540.0f - static_cast<float>(i % 5)});
            h.step();
        }
        allocations = counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    // One drag per measured frame proves the pointer was still held and the callbacks ran; a scene
    // gone idle would pass the allocation check for nothing.
    EXPECT_EQ(dragger->drags, dragsBefore + 600);
    EXPECT_EQ(w.tweens().activeCount(), tweensBefore);
    EXPECT_GE(w.sequences().liveCount(), 1u);
    EXPECT_EQ(h.countLevel(LogLevel::Error), 0);
    EXPECT_EQ(w.store().get("load"), 1);
    int hits = 0;
    // Adds 1 for each object whose Sensor updated at least once; it does not read the Sensor's own
    // hits counter.
    for (int i = 0; i < 200; ++i) hits += w.get("buble" + std::to_string(i + 1)).findBehaviour<Sensor>()->frames > 0;
    EXPECT_EQ(hits, 200);
}

}  // namespace
}  // namespace engine
