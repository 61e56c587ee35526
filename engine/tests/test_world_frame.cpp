// The frame: its order, starts, objects joining next frame, and destroying
// or removing from inside one's own callbacks and sequences.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::WorldHarness;
using Journal = std::vector<std::string>;

// Records its callbacks in a journal; hooks let a test act inside them.
class Probe : public ScriptBehaviour<Probe> {
public:
    Probe(std::string tag, Journal& journal) : tag_(std::move(tag)), journal_(&journal) {}
    // Must not write to the journal: tests declare it after the harness, so it is gone before the
    // world is torn down. The flag behind freed is a local of the same kind, so a Probe given one
    // has to be destroyed before the test returns.
    ~Probe() override {
        if (freed != nullptr) *freed = true;
    }
    static const BehaviourClass& describe() {
        // These names are what sendMessage, startSequence and a tween's onComplete can reach.
        // forever takes an argument and is not listed; tests pass it to run directly.
        static const BehaviourClass cls = ClassBuilder<Probe>("Probe")
                                              .handler("done", &Probe::done)
                                              .handler("choose", &Probe::choose)
                                              .sequence("tick", &Probe::tick)
                                              .build();
        return cls;
    }

    void awake() override { note("awake"); }
    void start() override {
        note("start");
        // The hook runs after the note, so whatever it records comes later in the journal than the
        // callback's own entry.
        if (onStart) onStart(*this);
    }
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    bool wantsPointer() const override { return pointer; }
    void onPointerDown() override { note("down"); }
    void onTriggerEnter(BoxCollider&) override { note("trigger"); }

    void done() { note("tween"); }
    void choose(int i) { note("choose " + std::to_string(i)); }
    Sequence tick() {
        note("tick");
        co_await seconds(0.1);
        note("tock");
    }
    // A sequence that notes every frame until ended.
    Sequence forever(std::string label) {
        // label is taken by value, so the coroutine keeps its own copy across the waits. A zero
        // wait still suspends until the next frame, which stops the loop from spinning within one.
        for (;;) {
            note(label);
            co_await seconds(0);
        }
    }

    void note(const std::string& what) { journal_->push_back(tag_ + " " + what); }

    std::function<void(Probe&)> onStart;
    std::function<void(Probe&)> onUpdate;
    bool pointer = false;
    bool* freed = nullptr;

private:
    std::string tag_;
    Journal* journal_;
};

TEST(WorldFrame, CallbacksRunInTheDocumentedOrder) {
    WorldHarness h;
    Journal j;
    World& w = h.world;
    w.camera().setScreenSize(720, 1080);

    GameObject& a = w.createObject("a");
    a.add<BoxCollider>().size = {2, 2};
    Probe& p = a.addBehaviour<Probe>("p", j);
    p.pointer = true;
    p.setEnabled(false);  // starts in frame 2, when it is enabled

    GameObject& b = w.createObject("b");
    BoxCollider& bc = b.add<BoxCollider>();
    bc.enabled = false;  // touches a from frame 2 on

    GameObject& q = w.createObject("q");
    Probe& qp = q.addBehaviour<Probe>("q", j);
    qp.onStart = [&](Probe& self) {
        // The lambda captures nothing and gets the journal as a parameter. Captures would live in
        // the temporary lambda, which is gone by the time the sequence resumes; the reference
        // parameter is kept in the coroutine and refers to j, which is still there.
        self.run([](Journal& jj) -> Sequence {
            co_await seconds(0);
            jj.push_back("sequence");
        }(j));
        TweenOptions opts;
        opts.time = 0.0f;
        opts.onComplete = "done";
        // The tween moves q but reports to a, so the completion is noted under the tag p.
        opts.onCompleteTarget = a.ref();
        w.tweens().moveTo(q, TweenTarget::xy(1, 1), opts);
    };
    h.step();
    // Frame 1 only arms things: q's start leaves a suspended sequence and a pending tween.
    // Clearing here leaves frame 2 alone in the journal.
    j.clear();

    p.setEnabled(true);
    bc.enabled = true;
    w.input().setPointer(true, {360, 540});  // the centre of the screen: world (0, 0)
    qp.onStart = nullptr;
    h.step();
    // One entry per phase: pointer, starts, updates in creation order, sequences, tweens,
    // contacts. The pointer phase comes first, so p gets its press before its own start.
    EXPECT_EQ(j, (Journal{"p down", "p start", "p update", "q update", "sequence", "p tween", "p trigger"}));
}

TEST(WorldFrame, ObjectsCreatedDuringAFrameJoinTheNextFrame) {
    WorldHarness h;
    Journal j;
    GameObject& spawner = h.world.createObject("spawner");
    Probe& s = spawner.addBehaviour<Probe>("spawner", j);
    s.onUpdate = [&](Probe& self) {
        GameObject& n = self.world().createObject("newcomer");
        // awake runs inside addBehaviour, so it is noted during the spawner's update, while start
        // and update wait for the next frame.
        n.addBehaviour<Probe>("newcomer", j);
        self.onUpdate = nullptr;
    };
    h.step();
    EXPECT_EQ(j, (Journal{"spawner awake", "spawner start", "spawner update", "newcomer awake"}));
    EXPECT_NE(h.world.find("newcomer"), nullptr);  // found at once
    j.clear();
    h.step();
    // The newcomer starts before the older spawner updates: starts are a pass of their own, ahead
    // of the updates.
    EXPECT_EQ(j, (Journal{"newcomer start", "spawner update", "newcomer update"}));
}

TEST(WorldFrame, StartRunsOnceInTheFirstFrameEnabledAndActive) {
    WorldHarness h;
    Journal j;
    GameObject& o = h.world.createObject("o");
    Probe& p = o.addBehaviour<Probe>("p", j);
    p.setEnabled(false);
    o.setActive(false);
    h.step(2);
    EXPECT_EQ(j, (Journal{"p awake"}));
    EXPECT_FALSE(p.started());
    p.setEnabled(true);
    h.step();
    EXPECT_EQ(j, (Journal{"p awake"}));  // still inactive
    o.setActive(true);
    h.step(2);
    // The first of the two frames gives both start and update, the second just update.
    EXPECT_EQ(j, (Journal{"p awake", "p start", "p update", "p update"}));
    p.setEnabled(false);
    h.step();
    p.setEnabled(true);
    h.step();
    // The disabled frame adds nothing, and enabling again adds one update but no second start.
    EXPECT_EQ(j, (Journal{"p awake", "p start", "p update", "p update", "p update"}));
}

TEST(WorldFrame, DestroyingAnObjectFromItsOwnCallback) {
    WorldHarness h;
    Journal j;
    bool parentFreed = false;
    bool childFreed = false;
    GameObject& o = h.world.createObject("o");
    GameObject& kid = h.world.createObject("kid", &o);
    Probe& p = o.addBehaviour<Probe>("p", j);
    Probe& c = kid.addBehaviour<Probe>("c", j);
    p.freed = &parentFreed;
    c.freed = &childFreed;
    Ref<GameObject> ref = o.ref();
    // Gets the starts over with, so the frame under test would hold nothing but updates and the
    // loop's notes.
    h.step();
    p.run(p.forever("loop"));
    h.world.tweens().moveTo(o, TweenTarget::xy(5, 5));
    EXPECT_EQ(h.world.tweens().activeCountOf(o), 1u);
    j.clear();
    p.onUpdate = [](Probe& self) {
        self.world().destroy(self.object());
        self.world().destroy(self.object());  // twice is harmless
        // note reads the Probe's own members, so the Probe has to outlive the callback that asked
        // for its destruction; the freeing comes later in the same step.
        self.note("after destroy");           // the callback itself goes on
    };
    h.step();
    // The child's update (later in the frame) and the sequence get nothing more.
    EXPECT_EQ(j, (Journal{"p update", "p after destroy"}));
    EXPECT_TRUE(parentFreed);
    EXPECT_TRUE(childFreed);
    EXPECT_FALSE(ref.valid());
    EXPECT_EQ(h.world.sequences().liveCount(), 0u);
    EXPECT_EQ(h.world.tweens().activeCount(), 0u);
    EXPECT_EQ(h.world.objectCount(), 0u);
    // One more frame with nothing left, to show that no phase still holds on to the destroyed
    // objects.
    h.step();
    EXPECT_EQ(h.countLevel(LogLevel::Error), 0);
}

TEST(WorldFrame, DestroyingAnObjectFromItsOwnSequence) {
    WorldHarness h;
    Journal j;
    bool freed = false;
    GameObject& o = h.world.createObject("o");
    Probe& p = o.addBehaviour<Probe>("p", j);
    p.freed = &freed;
    h.step();
    p.run([](Probe& self) -> Sequence {
        co_await seconds(0);
        // The running sequence is not cut off here. It goes on to its next co_await and is never
        // resumed from there, hence "destroyed" but not "never".
        self.world().destroy(self.object());
        self.note("destroyed");
        co_await seconds(0);
        self.note("never");
    }(p));
    h.step(3);
    EXPECT_TRUE(freed);
    // Entries are counted instead of comparing the whole journal, which also holds the updates of
    // the frames before the end.
    EXPECT_EQ(std::count(j.begin(), j.end(), "p destroyed"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "p never"), 0);
    EXPECT_EQ(h.world.sequences().liveCount(), 0u);
}

TEST(WorldFrame, RemovingABehaviourFromItsOwnCallback) {
    WorldHarness h;
    Journal j;
    bool freed = false;
    GameObject& o = h.world.createObject("o");
    Probe& p = o.addBehaviour<Probe>("p", j);
    // A second behaviour of the same type, so that the lookup below has to skip the removed one
    // and return this one.
    o.addBehaviour<Probe>("other", j);
    p.freed = &freed;
    h.step();
    p.run(p.forever("loop"));
    j.clear();
    p.onUpdate = [](Probe& self) {
        self.object().removeBehaviour(self);
        // The removed mark is set at once, though the Probe itself is freed only after its
        // callback has returned.
        EXPECT_TRUE(self.removed());
        self.note("still here");
    };
    h.step();
    EXPECT_TRUE(freed);
    EXPECT_EQ(o.behaviours().size(), 1u);
    EXPECT_EQ(o.findBehaviour<Probe>(), o.behaviours()[0]);
    j.clear();
    h.step();
    // Also shows that the removed Probe's loop ended with it, as no "p loop" turns up.
    EXPECT_EQ(j, (Journal{"other update"}));
}

TEST(WorldFrame, RemovingABehaviourFromItsOwnSequence) {
    WorldHarness h;
    Journal j;
    bool freed = false;
    GameObject& o = h.world.createObject("o");
    Probe& p = o.addBehaviour<Probe>("p", j);
    p.freed = &freed;
    h.step();
    p.run([](Probe& self) -> Sequence {
        co_await seconds(0);
        // Same rule as for destroying: the sequence runs on to its next wait and ends there, but
        // here the object stays, with no behaviours left.
        self.object().removeBehaviour(self);
        self.note("removed");
        co_await seconds(0);
        self.note("never");
    }(p));
    h.step(3);
    EXPECT_TRUE(freed);
    EXPECT_EQ(std::count(j.begin(), j.end(), "p removed"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "p never"), 0);
    EXPECT_TRUE(o.behaviours().empty());
}

TEST(WorldFrame, DeactivatingEndsTheSequencesOfTheSubtreeDisablingDoesNot) {
    WorldHarness h;
    Journal j;
    GameObject& root = h.world.createObject("root");
    GameObject& kid = h.world.createObject("kid", &root);
    Probe& p = root.addBehaviour<Probe>("p", j);
    Probe& c = kid.addBehaviour<Probe>("c", j);
    h.step();
    p.run(p.forever("p-loop"));
    c.run(c.forever("c-loop"));
    EXPECT_EQ(h.world.sequences().liveCount(), 2u);
    p.setEnabled(false);
    h.step();
    EXPECT_EQ(h.world.sequences().liveCount(), 2u);
    root.setActive(false);
    // Checked without a step in between: deactivating ends the sequences at once, the child's
    // included.
    EXPECT_EQ(h.world.sequences().liveCount(), 0u);
    // Starting one on an inactive object is refused with a warning.
    c.run(c.forever("refused"));
    c.startSequence("tick");
    EXPECT_EQ(h.world.sequences().liveCount(), 0u);
    // One warning from run and one from startSequence; neither throws.
    EXPECT_EQ(h.countLevel(LogLevel::Warning), 2);
    EXPECT_TRUE(h.log.contains("sequence \"tick\" of Probe not started: object \"kid\" is inactive"));
}

TEST(WorldFrame, SequencesByNameRunTwiceWhenStartedTwice) {
    WorldHarness h;
    Journal j;
    Probe& p = h.world.createObject("o").addBehaviour<Probe>("p", j);
    h.step();
    j.clear();
    p.startSequence("tick");
    p.startSequence("tick");
    // Starting by name neither replaces nor joins a running sequence: each call gives an
    // independent one.
    EXPECT_EQ(h.world.sequences().liveCountOf(p), 2u);
    p.startSequence("nope");
    EXPECT_TRUE(h.log.contains("no sequence named \"nope\" in Probe (on object \"o\")"));
    // Keeps update notes out of the journal. The sequences carry on, since disabling does not end
    // them.
    p.setEnabled(false);
    // Ten frames of 1/60 s are about 0.17 s, enough for the 0.1 s wait to run out.
    h.step(10);
    EXPECT_EQ(j, (Journal{"p tick", "p tick", "p tock", "p tock"}));
}

TEST(WorldFrame, SendMessageCallsAHandlerOrStartsASequence) {
    WorldHarness h;
    Journal j;
    GameObject& o = h.world.createObject("o");
    o.addBehaviour<Behaviour>();  // no class table: skipped
    o.addBehaviour<Probe>("p", j);
    h.step();
    j.clear();
    h.world.sendMessage(o, "choose", 3);
    h.world.sendMessage(o, "done");
    h.world.sendMessage(o, "tick");
    // No step has run since the messages, so they are delivered within the call, and the sequence
    // runs up to its first wait there too.
    EXPECT_EQ(j, (Journal{"p choose 3", "p tween", "p tick"}));
    h.world.sendMessage(o, "nothing");
    EXPECT_TRUE(h.log.contains("no behaviour on object \"o\" has a handler or sequence named \"nothing\""));
}

TEST(WorldFrame, ClockAndFrames) {
    WorldHarness h;
    EXPECT_EQ(h.world.frame(), 0u);
    h.step();
    EXPECT_EQ(h.world.frame(), 1u);
    // The first frame sets the starting point of the clock: time and delta are 0, and a delta of
    // 1/60 s appears from the second frame.
    EXPECT_EQ(h.world.time(), 0.0);
    EXPECT_EQ(h.world.deltaTime(), 0.0);
    h.step();
    EXPECT_EQ(h.world.frame(), 2u);
    EXPECT_DOUBLE_EQ(h.world.deltaTime(), 1.0 / 60.0);
}

}  // namespace
}  // namespace engine
