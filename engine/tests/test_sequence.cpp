// The sequence scheduler on its own: a clock stepped by hand, no world.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/behaviour.h"
#include "engine/sequence.h"
#include "test_clock.h"

namespace engine {
namespace {

using testing::frameTime;

// Keeps its own copies of the two texts, because the handler is given string views that need not
// outlive the call.
struct Fault {
    const Behaviour* owner;
    std::string sequence;
    std::string what;
};

// Holds a scheduler whose time moves only when a test moves it. Frame f is at (f - 1) / 60
// seconds, so frame 1 is t = 0 and a wait of n / 60 s begun in frame f is due in frame f + n.
// Faults are collected instead of thrown, so a test has to look at them itself.
class SchedulerTest : public ::testing::Test {
protected:
    SequenceScheduler scheduler;
    std::vector<Fault> faults;
    std::uint64_t frame = 0;

    SchedulerTest() {
        scheduler.setFaultHandler([this](const Behaviour* owner, std::string_view seq, std::string_view what) {
            faults.push_back({owner, std::string(seq), std::string(what)});
        });
    }
    // Begins the next frame at 60 fps and resumes what is due.
    void step() {
        // The clock has to be set before the resume pass, which decides by it what is due.
        ++frame;
        scheduler.setClock(frameTime(frame), frame);
        scheduler.resumeDue();
    }
    // Goes through every frame in between, each with its own resume pass, and does nothing if f is
    // already reached.
    void stepTo(std::uint64_t f) {
        while (frame < f) step();
    }
    // Jumps straight to frame f without a resume pass, so a test can start runs in a known frame
    // and call resumeDue itself.
    void beginFrame(std::uint64_t f) {
        frame = f;
        scheduler.setClock(frameTime(frame), frame);
    }
};

// The tag is taken by value and so lives in the coroutine frame across the wait. The log is a
// reference and must outlive the run.
Sequence record(std::vector<std::string>& log, std::string tag, double wait) {
    log.push_back(tag + " begin");
    co_await seconds(wait);
    log.push_back(tag + " end");
}

TEST_F(SchedulerTest, FirstSegmentRunsInsideStart) {
    std::vector<std::string> log;
    beginFrame(1);
    // A nonzero id means the run is still alive after its first segment, here because it is
    // suspended in its wait.
    std::uint64_t id = scheduler.start(nullptr, "rec", record(log, "a", 1.0));
    EXPECT_NE(id, 0u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "a begin");
    EXPECT_EQ(scheduler.liveCount(), 1u);
}

TEST_F(SchedulerTest, OneSecondWaitFromFrameOneResumesAtFrameSixtyOne) {
    std::vector<std::uint64_t> resumedAt;
    // A lambda coroutine reaches its captures through the closure object, not through its own
    // frame. The closure must therefore stay alive as long as the run may be resumed, which is why
    // it is a named local and not a temporary.
    auto seq = [&]() -> Sequence {
        co_await seconds(1.0);
        resumedAt.push_back(scheduler.frame());
    };
    beginFrame(1);
    scheduler.start(nullptr, "s", seq());
    // A pass in the starting frame must leave the run alone; its due time is t = 1.0, that is 60 /
    // 60, frame 61.
    scheduler.resumeDue();
    stepTo(60);
    EXPECT_TRUE(resumedAt.empty());
    step();  // frame 61, t = 1.0 exactly
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_EQ(resumedAt[0], 61u);
    EXPECT_EQ(scheduler.liveCount(), 0u);
}

TEST_F(SchedulerTest, WaitResumesAtFirstFrameAtOrAfterDueDespiteRounding) {
    // Started at frame 8 (t = 7/60) a 0.5 s wait is due at 37/60, frame 38;
    // 7/60 + 0.5 and 37/60 need not be the same double.
    std::vector<std::uint64_t> resumedAt;
    auto seq = [&]() -> Sequence {
        co_await seconds(0.5);
        resumedAt.push_back(scheduler.frame());
        co_await seconds(0.1);
        resumedAt.push_back(scheduler.frame());
    };
    stepTo(8);
    scheduler.start(nullptr, "s", seq());
    stepTo(100);
    ASSERT_EQ(resumedAt.size(), 2u);
    EXPECT_EQ(resumedAt[0], 38u);
    // The second wait counts from the frame that resumed the first: 38 plus 6 frames for 0.1 s.
    EXPECT_EQ(resumedAt[1], 44u);
}

// A zero wait means "the next frame", whatever the number of passes in this one. If it were
// resumed in its own frame, a loop of zero waits could keep a single pass going forever.
TEST_F(SchedulerTest, ZeroWaitNeverResumesInItsStartingFrame) {
    int segments = 0;
    auto seq = [&]() -> Sequence {
        ++segments;
        co_await seconds(0);
        ++segments;
        co_await seconds(-3);  // negative: as 0
        ++segments;
    };
    beginFrame(5);
    scheduler.start(nullptr, "s", seq());
    scheduler.resumeDue();  // same frame: nothing
    scheduler.resumeDue();
    EXPECT_EQ(segments, 1);
    step();
    EXPECT_EQ(segments, 2);
    scheduler.resumeDue();  // the wait began in this frame
    EXPECT_EQ(segments, 2);
    step();
    EXPECT_EQ(segments, 3);
}

TEST_F(SchedulerTest, WaitBegunDuringResumePassWaitsForALaterFrame) {
    // A run resumed in frame f that waits 0 s is not resumed again in f even
    // by a second pass.
    int segments = 0;
    auto seq = [&]() -> Sequence {
        co_await seconds(0);
        ++segments;
        co_await seconds(0);
        ++segments;
    };
    // Frame 2 resumes the run once and it begins its second zero wait there; the extra pass finds
    // nothing to do, and frame 3 gives the second count.
    beginFrame(1);
    scheduler.start(nullptr, "s", seq());
    step();
    scheduler.resumeDue();
    EXPECT_EQ(segments, 1);
    step();
    EXPECT_EQ(segments, 2);
}

// Both runs have the same name and no owner, so the id is what tells them apart. The second starts
// at t = 0.5 and is due at 1.5, frame 91, without moving the first from frame 61.
TEST_F(SchedulerTest, StartingTwiceRunsTwoIndependentRuns) {
    std::vector<std::string> log;
    beginFrame(1);
    auto a = scheduler.start(nullptr, "rec", record(log, "a", 1.0));
    stepTo(31);  // t = 0.5
    auto b = scheduler.start(nullptr, "rec", record(log, "b", 1.0));
    EXPECT_NE(a, b);
    EXPECT_EQ(scheduler.liveCount(), 2u);
    stepTo(61);
    EXPECT_EQ(log, (std::vector<std::string>{"a begin", "b begin", "a end"}));
    stepTo(91);
    EXPECT_EQ(log, (std::vector<std::string>{"a begin", "b begin", "a end", "b end"}));
    EXPECT_EQ(scheduler.liveCount(), 0u);
}

// Zero is returned when no run is left to refer to: the sequence ended in its first segment, or
// there was no coroutine to start.
TEST_F(SchedulerTest, SequenceWithoutWaitFinishesInsideStart) {
    int ran = 0;
    auto seq = [&]() -> Sequence {
        ++ran;
        co_return;
    };
    beginFrame(1);
    EXPECT_EQ(scheduler.start(nullptr, "s", seq()), 0u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(scheduler.liveCount(), 0u);
    EXPECT_EQ(scheduler.start(nullptr, "s", Sequence{}), 0u);  // an empty one is refused
}

TEST_F(SchedulerTest, RunStartedDuringResumePassIsNotResumedInIt) {
    std::vector<std::string> log;
    auto outer = [&]() -> Sequence {
        co_await seconds(0);
        // Called from inside the resume pass, so the scheduler takes on a new run while it is
        // going through the old ones. The inner first segment runs at once in frame 2; its zero
        // wait holds it until frame 3.
        scheduler.start(nullptr, "inner", record(log, "inner", 0));
    };
    beginFrame(1);
    scheduler.start(nullptr, "outer", outer());
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"inner begin"}));
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"inner begin", "inner end"}));
}

TEST_F(SchedulerTest, EndRunsOfEndsOnlyThatOwnersRuns) {
    Behaviour a, b;
    std::vector<std::string> log;
    beginFrame(1);
    // All three runs share a name, so only the owner can separate them. Their waits end in frame
    // 7, well before the test stops at 20; a run of a left over would show up as an extra "end".
    scheduler.start(&a, "rec", record(log, "a", 0.1));
    scheduler.start(&a, "rec", record(log, "a2", 0.1));
    scheduler.start(&b, "rec", record(log, "b", 0.1));
    EXPECT_EQ(scheduler.liveCountOf(a), 2u);
    scheduler.endRunsOf(a);
    EXPECT_EQ(scheduler.liveCountOf(a), 0u);
    EXPECT_EQ(scheduler.liveCountOf(b), 1u);
    stepTo(20);
    EXPECT_EQ(log, (std::vector<std::string>{"a begin", "a2 begin", "b begin", "b end"}));
}

TEST_F(SchedulerTest, EndingFromInsideTheRunStopsItAtItsNextSuspension) {
    Behaviour owner;
    std::vector<std::string> log;
    auto seq = [&]() -> Sequence {
        log.push_back("one");
        co_await seconds(0.1);
        log.push_back("two");
        // The frame of a coroutine that is executing cannot be destroyed under it. The run is
        // ended here, but its code carries on to the next co_await, which then does not come back.
        scheduler.endRunsOf(owner);  // e.g. the object destroyed itself
        log.push_back("rest of segment");
        co_await seconds(0.1);
        log.push_back("never");
    };
    beginFrame(1);
    scheduler.start(&owner, "self", seq());
    stepTo(60);
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "rest of segment"}));
    EXPECT_EQ(scheduler.liveCount(), 0u);
}

TEST_F(SchedulerTest, EndingFromInsideTheFirstSegmentReturnsNoRun) {
    Behaviour owner;
    int after = 0;
    auto seq = [&]() -> Sequence {
        // This runs before start() has returned, so the run has to be known under its owner
        // already; otherwise there would be nothing to end and the zero wait would resume in frame
        // 2.
        scheduler.endRunsOf(owner);
        co_await seconds(0);
        ++after;
    };
    beginFrame(1);
    EXPECT_EQ(scheduler.start(&owner, "s", seq()), 0u);
    stepTo(10);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scheduler.liveCount(), 0u);
}

// Both runs are due in frame 31 and the killer, started first, goes first. By then the other is
// due in the very same pass, so the pass must notice that it has been ended and skip it.
TEST_F(SchedulerTest, OneRunEndingAnotherDuringThePass) {
    Behaviour a, b;
    std::vector<std::string> log;
    auto killer = [&]() -> Sequence {
        co_await seconds(0.5);
        scheduler.endRunsOf(b);
        log.push_back("killed b");
    };
    beginFrame(1);
    scheduler.start(&a, "killer", killer());
    scheduler.start(&b, "rec", record(log, "b", 0.5));  // due in the same frame, later in order
    stepTo(40);
    EXPECT_EQ(log, (std::vector<std::string>{"b begin", "killed b"}));
}

// An exception must not leave resumeDue, or the runs after the failing one would miss their turn.
// The second run shares the owner and still finishes, so a fault ends one run and not the owner's
// others.
TEST_F(SchedulerTest, ExceptionEndsTheRunAndReportsIt) {
    Behaviour owner;
    int after = 0;
    auto seq = [&]() -> Sequence {
        co_await seconds(0.1);
        throw std::runtime_error("no active object named \"comb1\"");
        co_await seconds(0.1);
        ++after;
    };
    std::vector<std::string> log;
    beginFrame(1);
    scheduler.start(&owner, "dot1fun", seq());
    scheduler.start(&owner, "rec", record(log, "other", 0.5));
    stepTo(60);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].owner, &owner);
    EXPECT_EQ(faults[0].sequence, "dot1fun");
    EXPECT_EQ(faults[0].what, "no active object named \"comb1\"");
    EXPECT_EQ(after, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"other begin", "other end"}));  // the others go on
}

TEST_F(SchedulerTest, ExceptionInFirstSegmentIsReported) {
    auto seq = []() -> Sequence {
        // An int has no what(), so the handler gets a fixed text. The co_return below is not
        // reached but makes the lambda a coroutine; without it the exception would be thrown by
        // the call seq(), before start() is entered.
        throw 42;
        co_return;
    };
    beginFrame(1);
    EXPECT_EQ(scheduler.start(nullptr, "boom", seq()), 0u);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].sequence, "boom");
    EXPECT_EQ(faults[0].what, "an unknown exception");
}

TEST_F(SchedulerTest, EndAllEndsEverything) {
    Behaviour a;
    std::vector<std::string> log;
    beginFrame(1);
    scheduler.start(&a, "rec", record(log, "a", 1));
    scheduler.start(nullptr, "rec", record(log, "b", 1));
    // Ends runs with and without an owner alike. The two log entries expected at the end are the
    // two "begin" lines.
    scheduler.endAll();
    EXPECT_EQ(scheduler.liveCount(), 0u);
    stepTo(100);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SchedulerTest, DumpListsLiveRunsByName) {
    std::vector<std::string> log;
    beginFrame(1);
    // Started at t = 0, so each due time equals its wait; the dump gives the absolute time with
    // three decimals. Without an owner the line has just the name. At frame 31, t = 0.5, the
    // second run is over and drops out of the list.
    scheduler.start(nullptr, "playwork", record(log, "a", 2));
    scheduler.start(nullptr, "levelchng", record(log, "b", 0.5));
    auto lines = scheduler.dump();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "playwork due at 2.000");
    EXPECT_EQ(lines[1], "levelchng due at 0.500");
    stepTo(31);
    EXPECT_EQ(scheduler.dump(), (std::vector<std::string>{"playwork due at 2.000"}));
}

TEST_F(SchedulerTest, DestroyingTheSchedulerDestroysSuspendedFrames) {
    // Leak-checked under the sanitizer build: the frames and their locals go.
    auto scheduler2 = std::make_unique<SequenceScheduler>();
    auto seq = []() -> Sequence {
        // A hundred characters do not fit in the string's internal buffer, so each suspended frame
        // owns heap memory that leaks unless the frame is properly destroyed.
        std::string local(100, 'x');
        co_await seconds(10);
        local += "y";
    };
    scheduler2->start(nullptr, "s", seq());
    scheduler2->start(nullptr, "s", seq());
    EXPECT_EQ(scheduler2->liveCount(), 2u);
    scheduler2.reset();
}

// Adds 2 to the counter over its life: once in the frame after its start, and once 3 frames later
// for the 0.05 s.
Sequence twoWaits(int& counter) {
    co_await seconds(0);
    ++counter;
    co_await seconds(0.05);
    ++counter;
}

TEST_F(SchedulerTest, SteadyStateStartAndResumeDoNotAllocate) {
    int counter = 0;
    // Twenty runs need 4 frames to finish and get 6, so a cycle leaves nothing alive and the next
    // one starts from the same state.
    auto cycle = [&] {
        for (int i = 0; i < 20; ++i) scheduler.start(nullptr, "twoWaits", twoWaits(counter));
        for (int f = 0; f < 6; ++f) step();
    };
    cycle();  // warm-up: the pools and vectors grow to their peak
    ASSERT_EQ(counter, 40);
    ASSERT_EQ(scheduler.liveCount(), 0u);
    // Counting starts after the warm-up, when the storage for 20 runs at once is already there.
    // Each later cycle needs no more than that, so one single allocation means that something is
    // not reused.
    testing::AllocationCounter count;
    for (int round = 0; round < 10; ++round) cycle();
    EXPECT_EQ(count.allocations(), 0u);
    // 11 cycles of 20 runs with 2 counts each, the warm-up included.
    EXPECT_EQ(counter, 440);
}

// --- a sequence awaiting another ----------------------------------------------

Sequence awaiting(std::vector<std::string>& log, double innerWait) {
    log.push_back("outer begin");
    // The inner sequence is a temporary of this expression, so it is kept in the outer frame until
    // the co_await is over. Destroying the outer frame in mid-wait therefore destroys the inner
    // one too.
    co_await record(log, "inner", innerWait);
    log.push_back("outer at " + std::to_string(innerWait));
    co_await record(log, "second", 0.0);
    log.push_back("outer end");
}

// The scheduler sees a single run whose innermost sequence is the one that waits. When that one
// ends, control goes back to the awaiter within the same resume, so nesting costs no extra frame.
TEST_F(SchedulerTest, AnAwaitedSequenceRunsInsideTheRunAndTheAwaiterGoesOnWhenItEnds) {
    std::vector<std::string> log;
    beginFrame(1);
    const std::uint64_t id = scheduler.start(nullptr, "outer", awaiting(log, 0.5));
    EXPECT_NE(id, 0u);
    // The awaited one's first segment runs at once, inside the start.
    EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "inner begin"}));
    EXPECT_EQ(scheduler.liveCount(), 1u);  // one run, not two
    stepTo(30);
    EXPECT_EQ(log.size(), 2u);
    step();  // frame 31, t = 0.5: the inner wait is due; the outer goes on in the same frame
    EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer at 0.500000",
                                             "second begin"}));
    step();  // a zero wait resumes in the next frame, never in its own
    EXPECT_EQ(log.back(), "outer end");
    // The inner end and the outer end both come in frame 32, in that order.
    EXPECT_EQ(log[log.size() - 2], "second end");
    EXPECT_EQ(scheduler.liveCount(), 0u);
    EXPECT_TRUE(faults.empty());
}

// Awaiting a sequence that does not wait is like a plain call: the awaiter goes straight on. Both
// awaits fit in the first segment, so start() has no run to return.
TEST_F(SchedulerTest, AnAwaitedSequenceWithoutAWaitGoesOnInTheSameSegment) {
    std::vector<std::string> log;
    auto instant = [&]() -> Sequence {
        log.push_back("instant");
        co_return;
    };
    auto outer = [&]() -> Sequence {
        co_await instant();
        co_await instant();
        log.push_back("outer end");
    };
    beginFrame(1);
    EXPECT_EQ(scheduler.start(nullptr, "outer", outer()), 0u);  // finished inside the start
    EXPECT_EQ(log, (std::vector<std::string>{"instant", "instant", "outer end"}));
}

// The exception leaves the inner sequence through the outer's co_await, and since nothing catches
// it there it ends the whole run. It is reported once, under the name and owner given to start(),
// as the inner sequence has none of its own.
TEST_F(SchedulerTest, AFaultInAnAwaitedSequenceEndsTheRunUnderTheRunsName) {
    Behaviour owner;
    std::vector<std::string> log;
    auto inner = [&]() -> Sequence {
        co_await seconds(0.1);
        throw std::runtime_error("no active object named \"arrow_1\"");
    };
    auto outer = [&]() -> Sequence {
        co_await inner();
        log.push_back("never");
    };
    beginFrame(1);
    scheduler.start(&owner, "work1", outer());
    stepTo(60);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].owner, &owner);
    EXPECT_EQ(faults[0].sequence, "work1");
    EXPECT_EQ(faults[0].what, "no active object named \"arrow_1\"");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scheduler.liveCount(), 0u);
}

// The fault handler hears of an exception only when it leaves the outermost sequence. Caught at
// the co_await, it leaves the run alive and able to wait again.
TEST_F(SchedulerTest, TheAwaiterMayCatchWhatAnAwaitedSequenceThrows) {
    std::vector<std::string> log;
    auto inner = []() -> Sequence {
        co_await seconds(0.1);
        throw std::runtime_error("missing");
    };
    auto outer = [&]() -> Sequence {
        try {
            co_await inner();
        } catch (const std::runtime_error& e) {
            log.push_back(std::string("caught ") + e.what());
        }
        // This wait stands after the handler because C++ does not allow co_await inside a catch
        // block.
        co_await seconds(0.1);
        log.push_back("outer end");
    };
    beginFrame(1);
    scheduler.start(nullptr, "outer", outer());
    stepTo(30);
    EXPECT_EQ(log, (std::vector<std::string>{"caught missing", "outer end"}));
    EXPECT_TRUE(faults.empty());
}

TEST_F(SchedulerTest, EndingARunWhileAnAwaitedSequenceWaitsEndsBoth) {
    // Leak-checked under the sanitizer build: both frames and their locals go.
    Behaviour owner;
    std::vector<std::string> log;
    auto inner = [&]() -> Sequence {
        std::string local(100, 'i');
        co_await seconds(1);
        log.push_back("inner end");
    };
    auto outer = [&]() -> Sequence {
        std::string local(100, 'o');
        co_await inner();
        log.push_back("outer end");
    };
    beginFrame(1);
    scheduler.start(&owner, "outer", outer());
    scheduler.start(&owner, "outer", outer());
    step();
    // The outer frames are suspended on the inner ones, which hold the waits; ending the runs has
    // to take down both levels.
    scheduler.endRunsOf(owner);
    EXPECT_EQ(scheduler.liveCount(), 0u);
    // Frame 120 is past the 1 s wait, so a frame that had survived would have written to the log
    // by now.
    stepTo(120);
    EXPECT_TRUE(log.empty());
    auto scheduler2 = std::make_unique<SequenceScheduler>();
    scheduler2->start(nullptr, "outer", outer());
    scheduler2.reset();  // destroyed while the inner one waits
}

// Shows how an awaitable outside the time waits works with the scheduler: it parks the run, keeps
// the run and its id, and later passes both to resumeParked.
TEST_F(SchedulerTest, AParkedRunWaitsForItsEventNotForATime) {
    std::vector<std::string> log;
    SequenceRun* parked = nullptr;
    // Hands the run out to the test and tells the scheduler that no time applies. await_ready
    // returns false so that the coroutine does suspend and await_suspend is called.
    struct Park {
        SequenceRun** out;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Sequence::Handle h) const noexcept {
            *out = h.promise().run;
            (*out)->scheduler->park(**out);
        }
        void await_resume() const noexcept {}
    };
    auto seq = [&]() -> Sequence {
        co_await Park{&parked};
        log.push_back("resumed at " + std::to_string(scheduler.frame()));
    };
    beginFrame(1);
    const std::uint64_t id = scheduler.start(nullptr, "parked", seq());
    // Already set here, because the first segment, with the park in it, ran inside start().
    ASSERT_NE(parked, nullptr);
    stepTo(100);
    EXPECT_TRUE(log.empty());                 // no time makes it due
    scheduler.resumeParked(*parked, id + 1);  // another id: not this run
    EXPECT_TRUE(log.empty());
    // Resumes the run inside this call, without a new frame, so it logs frame 100.
    scheduler.resumeParked(*parked, id);
    EXPECT_EQ(log, (std::vector<std::string>{"resumed at 100"}));
    // The pointer is still used after the run has ended, so a waker may hold on to it; the id is
    // what shows that its run is gone.
    scheduler.resumeParked(*parked, id);  // ended: nothing
    EXPECT_EQ(log.size(), 1u);
}

TEST(AllocationCounter, CountsThisThreadsAllocations) {
    testing::AllocationCounter count;
    // Too long for the string's internal buffer, so it has to allocate at least once.
    std::string s(100, 'x');
    EXPECT_EQ(s.size(), 100u);
    EXPECT_GE(count.allocations(), 1u);
}

// Calling a sequence function creates a suspended frame and runs none of its body. The Sequence
// object owns that frame until it is started, a move passes the ownership on, and a frame that is
// not started is destroyed with its owner.
TEST(SequenceObject, UnstartedSequenceDestroysItsFrame) {
    bool ran = false;
    {
        auto seq = [&]() -> Sequence {
            ran = true;
            co_return;
        };
        Sequence s = seq();
        EXPECT_TRUE(s.valid());
        Sequence moved = std::move(s);
        EXPECT_FALSE(s.valid());
        EXPECT_TRUE(moved.valid());
        // After this, moved owns a second frame, which goes at the end of the block; neither body
        // has run.
        moved = seq();  // the first frame is destroyed here
    }
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace engine

// --- through the world: sequences of behaviours ------------------------------

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {
namespace {

// A behaviour whose sequences are registered by name, so that startSequence can find them. Its log
// is what the tests compare, and it goes away with the behaviour.
class Stepper : public ScriptBehaviour<Stepper> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Stepper>("Stepper")
                                              .sequence("playwork", &Stepper::playwork)
                                              .sequence("missing", &Stepper::missing)
                                              .sequence("selfDestroy", &Stepper::selfDestroy)
                                              .build();
        return cls;
    }
    std::vector<std::string> log;
    Sequence playwork() {
        // The number is kept in the coroutine frame, so overlapping runs each log their own at the
        // end, although runs has moved on.
        int n = ++runs;
        log.push_back("begin " + std::to_string(n) + " at " + std::to_string(world().frame()));
        co_await seconds(1);
        log.push_back("end " + std::to_string(n) + " at " + std::to_string(world().frame()));
    }
    Sequence missing() {
        // Puts the failure in a resumed segment, so the error comes up during a world frame and
        // not in startSequence.
        co_await seconds(0.5);
        get("comb1").setActive(false);  // no such object: ContentError
        log.push_back("never");
    }
    Sequence selfDestroy() {
        co_await seconds(0.1);
        // The behaviour and its log can still be used in the rest of this segment, because the
        // object is freed at the end of the frame and not here. The next wait is where the run
        // stops.
        world().destroy(object());
        log.push_back("after destroy");
        co_await seconds(0.1);
        log.push_back("never");
    }
    int runs = 0;
};

class WorldSequenceTest : public ::testing::Test {
protected:
    World world;
    CaptureSink capture;
    std::uint64_t frame = 0;
    GameObject* object = nullptr;
    Stepper* stepper = nullptr;

    WorldSequenceTest() {
        world.log().addSink(&capture);
        // The object and its behaviour exist before the first step, so each test starts right
        // after frame 1, at t = 0, with both already through one frame.
        object = &world.createObject("spascene");
        stepper = &object->addBehaviour<Stepper>();
        step();
    }
    void step() {
        ++frame;
        world.runFrame(testing::frameTime(frame));
    }
    void stepTo(std::uint64_t f) {
        while (frame < f) step();
    }
};

TEST_F(WorldSequenceTest, StartedTwiceByNameRunsTwice) {
    stepper->startSequence("playwork");  // between frames 1 and 2: t = 0
    stepTo(31);
    stepper->startSequence("playwork");  // t = 0.5
    EXPECT_EQ(world.sequences().liveCountOf(*stepper), 2u);
    stepTo(100);
    // Starts made between frames count as in the last frame run: 1 and 31. Each then ends 60
    // frames later, at 61 and 91.
    EXPECT_EQ(stepper->log, (std::vector<std::string>{"begin 1 at 1", "begin 2 at 31", "end 1 at 61", "end 2 at 91"}));
}

TEST_F(WorldSequenceTest, DeactivatingEndsRunsDisablingDoesNot) {
    stepper->startSequence("playwork");
    stepper->setEnabled(false);
    stepTo(61);
    EXPECT_EQ(stepper->log.size(), 2u);  // ran to its end while disabled
    stepper->setEnabled(true);
    stepper->startSequence("playwork");
    object->setActive(false);
    // Deactivating ends the runs at once, not in the next frame, and activating the object again
    // does not bring them back.
    EXPECT_EQ(world.sequences().liveCount(), 0u);
    object->setActive(true);
    stepTo(200);
    EXPECT_EQ(stepper->log.size(), 3u);  // the second run never ended
}

TEST_F(WorldSequenceTest, MissingObjectInsideASequenceLogsOneErrorAndEndsThatRun) {
    stepper->startSequence("missing");
    stepper->startSequence("playwork");
    stepTo(100);
    int errors = 0;
    for (const auto& line : capture.lines()) {
        // Other levels may be logged too; the one error must name the sequence, the missing object
        // and the type. The playwork run of the same behaviour goes on to its end.
        if (line.level != LogLevel::Error) continue;
        ++errors;
        EXPECT_NE(line.message.find("missing"), std::string::npos) << line.message;
        EXPECT_NE(line.message.find("comb1"), std::string::npos) << line.message;
        EXPECT_NE(line.message.find("Stepper"), std::string::npos) << line.message;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(stepper->log, (std::vector<std::string>{"begin 1 at 1", "end 1 at 61"}));
    EXPECT_EQ(world.sequences().liveCount(), 0u);
}

TEST_F(WorldSequenceTest, DestroyingItsOwnObjectFromInsideASequence) {
    stepper->startSequence("selfDestroy");
    stepTo(30);
    // The stepper went with its object around frame 7, so its pointer must not be used here; the
    // test looks at the world instead of the log.
    EXPECT_EQ(world.find("spascene"), nullptr);
    EXPECT_EQ(world.sequences().liveCount(), 0u);
}

TEST_F(WorldSequenceTest, DumpNamesTheRunTheObjectAndTheType) {
    stepper->startSequence("playwork");
    EXPECT_EQ(world.sequences().dump(), (std::vector<std::string>{"playwork on spascene (Stepper) due at 1.000"}));
}

// A sequence that holds another object and another behaviour across a wait
// holds them by Ref: once they are gone (the behaviour removed, the object
// destroyed, each freed at the end of that frame) it sees them as dead, and
// using one is a ContentError that ends the run, never a dangling access.
class Holder : public Behaviour {
public:
    std::vector<std::string> log;
    // The Refs are taken by value and so live in the coroutine frame. Both are checked again after
    // each wait, since what they refer to can go at any time in between.
    Sequence watch(Ref<GameObject> object, Ref<Stepper> stepper) {
        for (int i = 0; i < 3; ++i) {
            log.push_back(std::string(object ? "object" : "no object") + ", " + (stepper ? "stepper" : "no stepper"));
            co_await seconds(0.5);
        }
        // Reached after three waits of 0.5 s, in frame 91 for a run started at t = 0.
        stepper->startSequence("playwork");  // gone: ContentError
        log.push_back("never");
    }
};

TEST_F(WorldSequenceTest, ObjectsAndBehavioursHeldAcrossAWaitAreSeenDeadOnceGone) {
    GameObject& comb = world.createObject("comb1");
    Holder& holder = world.createObject("holder").addBehaviour<Holder>();
    // Holder describes no sequences by name, so the coroutine object is passed to run() directly;
    // the name given here is the one the error shows.
    holder.run(holder.watch(comb.ref(), refTo(*stepper)), "watch");
    stepTo(10);
    world.destroy(comb);
    // The two Refs die in different ways: one object is destroyed whole, while the other stays and
    // loses just its behaviour.
    object->removeBehaviour(*stepper);
    stepTo(100);
    EXPECT_EQ(holder.log,
              (std::vector<std::string>{"object, stepper", "no object, no stepper", "no object, no stepper"}));
    // One line in the whole log, at any level: seeing dead Refs is silent, and only using one is
    // reported.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].message.find("sequence watch: a scene field refers to a destroyed object"),
              std::string::npos)
        << capture.lines()[0].message;
}

}  // namespace
}  // namespace engine
