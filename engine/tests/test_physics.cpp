// Trigger contacts and particle collisions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::WorldHarness;
using Journal = std::vector<std::string>;

// Each callback writes its journal line first and runs the hook second, so the contact is on
// record even when the hook disables or destroys one of the two objects.
class Sensor : public Behaviour {
public:
    explicit Sensor(Journal& j) : j_(&j) {}
    void onTriggerEnter(BoxCollider& other) override {
        j_->push_back(object().name() + " enter " + other.object().name());
        if (onEnter) onEnter(*this, other);
    }
    void onParticleCollision(GameObject& other) override {
        j_->push_back(object().name() + " hit " + other.name());
        if (onHit) onHit(*this, other);
    }
    // Both hooks start empty and are tested before use, because calling an empty std::function
    // throws. The Sensor is passed in so that a hook can reach its object and world without
    // capturing them.
    std::function<void(Sensor&, BoxCollider&)> onEnter;
    std::function<void(Sensor&, GameObject&)> onHit;

private:
    // Borrowed, not owned. All sensors of one world write to the same journal, which is what lets
    // a test check the order of callbacks across objects.
    Journal* j_;
};

class PhysicsTest : public ::testing::Test {
protected:
    // The collider keeps its default size. With sensor false the object still takes part in
    // contacts but logs nothing, so a pair then yields one line instead of two.
    GameObject& box(const std::string& name, float x, float y, bool trigger = true, bool sensor = true) {
        GameObject& o = h.world.createObject(name);
        o.transform().setPosition({x, y, 0});
        o.add<BoxCollider>().isTrigger = trigger;
        if (sensor) o.addBehaviour<Sensor>(j);
        return o;
    }
    WorldHarness h;
    Journal j;
};

TEST_F(PhysicsTest, EnterIsReportedOncePerNewOverlapToBoth) {
    GameObject& bottle = box("bottle", 0, 0);
    box("mark", 0.5f, 0.5f);
    box("far", 5, 5);
    // Five steps with the overlap held throughout: a report for each frame would give ten lines,
    // not two. The pair's two lines follow creation order, bottle before mark.
    h.step(5);
    EXPECT_EQ(j, (Journal{"bottle enter mark", "mark enter bottle"}));
    j.clear();
    // Apart, then together again: a new enter.
    bottle.transform().setPosition({3, 0, 0});
    // Parting logs nothing, but it must be stepped through: the world has to see the boxes apart
    // before the next overlap counts as new.
    h.step(2);
    EXPECT_TRUE(j.empty());
    bottle.transform().setPosition({0.2f, 0, 0});
    h.step(2);
    EXPECT_EQ(j, (Journal{"bottle enter mark", "mark enter bottle"}));
}

TEST_F(PhysicsTest, AColliderDisabledAndReEnabledWhileOverlappingEntersAgain) {
    box("hand", 0, 0);
    // The bubble has no sensor, so each enter adds exactly one line, from the hand.
    GameObject& bubble = box("bubble", 0.1f, 0, true, false);
    h.step();
    EXPECT_EQ(j, (Journal{"hand enter bubble"}));
    bubble.get<BoxCollider>().enabled = false;
    // Nothing moves in this test. The steps taken while the collider is off end the contact, and
    // switching it on again makes the same overlap a new one.
    h.step(3);
    bubble.get<BoxCollider>().enabled = true;
    h.step(3);
    EXPECT_EQ(j, (Journal{"hand enter bubble", "hand enter bubble"}));
    // Deactivating the object acts the same.
    bubble.setActive(false);
    h.step();
    bubble.setActive(true);
    h.step();
    EXPECT_EQ(j.size(), 3u);
}

// All three boxes overlap, but a and b are both solid and get no line for each other. One trigger
// in a pair is enough: c makes contact with both, and each pair logs its two sides together.
TEST_F(PhysicsTest, TwoSolidsMakeNoTriggerContact) {
    box("a", 0, 0, false);
    box("b", 0.1f, 0, false);
    box("c", 0.2f, 0, true);
    h.step();
    EXPECT_EQ(j, (Journal{"a enter c", "c enter a", "b enter c", "c enter b"}));
}

TEST_F(PhysicsTest, DisablingAColliderInsideAContactCallbackIsSafe) {
    GameObject& hand = box("hand", 0, 0);
    for (int i = 1; i <= 3; ++i) box("buble" + std::to_string(i), 0.1f * static_cast<float>(i), 0, true, false);
    // The hook switches off every bubble it touches and also destroys the second. The hand must
    // still get its contact with the third, so removing the other party midway must not cut short
    // or shift the remaining deliveries.
    hand.findBehaviour<Sensor>()->onEnter = [](Sensor& self, BoxCollider& other) {
        other.enabled = false;
        if (other.object().name() == "buble2") self.world().destroy(other.object());
    };
    h.step(3);
    EXPECT_EQ(j, (Journal{"hand enter buble1", "hand enter buble2", "hand enter buble3"}));
    EXPECT_EQ(h.world.find("buble2"), nullptr);
}

TEST_F(PhysicsTest, ObjectsCreatedThisFrameJoinContactsNextFrame) {
    box("hand", 0, 0);
    h.step();
    box("bubble", 0, 0, true, false);  // created between frames: joins next frame
    // Contacts are found inside a step, so an overlap made between steps has reported nothing yet.
    EXPECT_TRUE(j.empty());
    h.step();
    EXPECT_EQ(j, (Journal{"hand enter bubble"}));
}

TEST_F(PhysicsTest, ParticleCollisionIsReportedWithTheHitObject) {
    GameObject& shower = h.world.createObject("shower");
    shower.addBehaviour<Sensor>(j);
    ParticleSystem& ps = shower.add<ParticleSystem>();
    ps.direction = 0;  // towards +x
    ps.spread = 0;
    ps.speed = 6;
    // With no steady emission the burst is the only source, so the number of hits can be counted:
    // three particles, three lines.
    ps.emissionRate = 0;
    ps.burst = 3;
    ps.lifetime = 5;
    ps.collides = true;
    box("trigger", 0.5f, 0, true, false);  // triggers do not stop particles
    box("buble1", 1.0f, 0, false, false);  // solid: hit
    box("buble2", 2.0f, 0, false, false);  // behind buble1: the particles die first
    GameObject& other = box("other", 0, 3, false, false);
    (void)other;
    // Objects created between frames join at the next step, so the boxes are in place before the
    // particles start.
    h.step();
    ps.play();
    h.step(30);
    EXPECT_EQ(j, (Journal{"shower hit buble1", "shower hit buble1", "shower hit buble1"}));
    // A hit ends the particle. That is also why buble2, straight behind buble1, gets no line.
    for (const Particle& p : ps.particles()) EXPECT_FALSE(p.alive);
    // A system that does not collide reports nothing.
    j.clear();
    // The same system is played again along the same path, so the flag is the only thing that
    // differs from the run above.
    ps.collides = false;
    ps.play();
    h.step(30);
    EXPECT_TRUE(j.empty());
}

TEST_F(PhysicsTest, ParticlesPassDisabledColliders) {
    GameObject& shower = h.world.createObject("shower");
    shower.addBehaviour<Sensor>(j);
    ParticleSystem& ps = shower.add<ParticleSystem>();
    ps.direction = 0;
    ps.spread = 0;
    ps.speed = 6;
    ps.emissionRate = 0;
    ps.burst = 1;
    ps.lifetime = 5;
    ps.collides = true;
    GameObject& first = box("buble1", 1.0f, 0, false, false);
    // The first box stands in the path but is off, so the particle flies on and the hit is
    // reported for the second box.
    first.get<BoxCollider>().enabled = false;
    box("buble2", 2.0f, 0, false, false);
    h.step();
    ps.play();
    h.step(30);
    EXPECT_EQ(j, (Journal{"shower hit buble2"}));
}

// Among many solids a particle is stopped by the first one in authored order
// whose box holds it, edges included: overlapping boxes, a corner shared by
// two, the far corner of them all, a point between them and one outside.
TEST_F(PhysicsTest, AParticleHitsTheFirstAuthoredSolidThatHoldsIt) {
    // The size is the full width about the centre: a box at 5 with size 1 covers 4.5 to 5.5.
    auto solid = [&](const std::string& name, float x, float y, float size) {
        box(name, x, y, false, false).get<BoxCollider>().size = {size, size};
    };
    solid("early", 5, 5, 1);  // [4.5, 5.5]
    // Nine unit boxes centred on 0, 2 and 4 along both axes. The gaps run from 0.5 to 1.5 and from
    // 2.5 to 3.5, so the point (1, 1) lies in none of them.
    for (int gx = 0; gx < 3; ++gx)
        for (int gy = 0; gy < 3; ++gy) solid("s" + std::to_string(gx) + std::to_string(gy), 2.0f * gx, 2.0f * gy, 1);
    // Created last although it encloses the whole grid, so it wins only where no earlier box holds
    // the point.
    solid("big", 2, 2, 6);  // [-1, 5]
    struct Case {
        const char* name;
        Vec3 at;
    };
    // The point (4.5, 4.5) is held by early, s22 and big, and early was created first. The point
    // (2.5, 0.2) is on the right edge of s10, which covers 1.5 to 2.5, and inside big. The point
    // (6, 6) is past the 5.5 edge of early.
    const Case cases[] = {
        {"inside s00 and big", {0, 0, 0}},
        {"between the small ones", {1, 1, 0}},
        {"corner of s22 and early", {4.5f, 4.5f, 0}},
        {"far corner of early", {5.5f, 5.5f, 0}},
        {"outside all", {6, 6, 0}},
        {"corner of big", {-1, -1, 0}},
        {"edge of s10", {2.5f, 0.2f, 0}},
    };
    // The pointers are kept while further objects and components are created, so this relies on
    // components staying at their addresses.
    std::vector<ParticleSystem*> systems;
    for (const Case& c : cases) {
        GameObject& o = h.world.createObject(c.name);
        o.transform().setPosition(c.at);
        o.addBehaviour<Sensor>(j);
        ParticleSystem& ps = o.add<ParticleSystem>();
        ps.speed = 0;  // the particle stays where it is born
        ps.emissionRate = 0;
        ps.burst = 1;
        ps.lifetime = 5;
        ps.collides = true;
        systems.push_back(&ps);
    }
    h.step();
    for (ParticleSystem* ps : systems) ps->play();
    h.step(3);
    // Seven emitters give six lines, in the order the emitters were created; the one outside all
    // boxes is absent.
    EXPECT_EQ(
        j, (Journal{"inside s00 and big hit s00", "between the small ones hit big", "corner of s22 and early hit early",
                    "far corner of early hit early", "corner of big hit big", "edge of s10 hit s10"}));
}

TEST_F(PhysicsTest, SameSeedSameParticles) {
    // Each run builds its own world, so the seed is the only input that can differ. The floats are
    // compared exactly, in the order the system stores its particles.
    auto run = [](std::uint64_t seed) {
        WorldOptions options;
        options.seed = seed;
        WorldHarness w(options);
        ParticleSystem& ps = w.world.createObject("p").add<ParticleSystem>();
        ps.emissionRate = 50;
        ps.looping = true;
        ps.play();
        w.step(20);
        std::vector<float> xs;
        for (const Particle& p : ps.particles())
            if (p.alive) xs.push_back(p.position.x);
        return xs;
    };
    EXPECT_EQ(run(7), run(7));
    // This also guards the line above, which two empty lists would satisfy.
    EXPECT_NE(run(7), run(8));
}

// Every contact of a step is found before the first is delivered; each is
// checked again at the moment of delivery. A comb over three dots and two
// hands over one bubble: what the actor's first contact takes out of play
// gets no later contact of the same step.
TEST(ContactDelivery, WhatAnEarlierCallbackTookOutOfPlayGetsNoLaterContactOfTheStep) {
    struct Case {
        const char* name;
        const char* actor;  // acts in its first contact
        std::function<void(Sensor&, BoxCollider&)> act;
        Journal expected;
    };
    // In combOnce the comb is gone after dot1, so dot2 and dot3 are dropped while the hands are
    // untouched. In bubbleOnce hand1 removes the bubble, so only the contact of hand2 is dropped.
    const Journal combOnce{"comb enter dot1", "hand1 enter bubble", "hand2 enter bubble"};
    const Journal bubbleOnce{"comb enter dot1", "comb enter dot2", "comb enter dot3", "hand1 enter bubble"};
    const Case cases[] = {
        {"nothing",
         "comb",
         [](Sensor&, BoxCollider&) {},
         {"comb enter dot1", "comb enter dot2", "comb enter dot3", "hand1 enter bubble", "hand2 enter bubble"}},
        {"its own collider disabled", "comb",
         [](Sensor& s, BoxCollider&) { s.object().get<BoxCollider>().enabled = false; }, combOnce},
        {"its object deactivated", "comb", [](Sensor& s, BoxCollider&) { s.object().setActive(false); }, combOnce},
        {"its object destroyed", "comb", [](Sensor& s, BoxCollider&) { s.world().destroy(s.object()); }, combOnce},
        {"its behaviour disabled", "comb", [](Sensor& s, BoxCollider&) { s.setEnabled(false); }, combOnce},
        {"the other's collider disabled", "hand1", [](Sensor&, BoxCollider& other) { other.enabled = false; },
         bubbleOnce},
        {"the other deactivated", "hand1", [](Sensor&, BoxCollider& other) { other.object().setActive(false); },
         bubbleOnce},
        {"the other destroyed", "hand1", [](Sensor& s, BoxCollider& other) { s.world().destroy(other.object()); },
         bubbleOnce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldHarness h;
        Journal j;
        // The colliders keep the default isTrigger, which has to be true here, since two solids
        // make no contact.
        auto box = [&](const std::string& name, float x, bool sensor) {
            GameObject& o = h.world.createObject(name);
            o.transform().setPosition({x, 0, 0});
            o.add<BoxCollider>();
            if (sensor) o.addBehaviour<Sensor>(j);
        };
        box("comb", 0, true);
        // The dots overlap the comb and also each other, but they carry no sensor, so only the
        // comb's side is logged.
        for (int i = 1; i <= 3; ++i) box("dot" + std::to_string(i), 0.1f * static_cast<float>(i), false);
        box("hand1", 9.2f, true);  // both hands overlap the bubble, not each other
        box("hand2", 10.8f, true);
        box("bubble", 10, false);
        bool acted = false;
        // The guard limits the action to the actor's first contact. Capturing by reference works
        // because the world is stepped within the same loop pass.
        h.world.get(c.actor).findBehaviour<Sensor>()->onEnter = [&c, &acted](Sensor& s, BoxCollider& other) {
            if (acted) return;
            acted = true;
            c.act(s, other);
        };
        h.step();
        EXPECT_EQ(j, c.expected);
    }
}

// Particles of one step that hit a bubble whose collider the first hit
// disabled are not reported: it counts once.
TEST(ContactDelivery, AParticleHitIsNotReportedOnceTheHitColliderWasDisabled) {
    WorldHarness h;
    Journal j;
    GameObject& shower = h.world.createObject("shower");
    // The hook switches the collider off during the first of three hits. Without the check at
    // delivery the journal would hold three lines, as it does for a burst of three against a box
    // that stays enabled.
    shower.addBehaviour<Sensor>(j).onHit = [](Sensor&, GameObject& other) { other.get<BoxCollider>().enabled = false; };
    ParticleSystem& ps = shower.add<ParticleSystem>();
    ps.direction = 0;
    ps.spread = 0;
    ps.speed = 6;
    ps.emissionRate = 0;
    ps.burst = 3;  // three particles side by side: they hit in the same step
    ps.lifetime = 5;
    ps.collides = true;
    GameObject& bubble = h.world.createObject("buble1");
    bubble.transform().setPosition({1, 0, 0});
    bubble.add<BoxCollider>().isTrigger = false;
    h.step();
    ps.play();
    h.step(30);
    EXPECT_EQ(j, (Journal{"shower hit buble1"}));
}

}  // namespace
}  // namespace engine
