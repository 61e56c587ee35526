// Built-in components: image fill, button listeners, audio sources, particle
// systems and box colliders.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::WorldHarness;

// Turns the observer calls into strings such as "play clicksnd", so one comparison checks order,
// count and object together. The world is handed a bare pointer, and in the tests the recorder is
// declared after the harness and so destroyed first. They therefore call removeObserver before
// returning, or the world would be left with a dangling pointer.
struct Recorder : WorldObserver {
    std::vector<std::string> events;
    void onSound(const GameObject& o, bool play) override { events.push_back((play ? "play " : "stop ") + o.name()); }
    void onParticles(const GameObject& o, bool play) override {
        events.push_back((play ? "particles " : "particles stop ") + o.name());
    }
};

TEST(Image, FillAmountIsKeptInRange) {
    World world;
    Image& image = world.createObject("bar").add<Image>();
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.setFillAmount(0.25f);
    EXPECT_EQ(image.fillAmount(), 0.25f);
    // Values outside [0, 1] are pulled to the nearer end, not refused: 1.005 reads back as exactly
    // 1 and -3 as 0.
    image.setFillAmount(1.005f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.setFillAmount(-3.0f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
}

TEST(Button, ListenersRunInOrderAndCanBeRemoved) {
    World world;
    Button& b = world.createObject("btn").add<Button>();
    std::vector<int> calls;
    const auto one = b.addListener([&] { calls.push_back(1); });
    b.addListener([&] { calls.push_back(2); });
    EXPECT_EQ(b.listenerCount(), 2u);
    b.click();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    b.removeListener(one);
    b.removeListener(12345);  // unknown: harmless
    EXPECT_EQ(b.listenerCount(), 1u);
    b.click();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(Button, ClickRunsTheListenersPresentWhenItBegan) {
    World world;
    Button& b = world.createObject("btn").add<Button>();
    std::vector<std::string> calls;
    // The id is known only once addListener returns, which is after the first lambda has been
    // made. The variable is therefore declared beforehand and captured by reference, and holds the
    // real id by the time of the click.
    Button::ListenerId second = 0;
    b.addListener([&] {
        calls.push_back("first");
        b.removeListener(second);                          // removed before its turn: does not run
        b.addListener([&] { calls.push_back("added"); });  // joins the next click
    });
    second = b.addListener([&] { calls.push_back("second"); });
    Button::ListenerId self = 0;
    self = b.addListener([&] {
        calls.push_back("self");
        b.removeListener(self);  // removing itself from inside
    });
    // The click begins with first, second and self. The first listener removes second before its
    // turn and adds one that must wait, then self runs and removes itself, leaving first and
    // added.
    b.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    EXPECT_EQ(b.listenerCount(), 2u);  // first, added
    calls.clear();
    // The first listener runs again here: its removal of second now hits an unknown id and does
    // nothing, and the further listener it adds waits for the next click. So "added" appears once,
    // not twice.
    b.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Button, AThrowingListenerIsReportedAndTheOthersRun) {
    WorldHarness h;
    Button& b = h.world.createObject("playbtn").add<Button>();
    int after = 0;
    b.addListener([] { throw ContentError("no active object named \"bar\""); });
    b.addListener([&] { ++after; });
    // The exception must not leave click(): it is caught around the single listener, so the second
    // one still gets its turn.
    b.click();
    EXPECT_EQ(after, 1);
    ASSERT_EQ(h.countLevel(LogLevel::Error), 1);
    // The scene name is empty in the line because this world has loaded no scene.
    EXPECT_EQ(h.log.lines().back().message,
              "error in scene \"\": click of button \"playbtn\": no active object named \"bar\"");
}

TEST(AudioSource, PlaysForTheLengthOfItsClip) {
    WorldHarness h;
    Recorder rec;
    h.world.addObserver(&rec);
    Sound clip = h.world.assets().addSound("click.wav", "click.wav", 0.5);
    GameObject& o = h.world.createObject("clicksnd");
    AudioSource& a = o.add<AudioSource>();
    a.clip = clip;
    EXPECT_FALSE(a.isPlaying());
    // The clip's end is measured from the time of the frame in which it was started, so the clock
    // is brought to 0 before play().
    h.step();  // t = 0
    a.play();
    EXPECT_TRUE(a.isPlaying());
    h.step(29);  // t = 29/60 < 0.5
    EXPECT_TRUE(a.isPlaying());
    // The end counts as over: at 30/60 s, exactly the clip's 0.5 s, the source no longer plays.
    h.step();  // t = 0.5
    EXPECT_FALSE(a.isPlaying());
    a.loop = true;
    a.play();
    // 120 frames are 2 s, four lengths of the clip, so only looping can keep the source playing.
    h.step(120);
    EXPECT_TRUE(a.isPlaying());
    a.stop();
    EXPECT_FALSE(a.isPlaying());
    // A clip that runs out by itself sends no event. The first play ended that way, so the only
    // "stop" comes from the explicit stop().
    EXPECT_EQ(rec.events, (std::vector<std::string>{"play clicksnd", "play clicksnd", "stop clicksnd"}));
    h.world.removeObserver(&rec);
}

TEST(AudioSource, PlayOnStartPlaysWhenTheObjectJoins) {
    WorldHarness h;
    Sound clip = h.world.assets().addSound("bg.wav", "bg.wav", 10.0);
    GameObject& o = h.world.createObject("bg_snd");
    AudioSource& a = o.add<AudioSource>();
    a.clip = clip;
    a.loop = true;
    a.playOnStart = true;
    // Setting the flag starts nothing; playback begins in the first frame, when the object joins
    // the world.
    EXPECT_FALSE(a.isPlaying());
    h.step();
    EXPECT_TRUE(a.isPlaying());
}

TEST(ParticleSystem, PoolIsAllocatedAtTheFirstPlay) {
    WorldHarness h;
    Recorder rec;
    h.world.addObserver(&rec);
    GameObject& o = h.world.createObject("fairydust");
    o.transform().setPosition({2, 3, 0});
    ParticleSystem& ps = o.add<ParticleSystem>();
    ps.maxParticles = 16;
    ps.burst = 5;
    ps.emissionRate = 0;
    ps.duration = 0.5f;
    ps.lifetime = 0.25f;
    EXPECT_TRUE(ps.particles().empty());
    EXPECT_FALSE(ps.isPlaying());
    h.step();
    ps.play();
    EXPECT_EQ(ps.particles().size(), 16u);
    EXPECT_TRUE(ps.isPlaying());
    // Kept to compare after the second play: an equal address shows that the pool was reused and
    // not allocated again.
    const Particle* data = ps.particles().data();
    h.step(2);
    int alive = 0;
    for (const Particle& p : ps.particles()) alive += p.alive ? 1 : 0;
    EXPECT_EQ(alive, 5);
    // Emission lasts 0.5 s and a particle 0.25 s, so everything is over by about 0.75 s. These 60
    // frames add a full second.
    h.step(60);  // emission over, particles dead
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_EQ(ps.particles().data(), data);  // the same pool
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    // As with sounds, running out is silent: two plays and one explicit stop give three events.
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"particles fairydust", "particles fairydust", "particles stop fairydust"}));
    h.world.removeObserver(&rec);
}

TEST(ParticleSystem, ParticlesMoveInWorldSpaceFromTheEmitter) {
    World world;
    GameObject& o = world.createObject("emitter");
    o.transform().setPosition({1, 1, 0});
    ParticleSystem& ps = o.add<ParticleSystem>();
    ps.burst = 1;
    ps.emissionRate = 0;
    ps.speed = 2;
    ps.direction = 0;  // +x
    ps.spread = 0;
    ps.gravity = 1;
    ps.lifetime = 10;
    ps.play();
    // A step of zero length still emits the burst but moves nothing, so the starting position can
    // be compared exactly.
    ps.simulate(0.0f, world);  // emits at the emitter
    ASSERT_TRUE(ps.particles()[0].alive);
    EXPECT_EQ(ps.particles()[0].position, (Vec3{1, 1, 0}));
    o.transform().setPosition({5, 5, 0});  // moving the emitter does not move live particles
    // Half a second at speed 2 takes x from 1 to 2. Gravity brings the vertical velocity to -0.5
    // first, and the position then moves with that new velocity: 1 - 0.5 * 0.5 = 0.75. Moving with
    // the average velocity instead would give 0.875 and fail.
    ps.simulate(0.5f, world);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.position.x, 2.0f, 1e-5);
    EXPECT_NEAR(p.velocity.y, -0.5f, 1e-5);
    EXPECT_NEAR(p.position.y, 1.0f - 0.25f, 1e-5);
}

TEST(ParticleSystem, HugeRatesAndBurstsFillThePoolWithoutOverflowing) {
    // A rate of 2e9 with a burst of 2147483647 once overflowed the count, and
    // a rate of 1e30 the conversion of the wanted count to an integer.
    struct Case {
        const char* what;
        float rate;
        int burst;
        // Live particles expected after three steps: the pool size of 64 where the demand exceeds
        // it. A rate that is not a number emits nothing, which leaves only the burst of 3.
        int alive;
    };
    const Case cases[] = {
        {"rate 2e9 and the largest burst", 2e9f, INT32_MAX, 64},
        {"rate 1e30", 1e30f, 0, 64},
        {"an infinite rate", std::numeric_limits<float>::infinity(), 0, 64},
        {"the largest burst alone", 0.0f, INT32_MAX, 64},
        {"a rate that is not a number", std::numeric_limits<float>::quiet_NaN(), 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        ParticleSystem& ps = world.createObject("storm").add<ParticleSystem>();
        ps.maxParticles = 64;
        ps.emissionRate = c.rate;
        ps.burst = c.burst;
        // Far longer than the three steps simulated, so no particle dies and the live count equals
        // the number emitted.
        ps.lifetime = 100;
        ps.looping = true;
        ps.play();
        for (int i = 0; i < 3; ++i) ps.simulate(1.0f / 60.0f, world);
        int alive = 0;
        for (const Particle& p : ps.particles()) alive += p.alive ? 1 : 0;
        EXPECT_EQ(alive, c.alive);
    }
}

TEST(ParticleSystem, EmitsAtItsRateForItsDuration) {
    World world;
    ParticleSystem& ps = world.createObject("rain").add<ParticleSystem>();
    ps.emissionRate = 10;
    ps.duration = 1;
    ps.lifetime = 100;
    ps.play();
    // Two seconds, twice the duration, so emission that failed to stop would give about 20
    // particles.
    for (int i = 0; i < 120; ++i) ps.simulate(1.0f / 60.0f, world);
    int alive = 0;
    for (const Particle& p : ps.particles()) alive += p.alive ? 1 : 0;
    // Ten a second for one second makes 10, but the summed float steps of 1/60 may fall just short
    // of the last one, so 9 is accepted too.
    EXPECT_GE(alive, 9);
    EXPECT_LE(alive, 10);
    EXPECT_FALSE(ps.isEmitting());
}

TEST(BoxCollider, WorldBoundsFollowPositionAndScale) {
    World world;
    GameObject& parent = world.createObject("parent");
    parent.transform().setLocalScale({2, -2, 1});
    parent.transform().setLocalEulerAngles({0, 0, 45});  // rotation is ignored by the box
    GameObject& o = world.createObject("box", &parent);
    // This sets the world position, so the parent's scale and rotation do not shift the box's
    // origin from (10, 20).
    o.transform().setPosition({10, 20, 0});
    BoxCollider& c = o.add<BoxCollider>();
    c.size = {1, 3};
    c.offset = {0.5f, 1};
    Vec2 min, max;
    c.worldBounds(min, max);
    // The offset keeps the sign of the scale while the size uses its magnitude. The centre is (10
    // + 0.5 * 2, 20 + 1 * -2) = (11, 18) and the half extents are 1 and 3, so the box runs from
    // (10, 15) to (12, 21). A signed size would swap min and max in y.
    const Vec3 s = o.transform().lossyScale();  // (2, -2, 1)
    EXPECT_NEAR(min.x, 10 + 0.5f * s.x - 1.0f, 1e-4);
    EXPECT_NEAR(max.x, 10 + 0.5f * s.x + 1.0f, 1e-4);
    EXPECT_NEAR(min.y, 20 + 1.0f * s.y - 3.0f, 1e-4);
    EXPECT_NEAR(max.y, 20 + 1.0f * s.y + 3.0f, 1e-4);
}

}  // namespace
}  // namespace engine
