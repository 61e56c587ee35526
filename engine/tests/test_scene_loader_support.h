#pragma once

// Test behaviours for the scene-loader tests: one class with a field of every
// kind and handlers of both shapes, and a few small ones, registered in a
// registry local to each test.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/registry.h"

namespace engine::loader_test {

inline std::filesystem::path fixtures() { return std::filesystem::path(SALON_TEST_FIXTURES); }

// What the behaviours saw, in order; cleared by each test.
struct Journal {
    std::vector<std::string> awake;  // "Type:label" in awake order
    bool allFieldsBoundAtFirstAwake = false;
    std::size_t recordersAtFirstAwake = 0;  // how many Recorders existed then
    std::vector<std::string> calls;         // "Type.handler(arg)"
    static Journal& get() {
        static Journal j;
        return j;
    }
};

// Every field kind, and handlers with and without an argument.
class Everything : public ScriptBehaviour<Everything> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Everything>("Everything")
                                              .field("target", &Everything::target)
                                              .field("nothing", &Everything::nothing)
                                              .field("voice", &Everything::voice)
                                              .field("bar", &Everything::bar)
                                              .field("hitbox", &Everything::hitbox)
                                              .field("pic", &Everything::pic)
                                              .field("noPic", &Everything::noPic)
                                              .field("pics", &Everything::pics)
                                              .field("list", &Everything::list)
                                              .field("speed", &Everything::speed)
                                              .field("count", &Everything::count)
                                              .field("title", &Everything::title)
                                              .field("where", &Everything::where)
                                              .handler("play", &Everything::play)
                                              .handler("pick", &Everything::pick)
                                              .handler("boom", &Everything::boom)
                                              .build();
        return cls;
    }
    Ref<GameObject> target;
    Ref<GameObject> nothing;
    Ref<AudioSource> voice;
    Ref<Image> bar;
    Ref<BoxCollider> hitbox;
    Sprite pic = nullptr;
    Sprite noPic = nullptr;
    std::vector<Sprite> pics;
    std::vector<Ref<GameObject>> list;
    float speed = 0.0f;
    int count = 0;
    std::string title;
    Vec3 where{};

    void awake() override { Journal::get().awake.push_back("Everything:" + title); }
    void play() { Journal::get().calls.push_back("Everything.play on " + object().name()); }
    void pick(int i) {
        Journal::get().calls.push_back("Everything.pick(" + std::to_string(i) + ") on " + object().name());
    }
    void boom() { throw std::runtime_error("boom"); }
};

// Has a "play" handler too (the first behaviour that has it wins).
class Other : public ScriptBehaviour<Other> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls =
            ClassBuilder<Other>("Other").field("peer", &Other::peer).handler("play", &Other::play).build();
        return cls;
    }
    Ref<GameObject> peer;
    void awake() override { Journal::get().awake.push_back("Other"); }
    void play() { Journal::get().calls.push_back("Other.play on " + object().name()); }
};

// Checks at its awake that every Recorder of the scene already has its label.
class Recorder : public ScriptBehaviour<Recorder> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Recorder>("Recorder").field("label", &Recorder::label).build();
        return cls;
    }
    static std::vector<Recorder*>& all() {
        static std::vector<Recorder*> v;
        return v;
    }
    Recorder() { all().push_back(this); }
    ~Recorder() override { std::erase(all(), this); }
    std::string label;
    void awake() override {
        Journal& j = Journal::get();
        if (j.awake.empty()) {
            j.allFieldsBoundAtFirstAwake = true;
            j.recordersAtFirstAwake = all().size();
            for (Recorder* r : all())
                if (r->label.empty()) j.allFieldsBoundAtFirstAwake = false;
        }
        j.awake.push_back("Recorder:" + label);
    }
};

// Cannot be created from a file (no default constructor).
class NoDefault : public ScriptBehaviour<NoDefault> {
public:
    explicit NoDefault(int) {}
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<NoDefault>("NoDefault").build();
        return cls;
    }
};

inline void registerTestBehaviours(BehaviourRegistry& registry) {
    registry.add(Everything::describe());
    registry.add(Other::describe());
    registry.add(Recorder::describe());
    registry.add(NoDefault::describe());
}

}  // namespace engine::loader_test
