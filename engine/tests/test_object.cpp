// Objects: children, typed component access, the active flag through the
// hierarchy, tags, keeping across loads.
#include <gtest/gtest.h>

#include <string>

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {
namespace {

// Turns an expected ContentError into its text so that tests can compare the exact wording. If
// nothing is thrown, the fixed text returned makes the comparison fail readably; an exception of
// another type passes through and fails the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ContentError& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

class Tagged : public ScriptBehaviour<Tagged> {
public:
    static const BehaviourClass& describe() {
        // The function's static is built on the first call and shared afterwards, so each caller
        // gets a reference to the same description.
        static const BehaviourClass cls = ClassBuilder<Tagged>("Tagged").build();
        return cls;
    }
};

TEST(Object, ChildByIndexInAuthoredOrder) {
    World world;
    GameObject& grid = world.createObject("grid");
    GameObject& a = world.createObject("a", &grid);
    GameObject& b = world.createObject("b", &grid);
    EXPECT_EQ(grid.childCount(), 2u);
    EXPECT_EQ(&grid.child(0), &a);
    EXPECT_EQ(&grid.child(1), &b);
    EXPECT_EQ(a.parent(), &grid);
    // The valid indices are 0 and 1. Index 3 must throw, and the message must give the object, the
    // index and the count.
    EXPECT_EQ(messageOf([&] { grid.child(3); }), "object \"grid\" has no child at index 3 (it has 2 children)");
}

TEST(Object, TypedComponentAccessNamesObjectAndComponent) {
    World world;
    GameObject& bar = world.createObject("bar");
    // The two ways to ask differ on a missing component: find gives a null pointer, get throws an
    // error naming the object and the component.
    EXPECT_EQ(bar.find<Image>(), nullptr);
    EXPECT_EQ(messageOf([&] { bar.get<Image>(); }), "object \"bar\" has no Image");
    EXPECT_EQ(messageOf([&] { bar.get<AudioSource>(); }), "object \"bar\" has no AudioSource");
    EXPECT_EQ(messageOf([&] { bar.getBehaviour<Tagged>(); }), "object \"bar\" has no Tagged");
    Image& image = bar.add<Image>();
    EXPECT_EQ(&bar.add<Image>(), &image);  // add returns the existing one
    EXPECT_EQ(&bar.get<Image>(), &image);
    EXPECT_EQ(&image.object(), &bar);
    bar.addBehaviour<Tagged>();
    EXPECT_NE(bar.findBehaviour<Tagged>(), nullptr);
}

TEST(Object, ActiveInHierarchyFollowsTheParents) {
    World world;
    GameObject& root = world.createObject("root");
    GameObject& mid = world.createObject("mid", &root);
    GameObject& leaf = world.createObject("leaf", &mid);
    EXPECT_TRUE(leaf.activeInHierarchy());
    // Only the root's own flag changes, yet the objects below it become inactive in the hierarchy;
    // the leaf's activeSelf() stays true.
    root.setActive(false);
    EXPECT_FALSE(root.activeInHierarchy());
    EXPECT_FALSE(mid.activeInHierarchy());
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_TRUE(leaf.activeSelf());
    mid.setActive(false);
    // With the root active again, mid's own flag still holds the leaf back: an object is active in
    // the hierarchy only if it and its ancestors all are.
    root.setActive(true);
    EXPECT_TRUE(root.activeInHierarchy());
    EXPECT_FALSE(mid.activeInHierarchy());
    EXPECT_FALSE(leaf.activeInHierarchy());
    mid.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    // Created under an inactive parent: inactive in the hierarchy.
    mid.setActive(false);
    GameObject& late = world.createObject("late", &mid);
    EXPECT_TRUE(late.activeSelf());
    EXPECT_FALSE(late.activeInHierarchy());
    // Re-parenting refreshes it.
    late.setParent(&root);
    EXPECT_TRUE(late.activeInHierarchy());
    late.setParent(&mid);
    EXPECT_FALSE(late.activeInHierarchy());
}

TEST(Object, ReparentingUnderItsOwnDescendantIsRefused) {
    World world;
    GameObject& root = world.createObject("root");
    GameObject& leaf = world.createObject("leaf", &root);
    // Accepting this would make a loop in which each object is the other's ancestor. The refusal
    // must also leave both parent links as they were, which the next two checks confirm.
    EXPECT_THROW(root.setParent(&leaf), ContentError);
    EXPECT_EQ(leaf.parent(), &root);
    EXPECT_EQ(root.parent(), nullptr);
}

TEST(Object, TagsAndNames) {
    World world;
    GameObject& o = world.createObject("mark");
    // A new object already has a tag, "Untagged", rather than an empty one.
    EXPECT_EQ(o.tag(), "Untagged");
    o.setTag("water_mask");
    EXPECT_TRUE(o.compareTag("water_mask"));
    EXPECT_FALSE(o.compareTag("shampo_mask"));
    o.setName("mark2");
    EXPECT_EQ(o.name(), "mark2");
}

TEST(Object, KeepAcrossLoadsAppliesToTheRoot) {
    World world;
    GameObject& root = world.createObject("root");
    GameObject& leaf = world.createObject("leaf", &root);
    EXPECT_FALSE(leaf.keptAcrossLoads());
    // Asked on the leaf, the request lands on its root; the leaf then reports itself kept because
    // its root is.
    leaf.keepAcrossLoads();
    EXPECT_TRUE(root.keptAcrossLoads());
    EXPECT_TRUE(leaf.keptAcrossLoads());
}

TEST(Object, MovedUnderAnObjectThatIsGoingItGoesWithIt) {
    World world;
    GameObject& doomed = world.createObject("doomed");
    GameObject& kid = world.createObject("kid", &doomed);
    GameObject& stray = world.createObject("stray");
    // destroy only marks the object here; it is freed during runFrame. That is why it can still be
    // used as a parent on the next step.
    world.destroy(doomed);
    stray.setParent(&doomed);
    EXPECT_TRUE(stray.destroyRequested());
    kid.setParent(nullptr);  // moved out: still going (it was asked with its parent)
    world.runFrame(0.0);
    // All three are gone: doomed as asked, stray through its new parent, and kid although it was a
    // root by then, as moving out does not withdraw the request.
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST(Object, RefsTurnInvalidWhenTheObjectIsFreed) {
    World world;
    GameObject& o = world.createObject("o");
    AudioSource& a = o.add<AudioSource>();
    Ref<GameObject> ref = o.ref();
    // A reference to a component is made through the object that owns it, and turns invalid
    // together with that object.
    Ref<AudioSource> aref = o.refTo(a);
    EXPECT_TRUE(ref.valid());
    world.destroy(o);
    EXPECT_TRUE(o.destroyRequested());
    EXPECT_TRUE(ref.valid());  // freed at the end of the frame
    world.runFrame(0.0);
    // From here on o and a refer to freed objects, so the checks go through the Refs only.
    EXPECT_FALSE(ref.valid());
    EXPECT_FALSE(aref.valid());
    EXPECT_EQ(messageOf([&] { ref.checked(); }), "a scene field refers to a destroyed object");
}

// A walk over children() sees the children as they were when it began: a
// child moved away, children created and the list growing under the walk
// change nothing in it; the next walk sees them.
TEST(Object, AWalkOverTheChildrenSeesThemAsTheyWereWhenItBegan) {
    World world;
    GameObject& parent = world.createObject("parent");
    GameObject& elsewhere = world.createObject("elsewhere");
    for (int i = 0; i < 3; ++i) world.createObject("kid" + std::to_string(i), &parent);
    std::vector<std::string> seen;
    for (GameObject* child : parent.children()) {
        seen.push_back(child->name());
        if (child->name() == "kid0") {
            child->setParent(&elsewhere);
            // Forty additions make the child list far longer than the three entries the walk began
            // with, so a walk reading the live list would meet the new children or lose its place.
            for (int k = 0; k < 40; ++k) world.createObject("late", &parent);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"kid0", "kid1", "kid2"}));
    const ChildList now = parent.children();
    // Three children less kid0, plus 40 late ones, makes 42. The order is kept: kid1, kid2, then
    // the first late one at index 2.
    ASSERT_EQ(now.size(), 42u);
    EXPECT_EQ(now[0]->name(), "kid1");
    EXPECT_EQ(now[2]->name(), "late");
    EXPECT_EQ(elsewhere.children().size(), 1u);
    // A child destroyed during a walk stays in it, marked as going.
    int going = 0;
    for (GameObject* child : parent.children()) {
        // The first step, at kid1, destroys kid2, which is next in the walk. kid2 is still visited
        // and reports its request, so going ends at 1; freeing it at once would leave the walk a
        // dangling pointer.
        if (child == now[0]) world.destroy(*now[1]);
        going += child->destroyRequested() ? 1 : 0;
    }
    EXPECT_EQ(going, 1);
}

}  // namespace
}  // namespace engine
