/*
 * Runs a world frame by frame at 60 fps and checks where tweened objects are at chosen times, how
 * many tweens are active and in which frame completions arrive. A request goes to the world's
 * tween service, takes its start value at once and is first advanced in the tween phase of a later
 * frame, after the updates. On completion it can start a handler or sequence by name, or resume a
 * sequence awaiting it. The later tests mix many tweens to show that pausing, finishing, replacing
 * or destroying some leaves the neighbours on course. Expected frames follow from t = (frame - 1)
 * / 60, so the order of requests and steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "test_clock.h"

namespace engine {
namespace {

using testing::frameTime;

// A script whose sequence a tween completion starts by name.
class Receiver : public ScriptBehaviour<Receiver> {
public:
    // The class description is a function-local static, built on the first call and shared by
    // later ones. The names given here are the ones the tests put into TweenOptions::onComplete:
    // "ping" calls a plain method, while "work1" starts a coroutine.
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Receiver>("Receiver")
                                              .handler("ping", &Receiver::ping)
                                              .sequence("work1", &Receiver::work1)
                                              .build();
        return cls;
    }
    // Entries carry the frame number, so comparing the log checks when something ran as well as
    // whether and how often it did.
    std::vector<std::string> log;
    void ping() { log.push_back("ping at " + std::to_string(world().frame())); }
    // The two-second wait is 120 frames at 60 fps, so a run that begins in frame 31 ends in frame
    // 151.
    Sequence work1() {
        log.push_back("work1 begin at " + std::to_string(world().frame()));
        co_await seconds(2);
        log.push_back("work1 end at " + std::to_string(world().frame()));
    }
};

// Requests a tween from its update, i.e. before the frame's tween phase.
class RequestsInUpdate : public Behaviour {
public:
    // Limits the behaviour to one request; without it a fresh zero-length move would be asked for
    // in each update and a tween would still be active after the first had finished.
    bool asked = false;
    void update() override {
        if (asked) return;
        asked = true;
        TweenOptions o;
        o.time = 0.0f;
        world().tweens().moveTo(object(), TweenTarget::xyz({5, 0, 0}), o);
    }
};

// Keeps its own frame counter in step with the world's. Tests must advance through step or stepTo:
// calling runFrame directly would leave the counter behind, and the next step would then pass a
// time already used.
class TweenTest : public ::testing::Test {
protected:
    World world;
    CaptureSink capture;
    std::uint64_t frame = 0;

    TweenTest() {
        world.log().addSink(&capture);
        step();  // frame 1 (t = 0) has run; requests below start at t = 0
    }
    // The counter is raised before the frame runs, so afterwards `frame` is the number of the last
    // frame run, and a request made then starts at that frame's time.
    void step() {
        ++frame;
        world.runFrame(frameTime(frame));
    }
    // Runs frames up to and including f.
    void stepTo(std::uint64_t f) {
        while (frame < f) step();
    }
    // Linear easing makes the expected value the plain fraction of the way. The other options keep
    // their defaults: one run, world values and no completion callback.
    static TweenOptions linear(float time) {
        TweenOptions o;
        o.time = time;
        o.ease = Ease::Linear;
        return o;
    }
    TweenService& tweens() { return world.tweens(); }
};

// At 60 fps, t = 0.5 is frame 31 and t = 1 is frame 61.
TEST_F(TweenTest, DefaultsAreOneSecondEaseOutExpoOnce) {
    GameObject& o = world.createObject("a");
    tweens().moveTo(o, TweenTarget::xyz({10, 0, 0}));
    EXPECT_EQ(tweens().activeCount(), 1u);
    stepTo(31);
    // Halfway in time the curve is already at 1 - 2^-5 = 0.96875, which puts x at 9.6875.
    EXPECT_FLOAT_EQ(o.transform().position().x, 10.0f * applyEase(Ease::EaseOutExpo, 0.5f));
    stepTo(60);
    EXPECT_EQ(tweens().activeCountOf(o), 1u);
    // At t = 59/60 the curve is close to 0.999, so x is just short of 10. The plain formula would
    // still be short at t = 1, which is why the exact comparison in the next frame matters.
    EXPECT_LT(o.transform().position().x, 10.0f);
    step();  // t = 1: done, exactly at the target
    EXPECT_EQ(o.transform().position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// Updates run before the tween phase of the same frame, so even a zero-length move could finish in
// the frame that asks for it. It has to wait one frame: asked in frame 2, done in frame 3.
TEST_F(TweenTest, FirstAdvancedInTheNextFrame) {
    GameObject& o = world.createObject("a");
    auto& b = o.addBehaviour<RequestsInUpdate>();
    step();  // b joins and asks in its update: a zero-length move, not advanced in this frame
    ASSERT_TRUE(b.asked);
    EXPECT_EQ(o.transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(tweens().activeCount(), 1u);
    step();
    EXPECT_EQ(o.transform().position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// Halfway from 2 to 4 is 3. Had the start been read at the first advance instead, x would be
// halfway from 100 to 4, which is 52.
TEST_F(TweenTest, StartValueIsTakenWhenRequested) {
    GameObject& o = world.createObject("a");
    o.transform().setPosition({2, 0, 0});
    tweens().moveTo(o, TweenTarget::xyz({4, 0, 0}), linear(1));
    o.transform().setPosition({100, 0, 0});  // moved after the request: ignored
    stepTo(31);
    EXPECT_FLOAT_EQ(o.transform().position().x, 3.0f);
}

// With a speed set, the duration is the distance divided by the speed. The move comes to one
// second, the same as the default time; the rotation below takes 20 / 50 = 0.4 s, which tells the
// two apart.
TEST_F(TweenTest, SpeedGivesTheDuration) {
    GameObject& o = world.createObject("a");
    TweenOptions opt;
    opt.speed = 5.0f;  // distance 5 (3-4-5) at 5 per second: 1 s
    opt.ease = Ease::Linear;
    tweens().moveTo(o, TweenTarget::xyz({3, 4, 0}), opt);
    stepTo(31);
    EXPECT_NEAR(o.transform().position().x, 1.5f, 1e-5f);
    EXPECT_NEAR(o.transform().position().y, 2.0f, 1e-5f);
    stepTo(61);
    EXPECT_EQ(o.transform().position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(tweens().activeCount(), 0u);

    // Rotations: degrees. 0 -> -20 at 50 deg/s lasts 0.4 s (24 frames).
    GameObject& r = world.createObject("r");
    TweenOptions rot;
    rot.speed = 50.0f;
    rot.ease = Ease::Linear;
    // An axis given as nullopt is not part of the tween, so only z turns.
    tweens().rotateTo(r, {std::nullopt, std::nullopt, -20.0f}, rot);
    // The tests above have already used up frames, so the schedule is counted from the frame of
    // the request: halfway after 12 frames, still running after 23 and finished after 24.
    const std::uint64_t asked = frame;
    stepTo(asked + 12);
    EXPECT_NEAR(r.transform().localEulerAngles().z, -10.0f, 1e-3f);
    stepTo(asked + 23);
    EXPECT_EQ(tweens().activeCountOf(r), 1u);
    stepTo(asked + 24);
    EXPECT_EQ(r.transform().localEulerAngles().z, -20.0f);
    EXPECT_EQ(tweens().activeCountOf(r), 0u);
}

// The z of 7 is not a target axis and must not count towards the distance. If it did, the distance
// would be about 7.28 and the move would last 3.6 s instead of 1 s.
TEST_F(TweenTest, SpeedWithOnlyXYMeasuresTheAxesThatMove) {
    GameObject& o = world.createObject("a");
    o.transform().setPosition({0, 0, 7});
    TweenOptions opt;
    opt.speed = 2.0f;
    opt.ease = Ease::Linear;
    tweens().moveTo(o, TweenTarget::xy(0, 2), opt);  // distance 2: 1 s; z stays
    stepTo(31);
    EXPECT_NEAR(o.transform().position().y, 1.0f, 1e-5f);
    stepTo(61);
    EXPECT_EQ(o.transform().position(), (Vec3{0, 2, 7}));
}

// The shortest turn from 0 to -360 is no turn at all, so at any speed the duration is zero. The
// tween still exists until the next frame and reports its completion there, and the angle stays 0
// rather than becoming -360.
TEST_F(TweenTest, ShortestRotationZeroToMinus360CompletesNextFrame) {
    GameObject& o = world.createObject("a");
    auto& rec = o.addBehaviour<Receiver>();
    TweenOptions opt;
    opt.speed = 30.0f;
    opt.onComplete = "ping";
    tweens().rotateTo(o, {std::nullopt, std::nullopt, -360.0f}, opt);
    EXPECT_EQ(tweens().activeCount(), 1u);
    step();
    EXPECT_EQ(tweens().activeCount(), 0u);
    EXPECT_EQ(o.transform().localEulerAngles(), (Vec3{0, 0, 0}));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"ping at 2"}));
}

// The target is reduced to the nearest equivalent angle and added to the start, and the sum is not
// wrapped: 350 + 20 ends at 370, and 10 - 20 ends at -10. For the third object 765 is the same
// direction as 45, and -90 + 135 = 45.
TEST_F(TweenTest, ShortestRotationWrapsAround) {
    GameObject& a = world.createObject("a");
    a.transform().setLocalEulerAngles({0, 0, 350});
    tweens().rotateTo(a, {std::nullopt, std::nullopt, 10.0f}, linear(1));  // +20, not -340
    GameObject& b = world.createObject("b");
    b.transform().setLocalEulerAngles({0, 0, 10});
    tweens().rotateTo(b, {std::nullopt, std::nullopt, 350.0f}, linear(1));  // -20
    GameObject& c = world.createObject("c");
    c.transform().setLocalEulerAngles({0, 0, -90});
    tweens().rotateTo(c, {std::nullopt, std::nullopt, 720.0f + 45.0f}, linear(1));  // 270 -> 45: +135
    stepTo(31);
    EXPECT_NEAR(a.transform().localEulerAngles().z, 360.0f, 1e-3f);
    EXPECT_NEAR(b.transform().localEulerAngles().z, 0.0f, 1e-3f);
    EXPECT_NEAR(c.transform().localEulerAngles().z, -90.0f + 67.5f, 1e-3f);
    stepTo(61);
    // Exactly the start plus the shortest turn.
    EXPECT_EQ(a.transform().localEulerAngles().z, 370.0f);
    EXPECT_EQ(b.transform().localEulerAngles().z, -10.0f);
    EXPECT_EQ(c.transform().localEulerAngles().z, 45.0f);
}

// Without the local option the target is a world angle. The child starts at the parent's 30 and
// ends at 90, which leaves 90 - 30 = 60 as its local angle.
TEST_F(TweenTest, RotateWorldUnderARotatedParent) {
    GameObject& parent = world.createObject("p");
    parent.transform().setLocalEulerAngles({0, 0, 30});
    GameObject& child = world.createObject("c", &parent);
    tweens().rotateTo(child, {std::nullopt, std::nullopt, 90.0f}, linear(1));  // world 30 -> 90
    stepTo(61);
    EXPECT_NEAR(child.transform().eulerAngles().z, 90.0f, 1e-3f);
    EXPECT_NEAR(child.transform().localEulerAngles().z, 60.0f, 1e-3f);
}

// One full cycle is two legs, here 2 s, so the position depends on t modulo 2. At t = 10 five
// cycles have passed and the tween still counts as active.
TEST_F(TweenTest, PingPongRunsEachLegForTheDurationForEver) {
    GameObject& o = world.createObject("a");
    TweenOptions opt = linear(1);
    opt.loop = LoopMode::PingPong;
    opt.onComplete = "ping";  // never called: loops do not complete
    // The options name no completion target, so a completion would go to the tweened object
    // itself. The receiver sits there so that an unwanted call would show up in its log.
    auto& rec = o.addBehaviour<Receiver>();
    tweens().moveTo(o, TweenTarget::xyz({10, 0, 0}), opt);
    auto x = [&] { return o.transform().position().x; };
    stepTo(16);  // t = 0.25
    EXPECT_NEAR(x(), 2.5f, 1e-4f);
    stepTo(61);  // t = 1
    EXPECT_NEAR(x(), 10.0f, 1e-4f);
    stepTo(76);  // t = 1.25, on the way back
    EXPECT_NEAR(x(), 7.5f, 1e-4f);
    stepTo(121);  // t = 2, back at the start
    EXPECT_NEAR(x(), 0.0f, 1e-4f);
    stepTo(151);  // t = 2.5, out again
    EXPECT_NEAR(x(), 5.0f, 1e-4f);
    stepTo(601);
    EXPECT_EQ(tweens().activeCount(), 1u);
    EXPECT_TRUE(rec.log.empty());
}

// The way back retraces the way out, easing included. At t = 1.5 the fraction is back at 0.5 and
// its square 0.25 gives 1.25; easing the return leg afresh from the far end would give 2 - 0.25 =
// 1.75.
TEST_F(TweenTest, PingPongEasesEachLeg) {
    GameObject& o = world.createObject("a");
    TweenOptions opt;
    opt.time = 1.0f;
    opt.ease = Ease::EaseInQuad;
    opt.loop = LoopMode::PingPong;
    tweens().scaleTo(o, TweenTarget::xyz({2, 2, 1}), opt);
    stepTo(31);  // 1 + 0.25
    EXPECT_NEAR(o.transform().localScale().x, 1.25f, 1e-4f);
    stepTo(91);  // t = 1.5: back leg at 0.5 -> 1 + ease(0.5)
    EXPECT_NEAR(o.transform().localScale().x, 1.25f, 1e-4f);
    EXPECT_EQ(o.transform().localScale().z, 1.0f);
}

// The position depends on t modulo the duration, so at t = 1.25 it is a quarter of the way again.
// At t = 5 the loop is still active.
TEST_F(TweenTest, LoopSnapsBackAndRunsAgain) {
    GameObject& o = world.createObject("a");
    TweenOptions opt = linear(1);
    opt.loop = LoopMode::Loop;
    tweens().moveTo(o, TweenTarget::xyz({10, 0, 0}), opt);
    stepTo(46);  // t = 0.75
    EXPECT_NEAR(o.transform().position().x, 7.5f, 1e-4f);
    stepTo(76);  // t = 1.25: snapped back, a quarter again
    EXPECT_NEAR(o.transform().position().x, 2.5f, 1e-4f);
    stepTo(301);
    EXPECT_EQ(tweens().activeCount(), 1u);
}

// Restarting on a repeated request would keep an object from arriving for as long as a script goes
// on asking. Here the last repeat comes in frame 40, and a restart there would end in frame 100
// instead of 61.
TEST_F(TweenTest, IdenticalRequestLeavesTheRunningOneAlone) {
    GameObject& o = world.createObject("a");
    tweens().moveTo(o, TweenTarget::xyz({10, 0, 0}), linear(1));
    stepTo(31);
    for (int i = 0; i < 10; ++i) {  // e.g. asked again every frame
        tweens().moveTo(o, TweenTarget::xyz({10, 0, 0}), linear(1));
        step();
    }
    stepTo(61);  // the first request's schedule: done at t = 1
    EXPECT_EQ(o.transform().position().x, 10.0f);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// Each case changes one property of the request and must count as a different one. Every
// replacement starts from x = 5 and is checked half a second later, when the original would have
// reached 10.
TEST_F(TweenTest, RequestThatDiffersReplacesTheRunningOne) {
    struct Case {
        const char* what;
        TweenTarget target;
        TweenOptions options;
    };
    TweenOptions base = linear(1);
    std::vector<Case> cases;
    cases.push_back({"target", TweenTarget::xyz({20, 0, 0}), base});
    // For an object at z = 0 the end point is the same, but this target leaves z alone, so it is a
    // different request.
    cases.push_back({"axes", TweenTarget::xy(10, 0), base});
    {
        TweenOptions o = base;
        o.time = 2.0f;
        cases.push_back({"time", TweenTarget::xyz({10, 0, 0}), o});
    }
    {
        TweenOptions o = base;
        o.ease = Ease::EaseInQuad;
        cases.push_back({"ease", TweenTarget::xyz({10, 0, 0}), o});
    }
    {
        TweenOptions o = base;
        o.loop = LoopMode::PingPong;
        cases.push_back({"loop", TweenTarget::xyz({10, 0, 0}), o});
    }
    {
        // On a root object local and world values coincide, so the motion is identical and the
        // flag alone has to make the request differ.
        TweenOptions o = base;
        o.local = true;
        cases.push_back({"local", TweenTarget::xyz({10, 0, 0}), o});
    }
    {
        TweenOptions o = base;
        o.onComplete = "ping";
        cases.push_back({"callback", TweenTarget::xyz({10, 0, 0}), o});
    }
    {
        // From x = 5 the remaining distance of 5 at speed 2 takes 2.5 s, so half a second later x
        // is at 6.
        TweenOptions o = base;
        o.speed = 2.0f;
        cases.push_back({"speed", TweenTarget::xyz({10, 0, 0}), o});
    }
    for (const Case& c : cases) {
        GameObject& o = world.createObject(c.what);
        tweens().moveTo(o, TweenTarget::xyz({10, 0, 0}), base);
        // The cases share one running clock, so each measures from its own request.
        const std::uint64_t asked = frame;
        stepTo(asked + 30);  // halfway: x = 5
        ASSERT_NEAR(o.transform().position().x, 5.0f, 1e-4f) << c.what;
        tweens().moveTo(o, c.target, c.options);
        EXPECT_EQ(tweens().activeCountOf(o), 1u) << c.what;
        stepTo(asked + 60);                                      // the first one would be done now
        EXPECT_NE(o.transform().position().x, 10.0f) << c.what;  // replaced: still on its way from 5
        EXPECT_GT(o.transform().position().x, 5.0f) << c.what;
        EXPECT_EQ(tweens().activeCountOf(o), 1u) << c.what;
        // Some replacements are still running or loop without end. Dropping them ends the case
        // before the next one starts and before the named callback could come due.
        tweens().removeTweensOf(o);
    }
}

// An object can hold one tween of each kind at once, and a new request replaces only the tween of
// its own kind. The scale asked for again in frame 31 therefore ends in frame 91, while the other
// three end in frame 61.
TEST_F(TweenTest, KindsAreIndependent) {
    GameObject& o = world.createObject("a");
    tweens().moveTo(o, TweenTarget::xyz({10, 0, 0}), linear(1));
    tweens().scaleTo(o, TweenTarget::xyz({2, 2, 2}), linear(1));
    tweens().rotateTo(o, {std::nullopt, std::nullopt, 90.0f}, linear(1));
    tweens().shakeRotation(o, {0, 0, 5}, linear(1));
    EXPECT_EQ(tweens().activeCountOf(o), 4u);
    stepTo(31);
    tweens().scaleTo(o, TweenTarget::xyz({3, 3, 3}), linear(1));  // replaces only the scale
    EXPECT_EQ(tweens().activeCountOf(o), 4u);
    stepTo(61);
    EXPECT_EQ(o.transform().position().x, 10.0f);
    // Rotate and shake both write the rotation; kinds are advanced in the
    // order move, scale, rotate, shake, so the shake (back where it began) wins.
    EXPECT_EQ(o.transform().localEulerAngles().z, 0.0f);
    EXPECT_EQ(tweens().activeCountOf(o), 1u);  // the new scale, asked half a second later
    stepTo(91);
    EXPECT_EQ(o.transform().localScale(), (Vec3{3, 3, 3}));
}

// A paused tween is not counted as active and holds the value it had, here a scale of 1.1 at t =
// 0.5. Pausing applies to the tweens present at the call, not to the object, so requests made
// afterwards run.
TEST_F(TweenTest, PauseFreezesCurrentTweensAndLaterRequestsRun) {
    GameObject& o = world.createObject("dryer");
    TweenOptions pulse = linear(1);
    pulse.loop = LoopMode::PingPong;
    tweens().scaleTo(o, TweenTarget::xyz({1.2f, 1.2f, 1}), pulse);
    stepTo(31);
    const Vec3 frozen = o.transform().localScale();
    tweens().pause(o);
    EXPECT_EQ(tweens().activeCountOf(o), 0u);
    stepTo(61);
    EXPECT_EQ(o.transform().localScale(), frozen);
    // A tween of another kind runs.
    tweens().moveTo(o, TweenTarget::xyz({1, 0, 0}), linear(0.5f));
    EXPECT_EQ(tweens().activeCountOf(o), 1u);
    stepTo(91);
    EXPECT_EQ(o.transform().position().x, 1.0f);
    EXPECT_EQ(o.transform().localScale(), frozen);
    // The same pulse asked again later runs (an identical request replaces a paused one).
    tweens().scaleTo(o, TweenTarget::xyz({1.2f, 1.2f, 1}), pulse);
    EXPECT_EQ(tweens().activeCountOf(o), 1u);
    // The new pulse starts from the frozen 1.1, asked for in frame 91. A quarter of a second later
    // it has covered a quarter of the way to 1.2 and is at 1.125.
    stepTo(106);
    EXPECT_NE(o.transform().localScale(), frozen);
}

// The completion is sent to another object than the one that moves, and the name is that of a
// sequence. Its first part runs inside the completing frame, so its two-second wait counts from
// frame 31 and not from 32.
TEST_F(TweenTest, CompletionStartsASequenceByName) {
    GameObject& scene = world.createObject("hairstylescene1");
    auto& rec = scene.addBehaviour<Receiver>();
    GameObject& comb = world.createObject("comb1");
    TweenOptions opt = linear(0.5f);
    opt.onCompleteTarget = scene.ref();
    opt.onComplete = "work1";
    tweens().moveTo(comb, TweenTarget::xy(1, 1), opt);
    stepTo(30);
    EXPECT_TRUE(rec.log.empty());
    step();  // frame 31, t = 0.5: complete; work1's first segment runs at once
    EXPECT_EQ(rec.log, (std::vector<std::string>{"work1 begin at 31"}));
    stepTo(151);  // t = 2.5
    EXPECT_EQ(rec.log, (std::vector<std::string>{"work1 begin at 31", "work1 end at 151"}));
}

// A sequence that awaits a tween, as a scene script awaits its step's motion.
class Awaiter : public Behaviour {
public:
    std::vector<std::string> log;
    // Both parameters are taken by value because the coroutine goes on after the caller's
    // expression has ended; references to the temporaries passed by the tests would dangle at the
    // first resume.
    Sequence after(TweenDone done, std::string tag) {
        co_await done;
        log.push_back(tag + " at " + std::to_string(world().frame()));
        co_await seconds(2);
        log.push_back(tag + " end at " + std::to_string(world().frame()));
    }
};

// Sets the two ways of following a tween side by side: a named completion on one object and an
// awaited handle on another. Both must act in frame 31 itself, so code can change from one to the
// other without shifting its timing by a frame.
TEST_F(TweenTest, AnAwaitedTweenResumesItsSequenceInTheFrameItCompletesAsACompletionWould) {
    GameObject& scene = world.createObject("hairstylescene1");
    auto& rec = scene.addBehaviour<Receiver>();
    auto& waiter = scene.addBehaviour<Awaiter>();
    GameObject& comb = world.createObject("comb1");
    GameObject& arrow = world.createObject("arrow_1");
    TweenOptions named = linear(0.5f);
    named.onCompleteTarget = scene.ref();
    named.onComplete = "work1";
    tweens().moveTo(arrow, TweenTarget::xy(1, 1), named);
    // moveTo returns the handle that the sequence awaits, and run starts the sequence straight
    // away, so it is already waiting when the first frame is stepped.
    waiter.run(waiter.after(tweens().moveTo(comb, TweenTarget::xy(1, 1), linear(0.5f)), "comb"), "after");
    stepTo(30);
    EXPECT_TRUE(waiter.log.empty());
    step();  // frame 31, t = 0.5: both complete, in the order they were asked for
    EXPECT_EQ(rec.log, (std::vector<std::string>{"work1 begin at 31"}));
    EXPECT_EQ(waiter.log, (std::vector<std::string>{"comb at 31"}));
    stepTo(151);
    EXPECT_EQ(waiter.log, (std::vector<std::string>{"comb at 31", "comb end at 151"}));
}

// The awaiter is tied to one particular tween, not to the object or the kind. Being replaced is
// not a completion, and a loop has none, so those two sequences stay suspended for as long as
// their behaviour lives.
TEST_F(TweenTest, AReplacedOrLoopingTweenNeverResumesItsAwaiterAndAnIdenticalRequestSharesTheRunningOne) {
    GameObject& scene = world.createObject("scene");
    auto& waiter = scene.addBehaviour<Awaiter>();
    GameObject& a = world.createObject("a");
    GameObject& b = world.createObject("b");
    GameObject& c = world.createObject("c");
    waiter.run(waiter.after(tweens().moveTo(a, TweenTarget::xy(1, 1), linear(0.5f)), "replaced"), "after");
    tweens().moveTo(a, TweenTarget::xy(2, 2), linear(0.5f));  // differs: replaces the awaited one
    waiter.run(waiter.after(tweens().moveTo(b, TweenTarget::xy(1, 1), linear(0.5f)), "first"), "after");
    stepTo(11);
    // Asked for in frame 11, a tween of its own would end in frame 41. The handle belongs to the
    // one already running, so this sequence resumes in frame 31 together with the first.
    waiter.run(waiter.after(tweens().moveTo(b, TweenTarget::xy(1, 1), linear(0.5f)), "same"), "after");
    TweenOptions loop = linear(0.2f);
    loop.loop = LoopMode::PingPong;
    waiter.run(waiter.after(tweens().scaleTo(c, TweenTarget::xyz({2, 2, 2}), loop), "loop"), "after");
    // Stops before frame 151, where the two resumed sequences would finish their wait; past that,
    // the live count below would be 2 instead of 4.
    stepTo(120);
    EXPECT_EQ(a.transform().position().x, 2.0f);
    // The identical request waited for the running tween, asked for at t = 0.
    EXPECT_EQ(waiter.log, (std::vector<std::string>{"first at 31", "same at 31"}));
    // The replaced and the looping ones wait on; the other two are in their 2 s wait.
    EXPECT_EQ(world.sequences().liveCountOf(waiter), 4u);
}

// The handle may be kept after its tween has finished. Awaiting it then does not suspend, so the
// log entry is there as soon as run returns, with no further step.
TEST_F(TweenTest, ATweenAwaitedAfterItHasGoneGoesOnAtOnce) {
    GameObject& scene = world.createObject("scene");
    auto& waiter = scene.addBehaviour<Awaiter>();
    GameObject& a = world.createObject("a");
    const TweenDone done = tweens().moveTo(a, TweenTarget::xy(1, 1), linear(0.0f));
    step();  // completed
    waiter.run(waiter.after(done, "late"), "after");
    EXPECT_EQ(waiter.log, (std::vector<std::string>{"late at 2"}));
}

// The sequence belongs to the behaviour, while the tween belongs to the object it moves. Removing
// the behaviour ends the wait, and the move still finishes in frame 31.
TEST_F(TweenTest, AnAwaiterEndsWithItsBehaviourAndTheTweenRunsOn) {
    GameObject& scene = world.createObject("scene");
    auto& waiter = scene.addBehaviour<Awaiter>();
    GameObject& a = world.createObject("a");
    waiter.run(waiter.after(tweens().moveTo(a, TweenTarget::xy(1, 1), linear(0.5f)), "gone"), "after");
    step();
    scene.removeBehaviour(waiter);
    stepTo(40);
    EXPECT_EQ(a.transform().position().x, 1.0f);
    EXPECT_EQ(world.sequences().liveCount(), 0u);
}

TEST_F(TweenTest, CompletionDefaultsToTheTweenedObject) {
    GameObject& o = world.createObject("a");
    auto& rec = o.addBehaviour<Receiver>();
    TweenOptions opt = linear(0);
    opt.onComplete = "ping";
    tweens().scaleTo(o, TweenTarget::xyz({2, 2, 2}), opt);
    step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"ping at 2"}));
}

// The target is held as a reference that can tell its object is gone. The tween itself is
// unaffected and reaches x = 1; at its end the missing target costs one log line instead of a
// call.
TEST_F(TweenTest, CompletionOfADestroyedTargetIsSkipped) {
    GameObject& target = world.createObject("gone");
    target.addBehaviour<Receiver>();
    GameObject& o = world.createObject("a");
    TweenOptions opt = linear(0.1f);
    opt.onCompleteTarget = target.ref();
    opt.onComplete = "ping";
    tweens().moveTo(o, TweenTarget::xyz({1, 0, 0}), opt);
    world.destroy(target);
    stepTo(20);
    EXPECT_EQ(o.transform().position().x, 1.0f);
    EXPECT_EQ(capture.count("tween completion \"ping\": its target object was destroyed"), 1);
}

// Destroying the parent takes its own two tweens and the child's with it, leaving one of the four.
// The count is taken after a step, and the remaining tween then has to finish normally.
TEST_F(TweenTest, TweensDieWithTheirObject) {
    GameObject& a = world.createObject("a");
    GameObject& b = world.createObject("b");
    GameObject& child = world.createObject("child", &a);
    tweens().moveTo(a, TweenTarget::xyz({1, 0, 0}), linear(1));
    tweens().scaleTo(a, TweenTarget::xyz({2, 2, 2}), linear(1));
    tweens().moveTo(child, TweenTarget::xyz({1, 0, 0}), linear(1));
    tweens().moveTo(b, TweenTarget::xyz({1, 0, 0}), linear(1));
    EXPECT_EQ(tweens().activeCount(), 4u);
    world.destroy(a);  // with its child
    step();
    EXPECT_EQ(tweens().activeCount(), 1u);
    stepTo(70);
    EXPECT_EQ(b.transform().position().x, 1.0f);
}

// The parent adds 5 and doubles. A world target of 9 therefore needs a local x of (9 - 5) / 2 = 2,
// while a local target of 1 appears in the world at 5 + 2 * 1 = 7.
TEST_F(TweenTest, WorldAndLocalMovesUnderAParent) {
    GameObject& parent = world.createObject("p");
    parent.transform().setLocalPosition({5, 0, 0});
    parent.transform().setLocalScale({2, 2, 1});
    GameObject& w = world.createObject("w", &parent);
    GameObject& l = world.createObject("l", &parent);
    tweens().moveTo(w, TweenTarget::xyz({9, 0, 0}), linear(1));
    TweenOptions local = linear(1);
    local.local = true;
    tweens().moveTo(l, TweenTarget::xyz({1, 0, 0}), local);
    stepTo(61);
    EXPECT_NEAR(w.transform().position().x, 9.0f, 1e-5f);
    EXPECT_NEAR(w.transform().localPosition().x, 2.0f, 1e-5f);
    EXPECT_EQ(l.transform().localPosition().x, 1.0f);
    EXPECT_NEAR(l.transform().position().x, 7.0f, 1e-5f);
}

TEST_F(TweenTest, MoveXYLeavesZ) {
    GameObject& o = world.createObject("title");
    o.transform().setPosition({0, 0, -3});
    tweens().moveTo(o, TweenTarget::xy(-0.17f, 2.3f), linear(1));
    stepTo(61);
    EXPECT_EQ(o.transform().position(), (Vec3{-0.17f, 2.3f, -3}));
}

// The offset on each axis is bounded by the amount times the time left, so in frame 31 x may be at
// most 1.5 from its start. The last frame must restore the start exactly, or repeated shakes would
// slowly turn the object.
TEST_F(TweenTest, ShakeStaysWithinTheShrinkingAmountAndEndsExactlyWhereItBegan) {
    GameObject& o = world.createObject("title");
    o.transform().setLocalEulerAngles({1, 2, 3});
    tweens().shakeRotation(o, {3, 3, 1}, linear(1));
    bool moved = false;
    for (std::uint64_t f = 2; f <= 60; ++f) {
        step();
        const float k = 1.0f - static_cast<float>(frameTime(f));
        const Vec3 r = o.transform().localEulerAngles();
        EXPECT_LE(std::abs(r.x - 1), 3 * k + 1e-4f) << f;
        EXPECT_LE(std::abs(r.y - 2), 3 * k + 1e-4f) << f;
        EXPECT_LE(std::abs(r.z - 3), 1 * k + 1e-4f) << f;
        // Without this an implementation that never moved the object would meet the bounds as
        // well.
        moved = moved || r != Vec3{1, 2, 3};
    }
    EXPECT_TRUE(moved);
    step();
    EXPECT_EQ(o.transform().localEulerAngles(), (Vec3{1, 2, 3}));
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// The random offsets come from the seed in the world's options, so two new worlds given the same
// seed and the same frame times produce equal series. Each call builds its own world, which keeps
// one run from using up numbers of another.
TEST_F(TweenTest, ShakeIsDeterministicForASeed) {
    auto series = [](std::uint64_t seed) {
        World w(WorldOptions{{}, seed});
        GameObject& o = w.createObject("t");
        w.runFrame(0);
        TweenOptions opt;
        opt.ease = Ease::Linear;
        opt.loop = LoopMode::PingPong;
        w.tweens().shakeRotation(o, {3, 3, 1}, opt);
        std::vector<float> zs;
        for (int f = 2; f < 40; ++f) {
            w.runFrame(frameTime(static_cast<std::uint64_t>(f)));
            zs.push_back(o.transform().localEulerAngles().z);
        }
        return zs;
    };
    EXPECT_EQ(series(7), series(7));
    EXPECT_NE(series(7), series(8));
}

// Neighbouring tweens of different curves' loop modes, local and world
// values, paused, finishing (and so moving others into their places) and
// replaced mid-way each keep their own course.
TEST_F(TweenTest, NeighbouringTweensOfDifferentModesEachKeepTheirOwnCourse) {
    GameObject& parent = world.createObject("p");
    parent.transform().setLocalPosition({5, 0, 0});
    struct Course {
        LoopMode loop;
        float time;
        float at[4];  // x along the way at t = 0.25, 0.75, 1.25 and 2 s
    };
    // At t = 2 the loop is at 0 and not at 10: a time that falls exactly on the end of a round
    // belongs to the start of the next one.
    const Course courses[] = {
        {LoopMode::None, 0.5f, {5, 10, 10, 10}},
        {LoopMode::None, 1.0f, {2.5f, 7.5f, 10, 10}},
        {LoopMode::Loop, 1.0f, {2.5f, 7.5f, 2.5f, 0}},
        {LoopMode::PingPong, 1.0f, {2.5f, 7.5f, 7.5f, 0}},
    };
    constexpr int kCount = 24;
    std::vector<GameObject*> objects;
    for (int i = 0; i < kCount; ++i) {
        // Odd ones under the parent, moved in world values: 5 + x.
        GameObject& o = world.createObject("o" + std::to_string(i), i % 2 != 0 ? &parent : nullptr);
        const Course& c = courses[i % 4];
        TweenOptions opt = linear(c.time);
        opt.loop = c.loop;
        tweens().moveTo(o, TweenTarget::xyz({i % 2 != 0 ? 15.0f : 10.0f, 0, 0}), opt);
        objects.push_back(&o);
    }
    // Takes off the parent's offset, so children moved in world values can be checked against the
    // same table as the roots.
    auto x = [&](int i) {
        return objects[static_cast<size_t>(i)]->transform().position().x - (i % 2 != 0 ? 5.0f : 0.0f);
    };
    auto paused = [](int i) { return i % 6 == 5; };  // 5, 11, 17, 23: paused at t = 0.25, x = 2.5
    const std::uint64_t frames[] = {16, 46, 76, 121};
    // Pausing four leaves 20. The six half-second moves end, giving 14. By frame 76 the four
    // unpaused one-second moves have ended and object 14's replacement is done, which leaves 9:
    // five loops and four ping-pongs.
    const size_t active[] = {24, 14, 9, 9};  // 14 done at frame 48
    for (size_t k = 0; k < 4; ++k) {
        stepTo(frames[k]);
        for (int i = 0; i < kCount; ++i) {
            if (i == 14 && k >= 2) continue;  // replaced after frame 46
            const float expected = paused(i) && k > 0 ? 2.5f : courses[i % 4].at[k];
            EXPECT_NEAR(x(i), expected, 1e-4f) << "object " << i << " at frame " << frames[k];
        }
        EXPECT_EQ(tweens().activeCount(), active[k]) << frames[k];
        if (k == 0)
            for (int i = 0; i < kCount; ++i)
                if (paused(i)) tweens().pause(*objects[static_cast<size_t>(i)]);
        if (k == 1) {
            // Object 14 (a loop at 7.5) asks in its next update for a move to 5
            // at once: not advanced in the frame it asks in, done in the next.
            objects[14]->addBehaviour<RequestsInUpdate>();
            // The request replaces the loop at once, and the new move waits for the next frame, so
            // in between nothing moves the object and it stays at 7.5.
            const float before = x(14);
            step();
            EXPECT_EQ(x(14), before);
            step();
            EXPECT_EQ(x(14), 5.0f);
        }
    }
}

// Every curve the pass has a step of its own for (linear, easeOutExpo), one
// it has not (easeInQuad) and a zero duration, each with every loop mode, on
// root objects and on children moved in world values, in runs of neighbours
// of one kind and mixed with the others, each keep their own course. The
// fractions of the way are the curves' own: linear t, easeOutExpo
// 1 - 2^(-10 t), easeInQuad t^2; a zero duration is at the end at once.
TEST_F(TweenTest, EveryCurveAndLoopModeKeepsItsCourseAmongNeighbours) {
    // One combination of curve, duration and loop mode, with the fractions it must show at the
    // sampled times. Looping zero-length tweens stay at the end value and still count as active.
    struct Course {
        Ease ease;
        float time;
        LoopMode loop;
        float at[4];  // the fraction of the way at t = 0.25, 0.75, 1.25 and 2 s
    };
    const Course courses[] = {
        {Ease::Linear, 1, LoopMode::None, {0.25f, 0.75f, 1, 1}},
        {Ease::Linear, 1, LoopMode::Loop, {0.25f, 0.75f, 0.25f, 0}},
        {Ease::Linear, 1, LoopMode::PingPong, {0.25f, 0.75f, 0.75f, 0}},
        {Ease::EaseOutExpo, 1, LoopMode::None, {0.8232233f, 0.9944757f, 1, 1}},
        {Ease::EaseOutExpo, 1, LoopMode::Loop, {0.8232233f, 0.9944757f, 0.8232233f, 0}},
        {Ease::EaseOutExpo, 1, LoopMode::PingPong, {0.8232233f, 0.9944757f, 0.9944757f, 0}},
        {Ease::EaseInQuad, 1, LoopMode::None, {0.0625f, 0.5625f, 1, 1}},
        {Ease::EaseInQuad, 1, LoopMode::Loop, {0.0625f, 0.5625f, 0.0625f, 0}},
        {Ease::EaseInQuad, 1, LoopMode::PingPong, {0.0625f, 0.5625f, 0.5625f, 0}},
        {Ease::Linear, 0, LoopMode::None, {1, 1, 1, 1}},
        {Ease::EaseOutExpo, 0, LoopMode::Loop, {1, 1, 1, 1}},
        {Ease::EaseInQuad, 0, LoopMode::PingPong, {1, 1, 1, 1}},
    };
    constexpr size_t kCourses = std::size(courses);
    GameObject& parent = world.createObject("p");
    parent.transform().setLocalPosition({5, 0, 0});
    struct Tweened {
        GameObject* object;
        size_t course;
        float offset;  // the parent's x for a child
    };
    std::vector<Tweened> tweened;
    // Appends one tweened object. Children get a world target of 15 under a parent at 5, so after
    // the offset is taken off they cover the same 0 to 10 as the roots.
    auto add = [&](size_t course, bool child) {
        GameObject& o = world.createObject("o" + std::to_string(tweened.size()), child ? &parent : nullptr);
        TweenOptions opt;
        opt.time = courses[course].time;
        opt.ease = courses[course].ease;
        opt.loop = courses[course].loop;
        tweens().moveTo(o, TweenTarget::xyz({child ? 15.0f : 10.0f, 0, 0}), opt);
        tweened.push_back({&o, course, child ? 5.0f : 0.0f});
    };
    // Runs: three roots, then two children, of each course; then each course
    // once more between the others.
    for (size_t c = 0; c < kCourses; ++c)
        for (int k = 0; k < 5; ++k) add(c, k >= 3);
    // In these rounds each tween's neighbours have another course, unlike in the runs of five
    // above. A step that handles a run together must therefore also cope with runs of one.
    for (int round = 0; round < 2; ++round)
        for (size_t c = 0; c < kCourses; ++c) add(c, false);

    const std::uint64_t frames[] = {16, 46, 76, 121};
    // 84 tweens; the zero-length one-shots end at once, the one-second ones at t = 1.
    const size_t active[] = {77, 77, 56, 56};
    for (size_t k = 0; k < std::size(frames); ++k) {
        stepTo(frames[k]);
        for (size_t i = 0; i < tweened.size(); ++i) {
            const Tweened& t = tweened[i];
            const float x = t.object->transform().position().x - t.offset;
            // The tolerance is 1e-3 on a way of 10, which is 1e-4 of the fraction in the table.
            EXPECT_NEAR(x, 10.0f * courses[t.course].at[k], 1e-3f)
                << "object " << i << ", course " << t.course << ", frame " << frames[k];
        }
        EXPECT_EQ(tweens().activeCount(), active[k]) << frames[k];
    }
}

// A run of tweens of one kind whose members go mid-run: an object made by
// hand freed without a word, one of the world's destroyed, one whose tweens
// are dropped, one replaced. The others keep their course (linear
// ping-pong over 1 s: x = 2.5 at t = 0.25, 7.5 at 0.75 and 1.25, 5 at 1.5).
TEST_F(TweenTest, TweensThatGoMidRunLeaveTheirNeighboursOnCourse) {
    TweenOptions opt = linear(1);
    opt.loop = LoopMode::PingPong;
    std::vector<GameObject*> objects;
    // These objects are owned by the test and not created through the world. Being local, they are
    // destroyed before the fixture's world, to which they were bound when built.
    std::vector<std::unique_ptr<GameObject>> handMade;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = nullptr;
        if (i % 10 == 3) {  // 3, 13, 23, 33
            handMade.push_back(std::make_unique<GameObject>(world, 1000 + i, "hand" + std::to_string(i)));
            o = handMade.back().get();
        } else {
            o = &world.createObject("o" + std::to_string(i));
        }
        tweens().moveTo(*o, TweenTarget::xyz({10, 0, 0}), opt);
        objects.push_back(o);
    }
    // Reads through a raw pointer, so it must not be used for an object that has been freed or
    // destroyed; the loop below asks stays first.
    auto at = [&](size_t i) { return objects[i]->transform().position().x; };
    stepTo(16);
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_NEAR(at(i), 2.5f, 1e-4f) << i;

    struct Going {
        size_t index;
        const char* how;
    };
    // The removals come from the middle, near the front and the end of the run and not in index
    // order, so closing the gaps has to work wherever they appear.
    const Going going[] = {{13, "freed"}, {3, "freed"}, {5, "destroyed"}, {21, "dropped"}, {39, "replaced"}};
    for (const Going& g : going) {
        const std::string how = g.how;
        if (how == "freed") {
            // Resetting the owner frees the object without calling world.destroy, so the tween has
            // to notice by itself that its object is gone.
            for (auto& h : handMade)
                if (h.get() == objects[g.index]) h.reset();
        } else if (how == "destroyed") {
            world.destroy(*objects[g.index]);
        } else if (how == "dropped") {
            tweens().removeTweensOf(*objects[g.index]);
        } else {
            // Starts at x = 2.5 in frame 16 and lasts half a second, so it ends in frame 46 and is
            // already missing from the first count: 40 - 4 - 1 = 35.
            tweens().moveTo(*objects[g.index], TweenTarget::xyz({-4, 0, 0}), linear(0.5f));
        }
    }
    auto stays = [&](size_t i) {
        for (const Going& g : going)
            if (g.index == i) return false;
        return true;
    };
    const std::uint64_t frames[] = {46, 76, 91};
    const float expected[] = {7.5f, 7.5f, 5.0f};
    for (size_t k = 0; k < std::size(frames); ++k) {
        stepTo(frames[k]);
        for (size_t i = 0; i < objects.size(); ++i) {
            if (stays(i)) {
                EXPECT_NEAR(at(i), expected[k], 1e-4f) << "object " << i << " at frame " << frames[k];
            }
        }
        EXPECT_EQ(tweens().activeCount(), 35u)
            << frames[k];  // 40, less the four gone; the replaced one ends at t = 0.75
        if (k == 0) {
            EXPECT_EQ(objects[21]->transform().position().x, 2.5f);  // dropped at t = 0.25
        }
    }
    EXPECT_EQ(at(39), -4.0f);
}

// The tweens all loop, so none completes during the measurement. The kinds are spread over the
// objects by i % 4, which takes move, scale, rotate and shake through the same check.
TEST_F(TweenTest, SteadyStateAdvanceDoesNotAllocate) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 50; ++i) {
        GameObject& o = world.createObject("o" + std::to_string(i));
        TweenOptions opt = linear(0.5f + 0.01f * static_cast<float>(i));
        opt.loop = i % 2 == 0 ? LoopMode::PingPong : LoopMode::Loop;
        switch (i % 4) {
            case 0:
                tweens().moveTo(o, TweenTarget::xyz({1, 2, 0}), opt);
                break;
            case 1:
                tweens().scaleTo(o, TweenTarget::xyz({2, 2, 1}), opt);
                break;
            case 2:
                tweens().rotateTo(o, {std::nullopt, std::nullopt, -20.0f}, opt);
                break;
            case 3:
                tweens().shakeRotation(o, {3, 3, 1}, opt);
                break;
        }
        objects.push_back(&o);
    }
    step();
    step();
    // The counter is created after the requests and two full frames, so that storage set up by
    // those is not counted.
    testing::AllocationCounter count;
    // Calls the tween service directly, with times that rise by a millisecond, so that allocations
    // elsewhere in a world frame cannot affect the result.
    for (int i = 0; i < 200; ++i) tweens().advance(frameTime(frame) + 0.001 * i);
    // Identical requests (a script asking every frame) do not allocate either.
    for (int i = 0; i < 50; i += 4) {
        // The options are computed by the same expression as before, so the duration is the same
        // float. A slightly different one would make this a replacement instead of an identical
        // request.
        TweenOptions opt = linear(0.5f + 0.01f * static_cast<float>(i));
        opt.loop = LoopMode::PingPong;
        tweens().moveTo(*objects[static_cast<size_t>(i)], TweenTarget::xyz({1, 2, 0}), opt);
    }
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(tweens().activeCount(), 50u);
}

// Dropped tweens are neither finished nor moved to their targets: running on to frame 61, when the
// move would have ended, leaves x at 0.
TEST_F(TweenTest, ClearDropsEverything) {
    GameObject& o = world.createObject("a");
    tweens().moveTo(o, TweenTarget::xyz({1, 0, 0}), linear(1));
    tweens().scaleTo(o, TweenTarget::xyz({2, 2, 2}), linear(1));
    tweens().clear();
    EXPECT_EQ(tweens().activeCount(), 0u);
    EXPECT_EQ(tweens().activeCountOf(o), 0u);
    stepTo(61);
    EXPECT_EQ(o.transform().position().x, 0.0f);
}

}  // namespace
}  // namespace engine
