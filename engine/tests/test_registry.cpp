/*
 * Checks the descriptions through which a behaviour's fields, handlers and coroutines are reached
 * by name instead of by C++ member. A ClassBuilder collects the members into one BehaviourClass,
 * kept in a static inside describe(), and the tests look entries up in it and apply them to an
 * instance. A lookup that finds nothing gives null. The registry then maps type names to these
 * descriptions and hands back the very object that was added, so a description has to outlive the
 * registry that refers to it.
 */
#include <gtest/gtest.h>

#include "engine/registry.h"

namespace engine {
namespace {

// Has one member for each case the builder must tell apart: four field types, a handler without
// and one with an int argument, and a coroutine.
class Sample : public ScriptBehaviour<Sample> {
public:
    static const BehaviourClass& describe();
    float speed = 0;
    int count = 0;
    std::string label;
    Vec3 where{};
    // Starts at -1 so that an index of 0 would be told apart from no call at all.
    int lastArg = -1;
    int clicks = 0;
    void click() { ++clicks; }
    void choose(int i) { lastArg = i; }
    // The co_return is what makes this a coroutine; without it the body would be a plain function
    // that returns no Sequence.
    Sequence work() { co_return; }
};

const BehaviourClass& Sample::describe() {
    // Built on the first call and then shared, so every caller sees the same address, which the
    // registry test compares. No kind is passed for a field: it follows from the member's type.
    static const BehaviourClass cls = ClassBuilder<Sample>("Sample")
                                          .field("speed", &Sample::speed)
                                          .field("count", &Sample::count)
                                          .field("label", &Sample::label)
                                          .field("where", &Sample::where)
                                          .handler("click", &Sample::click)
                                          .handler("choose", &Sample::choose)
                                          .sequence("work", &Sample::work)
                                          .build();
    return cls;
}

TEST(Registry, ClassLookupsByName) {
    const BehaviourClass& cls = Sample::describe();
    EXPECT_EQ(cls.typeName, "Sample");
    ASSERT_NE(cls.field("speed"), nullptr);
    EXPECT_EQ(cls.field("speed")->kind, FieldKind::Number);
    EXPECT_EQ(cls.field("count")->kind, FieldKind::Integer);
    EXPECT_EQ(cls.field("label")->kind, FieldKind::Text);
    EXPECT_EQ(cls.field("where")->kind, FieldKind::Vector);
    EXPECT_EQ(cls.field("missing"), nullptr);
    ASSERT_NE(cls.handler("choose"), nullptr);
    EXPECT_TRUE(cls.handler("choose")->takesInt);
    EXPECT_FALSE(cls.handler("click")->takesInt);
    // Handlers and sequences are looked up separately, so a name known as one is not found as the
    // other.
    EXPECT_EQ(cls.handler("work"), nullptr);
    ASSERT_NE(cls.sequence("work"), nullptr);
    EXPECT_EQ(cls.sequence("click"), nullptr);
}

TEST(Registry, SettersAndHandlersReachTheInstance) {
    const BehaviourClass& cls = Sample::describe();
    auto b = cls.create();
    // The cast holds because create() comes from the description built for Sample.
    auto& s = static_cast<Sample&>(*b);
    cls.field("speed")->set(s, FieldValue(2.5f));
    cls.field("count")->set(s, FieldValue(7));
    cls.field("label")->set(s, FieldValue(std::string("hi")));
    cls.field("where")->set(s, FieldValue(Vec3{1, 2, 3}));
    // All handlers are called with an int; one that takes no argument ignores it.
    cls.handler("click")->call(s, 0);
    cls.handler("choose")->call(s, 4);
    EXPECT_EQ(s.speed, 2.5f);
    EXPECT_EQ(s.count, 7);
    EXPECT_EQ(s.label, "hi");
    EXPECT_EQ(s.where, (Vec3{1, 2, 3}));
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.lastArg, 4);
    // This only makes the coroutine and never resumes it.
    Sequence seq = cls.sequence("work")->make(s);
    EXPECT_TRUE(seq.valid());
}

TEST(Registry, AddFindAndTypeNames) {
    BehaviourRegistry registry;
    BehaviourClass other;
    other.typeName = "Another";
    registry.add(Sample::describe());
    registry.add(other);
    registry.add(other);  // the same class again is harmless
    EXPECT_EQ(registry.find("Sample"), &Sample::describe());
    EXPECT_EQ(registry.find("Another"), &other);
    EXPECT_EQ(registry.find("sample"), nullptr);
    // The names come back sorted, not in the order of adding: Sample was added first.
    EXPECT_EQ(registry.typeNames(), (std::vector<std::string_view>{"Another", "Sample"}));
    // Same name but a different object, so it is refused, while adding the identical object twice
    // was accepted.
    BehaviourClass clash;
    clash.typeName = "Sample";
    EXPECT_THROW(registry.add(clash), std::invalid_argument);
}

TEST(Registry, KindNames) {
    EXPECT_EQ(fieldKindName(FieldKind::Object), "object");
    EXPECT_EQ(fieldKindName(FieldKind::Component), "component");
    EXPECT_EQ(fieldKindName(FieldKind::Sprite), "sprite");
    EXPECT_EQ(fieldKindName(FieldKind::SpriteList), "sprite list");
    EXPECT_EQ(fieldKindName(FieldKind::ObjectList), "object list");
    EXPECT_EQ(fieldKindName(FieldKind::Number), "number");
    EXPECT_EQ(fieldKindName(FieldKind::Integer), "integer");
    EXPECT_EQ(fieldKindName(FieldKind::Text), "text");
    EXPECT_EQ(fieldKindName(FieldKind::Vector), "vector");
    EXPECT_EQ(componentKindName(ComponentKind::SpriteRenderer), "SpriteRenderer");
    EXPECT_EQ(componentKindName(ComponentKind::Image), "Image");
    EXPECT_EQ(componentKindName(ComponentKind::Button), "Button");
    EXPECT_EQ(componentKindName(ComponentKind::Text), "Text");
    EXPECT_EQ(componentKindName(ComponentKind::AudioSource), "AudioSource");
    EXPECT_EQ(componentKindName(ComponentKind::ParticleSystem), "ParticleSystem");
    EXPECT_EQ(componentKindName(ComponentKind::BoxCollider), "BoxCollider");
    EXPECT_EQ(componentKindOf<Button>(), ComponentKind::Button);
}

// One coroutine behind a family of named sequences (bound arguments), and a
// sequence made by a lambda.
class Steps : public ScriptBehaviour<Steps> {
public:
    static const BehaviourClass& describe() {
        // The lambda is called on the spot, so the loop can run while the static is being
        // initialised.
        static const BehaviourClass cls = [] {
            ClassBuilder<Steps> builder("Steps");
            // Each k is bound to its own name, so sound1 to sound3 share one coroutine.
            for (int k = 1; k <= 3; ++k) builder.sequence("sound" + std::to_string(k), &Steps::sound, k);
            builder.sequence("leave", &Steps::leave, std::string("SelectionScene"), 2.0);
            // The lambda is no coroutine itself; it passes on the Sequence that leave() returns.
            builder.sequence("levelchng", [](Steps& s) { return s.leave("HairSelectionScene", 0.5); });
            return builder.build();
        }();
        return cls;
    }
    std::vector<std::string> log;
    Sequence sound(int step) {
        log.push_back("sound " + std::to_string(step));
        co_return;
    }
    // The scene is taken by value so that the coroutine frame owns it. A reference to a temporary
    // would dangle by the time the body is resumed.
    Sequence leave(std::string scene, double after) {
        log.push_back("leave for " + scene + " after " + std::to_string(after));
        co_return;
    }
};

TEST(Registry, SequencesWithBoundArgumentsAndLambdas) {
    const BehaviourClass& cls = Steps::describe();
    std::vector<std::string> names;
    // Sequences keep the order in which they were registered.
    for (const SequenceInfo& s : cls.sequences) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"sound1", "sound2", "sound3", "leave", "levelchng"}));
    Steps steps;
    // Run out of order, to show that each name carries its own argument.
    for (const char* name : {"sound3", "sound1", "leave", "levelchng"}) {
        Sequence seq = cls.sequence(name)->make(steps);
        // After release() the handle belongs to the test, which must destroy it itself.
        Sequence::Handle h = seq.release();
        h.resume();  // the first segment
        EXPECT_TRUE(h.done());
        h.destroy();
    }
    // std::to_string writes a double with six decimals, so 2.0 becomes 2.000000.
    EXPECT_EQ(steps.log, (std::vector<std::string>{"sound 3", "sound 1", "leave for SelectionScene after 2.000000",
                                                   "leave for HairSelectionScene after 0.500000"}));
}

}  // namespace
}  // namespace engine
