// Fault containment: a callback or sequence step that fails is logged once,
// with the scene, the behaviour, the callback and what was missing, and the
// game runs on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/registry.h"
#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::WorldHarness;

// A behaviour whose callbacks fail in different ways. Start and update fail only when a test sets
// their flag; the pointer, trigger, handler and sequence callbacks always fail once they get far
// enough. The counters are raised before a failing line, so they show that a callback was entered
// even when it threw.
class MainScene : public ScriptBehaviour<MainScene> {
public:
    static const BehaviourClass& describe() {
        // Built once, on the first call. The strings given here are the names by which
        // sendMessage, a tween's onComplete and startSequence reach the members, and they reappear
        // in the error lines.
        static const BehaviourClass cls = ClassBuilder<MainScene>("MainScene")
                                              .handler("playButton", &MainScene::playButton)
                                              .sequence("playwork", &MainScene::playwork)
                                              .build();
        return cls;
    }
    void start() override {
        if (failStart) get("nostart");
    }
    void update() override {
        ++updates;
        // Holds two possible faults: no object "bar", or a "bar" without an Image. A test moves
        // from the first to the second just by creating the object.
        if (failUpdate) get("bar").get<Image>().setFillAmount(1);
    }
    bool wantsPointer() const override { return true; }
    void onPointerDown() override { object().child(4); }
    void onTriggerEnter(BoxCollider&) override { throw std::runtime_error("boom"); }
    void playButton() { get("loading"); }
    // Each run adds 1 to steps at once and 1 after the wait. The third increment would show that a
    // run went on past its failure.
    Sequence playwork() {
        ++steps;
        co_await seconds(0.5);
        ++steps;
        get("bar");  // missing: ends this run
        ++steps;
    }

    bool failStart = false;
    bool failUpdate = false;
    int updates = 0;
    int steps = 0;
};

class FaultTest : public ::testing::Test {
protected:
    FaultTest() {
        h.world.camera().setScreenSize(720, 1080);
        // The scene is built by this function when loadSceneNow runs, which is how the fixture
        // gets its pointer to the behaviour. The helper object has no faults; its counter shows
        // whether other behaviours still update.
        h.scenes.add("MainScene", [this](World& w) {
            GameObject& o = w.createObject("mainscene");
            scene = &o.addBehaviour<MainScene>();
            w.createObject("helper").addBehaviour<Counter>(helperUpdates);
        });
        h.world.loadSceneNow("MainScene");
    }
    // Counts into an int owned by the fixture, so the test can read it without looking up the
    // object.
    struct Counter : Behaviour {
        explicit Counter(int& n) : n(&n) {}
        void update() override { ++*n; }
        int* n;
    };
    int errors() const { return h.countLevel(LogLevel::Error); }
    const std::string& lastLine() const { return h.log.lines().back().message; }

    WorldHarness h;
    MainScene* scene = nullptr;
    int helperUpdates = 0;
};

TEST_F(FaultTest, AMissingNamedObjectInAnUpdateLogsOneErrorAndTheGameRunsOn) {
    scene->failUpdate = true;
    h.step();
    ASSERT_EQ(errors(), 1);
    EXPECT_EQ(lastLine(),
              "error in scene \"MainScene\": MainScene on \"mainscene\", update: no active object named \"bar\"");
    // Three more failing frames bring both counters to 4 but add no line, because the fault is the
    // same.
    h.step(3);
    EXPECT_EQ(errors(), 1);  // the same fault every frame is told once
    EXPECT_EQ(scene->updates, 4);
    EXPECT_EQ(helperUpdates, 4);  // the others run on
    // With "bar" present the lookup succeeds and the missing Image is what fails. A different
    // message counts as a new fault, written once over the next two frames.
    h.world.createObject("bar");  // now another fault: told too
    h.step(2);
    EXPECT_EQ(errors(), 2);
    EXPECT_EQ(lastLine(),
              "error in scene \"MainScene\": MainScene on \"mainscene\", update: object \"bar\" has no Image");
    scene->failUpdate = false;
    h.step();
    EXPECT_EQ(errors(), 2);
}

TEST_F(FaultTest, AMissingComponentNamesObjectAndComponent) {
    h.world.createObject("bar");
    scene->failUpdate = true;
    h.step();
    EXPECT_EQ(lastLine(),
              "error in scene \"MainScene\": MainScene on \"mainscene\", update: object \"bar\" has no Image");
}

TEST_F(FaultTest, AFailedSequenceStepEndsThatRunOnly) {
    // Lets the behaviour start before its sequences do, and accounts for one of the 41 updates
    // counted at the end.
    h.step();
    scene->startSequence("playwork");
    scene->startSequence("playwork");
    // Two runs of the same sequence live side by side, and each goes as far as its wait within
    // startSequence, without a frame passing.
    EXPECT_EQ(scene->steps, 2);
    // 40 frames are about 0.67 s, enough for the 0.5 s wait. Each run then adds one more step,
    // making 4, and fails.
    h.step(40);
    EXPECT_EQ(scene->steps, 4);  // the step after the failure never ran
    ASSERT_EQ(errors(), 2);      // one line a run
    EXPECT_EQ(
        lastLine(),
        "error in scene \"MainScene\": MainScene on \"mainscene\", sequence playwork: no active object named \"bar\"");
    // Failed runs are removed, not left suspended.
    EXPECT_EQ(h.world.sequences().liveCount(), 0u);
    EXPECT_EQ(scene->updates, 41);
}

TEST_F(FaultTest, AFailedStartIsLoggedAndTheBehaviourStillUpdates) {
    // Loading the scene does not call start(); that happens in the first frame, so the flag can
    // still be set here.
    scene->failStart = true;
    h.step(2);
    ASSERT_EQ(errors(), 1);
    EXPECT_EQ(lastLine(),
              "error in scene \"MainScene\": MainScene on \"mainscene\", start: no active object named \"nostart\"");
    EXPECT_EQ(scene->updates, 2);
}

TEST_F(FaultTest, PointerContactAndHandlerFaults) {
    GameObject& o = scene->object();
    o.add<BoxCollider>();
    // Both boxes keep their default place and size and so overlap, which makes the contact begin
    // in the next frame.
    h.world.createObject("touch").add<BoxCollider>();
    h.step();
    EXPECT_EQ(lastLine(), "error in scene \"MainScene\": MainScene on \"mainscene\", onTriggerEnter: boom");
    // The middle of the 720 by 1080 screen, where the object's box lies.
    h.world.input().setPointer(true, {360, 540});
    h.step();
    EXPECT_EQ(
        lastLine(),
        "error in scene \"MainScene\": MainScene on \"mainscene\", onPointerDown: object \"mainscene\" has no child "
        "at index 4 (it has 0 children)");
    h.world.sendMessage(o, "playButton");
    EXPECT_EQ(
        lastLine(),
        "error in scene \"MainScene\": MainScene on \"mainscene\", playButton: no active object named \"loading\"");
    // One line each for the contact, the press and the message. The contact is not reported again
    // in the second frame.
    EXPECT_EQ(errors(), 3);
}

TEST_F(FaultTest, GuardedReportsAndSwallows) {
    // Returns true when the call finishes and false when it throws, whatever is thrown.
    EXPECT_TRUE(h.world.guarded(scene, "custom", [] {}));
    EXPECT_FALSE(h.world.guarded(scene, "custom", [] { throw ContentError("index 9 is outside the list"); }));
    // Without a behaviour the line names only the scene and the label, and a thrown value that is
    // not an exception object is told as "unknown exception".
    EXPECT_FALSE(h.world.guarded(nullptr, "engine task", [] { throw 42; }));
    ASSERT_EQ(errors(), 2);
    EXPECT_EQ(h.log.lines()[0].message,
              "error in scene \"MainScene\": MainScene on \"mainscene\", custom: index 9 is outside the list");
    EXPECT_EQ(h.log.lines()[1].message, "error in scene \"MainScene\": engine task: unknown exception");
}

// Every kind's label in the error line and whether the same fault there is
// written once: the callbacks the engine calls again and again (every frame,
// every drag frame, every contact) recur; single events do not.
TEST_F(FaultTest, EachCallbackKindHasItsLabelAndTheRecurringOnesWriteAFaultOnce) {
    struct Case {
        Callback callback;
        std::string label;
        bool once;
    };
    const Case cases[] = {
        {CallbackKind::Awake, "awake", false},
        {CallbackKind::Start, "start", false},
        {CallbackKind::Update, "update", true},
        {CallbackKind::PointerDown, "onPointerDown", false},
        {CallbackKind::PointerDrag, "onPointerDrag", true},
        {CallbackKind::PointerUp, "onPointerUp", false},
        {CallbackKind::TriggerEnter, "onTriggerEnter", true},
        {CallbackKind::ParticleCollision, "onParticleCollision", true},
        {CallbackKind::Tweens, "tweens", false},
        {CallbackKind::MainThreadTask, "main-thread task", false},
        {"next_btn", "next_btn", false},
        {"update", "update", false},  // a handler of that name is a single event
        {"sequence work1", "sequence work1", false},
    };
    for (const Case& c : cases) {
        // Errors add up over the cases, so each one counts from here.
        const int before = errors();
        for (int i = 0; i < 3; ++i)
            h.world.guarded(scene, c.callback, [] { throw ContentError("no active object named \"bar\""); });
        // The message is the same in all cases, yet a recurring kind still writes its one line. A
        // fault is therefore told apart by its callback as well as its text.
        EXPECT_EQ(errors() - before, c.once ? 1 : 3) << c.label;
        EXPECT_EQ(lastLine(), "error in scene \"MainScene\": MainScene on \"mainscene\", " + c.label +
                                  ": no active object named \"bar\"")
            << c.label;
    }
}

TEST_F(FaultTest, AFailingTweenCompletionIsLogged) {
    h.step();
    TweenOptions opts;
    opts.time = 0.0f;
    // The completion is delivered to the moved object's handler of this name, so the error line
    // carries "playButton" and not the label for tweens.
    opts.onComplete = "playButton";
    h.world.tweens().moveTo(scene->object(), TweenTarget::xy(1, 1), opts);
    h.step(2);
    ASSERT_EQ(errors(), 1);
    EXPECT_EQ(
        lastLine(),
        "error in scene \"MainScene\": MainScene on \"mainscene\", playButton: no active object named \"loading\"");
}

TEST_F(FaultTest, ADrainedTaskThatThrowsIsContained) {
    h.world.app().post([] { throw std::runtime_error("network callback failed"); });
    h.step();
    EXPECT_GE(errors(), 1);
    // The task fails inside the frame, and the behaviours are still updated in that same frame.
    EXPECT_EQ(scene->updates, 1);
}

}  // namespace
}  // namespace engine
