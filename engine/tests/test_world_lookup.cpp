// Named lookup through the name index, and find-by-type.
#include <gtest/gtest.h>

#include <string>

#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::WorldHarness;

class AdFacade : public Behaviour {};
class Other : public Behaviour {};

TEST(WorldLookup, FindsTheFirstActiveObjectOfDuplicateNames) {
    World world;
    GameObject& a = world.createObject("text");
    GameObject& b = world.createObject("text");
    GameObject& c = world.createObject("text");
    EXPECT_EQ(world.find("text"), &a);
    a.setActive(false);
    EXPECT_EQ(world.find("text"), &b);
    b.setActive(false);
    EXPECT_EQ(world.find("text"), &c);
    a.setActive(true);  // back in authored order, ahead of c
    EXPECT_EQ(world.find("text"), &a);
    EXPECT_EQ(world.find("missing"), nullptr);
}

TEST(WorldLookup, SkipsObjectsUnderAnInactiveParent) {
    World world;
    GameObject& overlay = world.createObject("overlay");
    GameObject& bar = world.createObject("bar", &overlay);
    GameObject& later = world.createObject("bar");
    EXPECT_EQ(world.find("bar"), &bar);
    overlay.setActive(false);
    EXPECT_EQ(world.find("bar"), &later);
    later.setActive(false);
    EXPECT_EQ(world.find("bar"), nullptr);
    EXPECT_EQ(world.find("overlay"), nullptr);
    overlay.setActive(true);
    EXPECT_EQ(world.find("bar"), &bar);
    // An object created under an inactive parent is not found until it is active.
    overlay.setActive(false);
    world.createObject("hidden", &overlay);
    EXPECT_EQ(world.find("hidden"), nullptr);
    overlay.setActive(true);
    EXPECT_NE(world.find("hidden"), nullptr);
}

TEST(WorldLookup, RenameKeepsTheIndexCurrent) {
    World world;
    GameObject& a = world.createObject("comb1");
    GameObject& b = world.createObject("comb1");
    a.setName("comb2");
    EXPECT_EQ(world.find("comb1"), &b);
    EXPECT_EQ(world.find("comb2"), &a);
    b.setName("comb2");
    EXPECT_EQ(world.find("comb1"), nullptr);
    EXPECT_EQ(world.find("comb2"), &a);  // a is earlier in authored order
    // Renaming an inactive object: found under the new name once active.
    a.setActive(false);
    a.setName("comb3");
    EXPECT_EQ(world.find("comb3"), nullptr);
    EXPECT_EQ(world.find("comb2"), &b);
    a.setActive(true);
    EXPECT_EQ(world.find("comb3"), &a);
}

TEST(WorldLookup, DestroyedObjectsAreNotFound) {
    WorldHarness h;
    GameObject& a = h.world.createObject("drp1");
    GameObject& child = h.world.createObject("drp2", &a);
    GameObject& b = h.world.createObject("drp1");
    h.world.destroy(a);
    // At once: the object is going, the next one of the name is found.
    EXPECT_EQ(h.world.find("drp1"), &b);
    EXPECT_EQ(h.world.find("drp2"), nullptr);
    EXPECT_TRUE(child.destroyRequested());
    h.step();
    EXPECT_EQ(h.world.find("drp1"), &b);
    EXPECT_EQ(h.world.objectCount(), 1u);
}

TEST(WorldLookup, GetThrowsNamingTheObject) {
    World world;
    try {
        world.get("bar");
        FAIL() << "no exception";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "no active object named \"bar\"");
    }
}

TEST(WorldLookup, FindBehaviourOfType) {
    WorldHarness h;
    EXPECT_EQ(h.world.findBehaviourOfType<AdFacade>(), nullptr);
    GameObject& o = h.world.createObject("ads");
    AdFacade& ads = o.addBehaviour<AdFacade>();
    o.addBehaviour<Other>();
    EXPECT_EQ(h.world.findBehaviourOfType<AdFacade>(), &ads);
    o.removeBehaviour(ads);
    EXPECT_EQ(h.world.findBehaviourOfType<AdFacade>(), nullptr);
    h.step();
    EXPECT_EQ(h.world.findBehaviourOfType<AdFacade>(), nullptr);
    AdFacade& again = h.world.createObject("ads2").addBehaviour<AdFacade>();
    EXPECT_EQ(h.world.findBehaviourOfType<AdFacade>(), &again);
    h.world.destroy(again.object());
    EXPECT_EQ(h.world.findBehaviourOfType<AdFacade>(), nullptr);
}

TEST(WorldLookup, ManyObjectsStayQuick) {
    // Not a benchmark: a sanity check that lookups do not walk every object.
    World world;
    for (int i = 0; i < 10000; ++i) world.createObject("obj" + std::to_string(i));
    EXPECT_EQ(world.find("obj9999")->name(), "obj9999");
    EXPECT_EQ(world.find("obj0")->order(), world.roots().front()->order());
}

}  // namespace
}  // namespace engine
