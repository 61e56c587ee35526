/*
 * Two script behaviours that report what the engine does to them as log lines, so a test can
 * follow a run from its output. Each one builds its class description in a function-local static,
 * and registerFixtureBehaviours adds both to the registry. After that the engine drives them
 * through the overridden start, update and pointer methods, and Probe's handlers and fields are
 * reached by the names bound in its description. Probe carries a count across calls through the
 * world's store, while Follow keeps only the offset between object and pointer.
 */
#include "fixture_behaviours.h"

#include <array>
#include <string>

#include "engine/behaviour.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace fixture {

namespace {

using engine::BehaviourClass;
using engine::ClassBuilder;

class Probe : public engine::ScriptBehaviour<Probe> {
public:
    // Built on the first call and shared afterwards. The strings are the names the class is known
    // by outside C++, so renaming a member does not change them, but changing a string does.
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Probe>("Probe")
                                              .field("label", &Probe::label)
                                              .field("nextScene", &Probe::nextScene)
                                              .field("url", &Probe::url)
                                              .field("readyAt", &Probe::readyAt)
                                              .field("readyMessage", &Probe::readyMessage)
                                              .field("sound", &Probe::sound)
                                              .field("effect", &Probe::effect)
                                              .handler("hello", &Probe::hello)
                                              .handler("pick", &Probe::pick)
                                              .handler("warn", &Probe::warn)
                                              .handler("go", &Probe::go)
                                              .handler("leave", &Probe::leave)
                                              .handler("web", &Probe::web)
                                              .handler("bump", &Probe::bump)
                                              .handler("effects", &Probe::effects)
                                              .handler("quiet", &Probe::quiet)
                                              .handler("ads", &Probe::ads)
                                              .build();
        return cls;
    }

    std::string label;
    std::string nextScene;
    std::string url;
    int readyAt = 0;
    std::string readyMessage;
    engine::Ref<engine::AudioSource> sound;
    engine::Ref<engine::ParticleSystem> effect;

    void start() override {
        log().info("start " + label);
        // bump writes the same key, so this line shows what the store holds when the behaviour
        // starts.
        log().info("stored " + std::to_string(world().store().get("count")));
    }
    void update() override {
        ++updates_;
        // The counter is raised first, so the first update is number 1: readyAt 3 logs once, in
        // the third update. The default 0 turns the message off.
        if (readyAt > 0 && updates_ == readyAt) log().info(readyMessage);
        bool back = world().input().backKeyHeld();
        // Only a change is logged, so a key held for five updates gives one "back down". back_
        // starts false, so a key already held at the first update counts as a press.
        if (back != back_) log().info(back ? "back down" : "back up");
        back_ = back;
    }

    void hello() { log().info("hello " + label); }
    void pick(int n) { log().info("pick " + std::to_string(n)); }
    void warn() {
        log().warning("careful");
        log().error("broken");
    }
    void go() { world().loadScene(nextScene); }
    void leave() { world().quit(); }
    void web() { world().openUrl(url); }
    void bump() { world().store().set("count", world().store().get("count") + 1); }
    void effects() {
        sound->play();
        effect->play();
    }
    void quiet() {
        sound->stop();
        effect->stop();
    }
    void ads() {
        // The outer braces are the array, the next pair its inner C array, and each innermost pair
        // one name and value.
        std::array<engine::WorldObserver::Field, 2> fields{{{"call", "ShowBanner"}, {"arg", "TopLeft"}}};
        world().emitEvent("ads", fields);
    }

private:
    int updates_ = 0;
    bool back_ = false;
};

class Follow : public engine::ScriptBehaviour<Follow> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Follow>("Follow").build();
        return cls;
    }

    bool wantsPointer() const override { return true; }
    void onPointerDown() override {
        engine::Vec3 p = object().transform().position();
        engine::Vec3 w = pointerWorld();
        // Keeps the grabbed spot under the pointer. With the object at (5, 3) and the press at (4,
        // 1) the offset is (1, 2), so dragging to (6, 1) moves the object to (7, 3) instead of
        // centring it on the pointer.
        offset_ = {p.x - w.x, p.y - w.y, 0.0f};
        log().info("down");
    }
    void onPointerDrag() override {
        engine::Vec3 w = pointerWorld();
        // Read again for its z, which the drag leaves unchanged.
        engine::Vec3 p = object().transform().position();
        object().transform().setPosition({w.x + offset_.x, w.y + offset_.y, p.z});
    }
    void onPointerUp() override { log().info("up"); }

private:
    // Press and drag both convert through here with the same depth, so the offset and the later
    // positions are in the same world units.
    engine::Vec3 pointerWorld() const {
        engine::Vec2 s = world().input().pointerPosition();
        return world().camera().screenToWorldPoint({s.x, s.y, 10.0f});
    }
    engine::Vec3 offset_{};
};

}  // namespace

void registerFixtureBehaviours(engine::BehaviourRegistry& registry) {
    registry.add(Probe::describe());
    registry.add(Follow::describe());
}

}  // namespace fixture
