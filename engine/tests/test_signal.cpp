// The one subscriber list: order, ids, scoped subscriptions, changes while it
// is raised, a handler that throws, the signal going during its own raise,
// and raising without allocating.
#include "engine/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "alloc_counter.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

static_assert(!std::is_copy_constructible_v<Signal<>> && !std::is_copy_assignable_v<Signal<>>,
              "a copy would share the handlers");

TEST(Signal, CallsItsHandlersInTheOrderTheySubscribedWithTheArguments) {
    Signal<int, const std::string&> signal;
    Journal j;
    signal.raise(0, "nobody");  // empty: nothing happens
    EXPECT_TRUE(signal.empty());
    const Signal<int, const std::string&>::Id first =
        signal.subscribe([&](int n, const std::string& s) { j.push_back("a " + std::to_string(n) + s); });
    const Signal<int, const std::string&>::Id second =
        signal.subscribe([&](int n, const std::string& s) { j.push_back("b " + std::to_string(n) + s); });
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(signal.subscribe(nullptr), 0u);  // an empty handler is not added
    EXPECT_EQ(signal.subscriberCount(), 2u);
    signal.raise(1, "x");
    signal.unsubscribe(first);
    signal.unsubscribe(first);  // again: harmless
    signal.unsubscribe(12345);  // unknown: harmless
    signal.unsubscribe(0);      // the id of no handler: harmless
    signal.raise(2, "y");
    EXPECT_EQ(j, (Journal{"a 1x", "b 1x", "b 2y"}));
    EXPECT_EQ(signal.subscriberCount(), 1u);
}

TEST(Signal, AScopedSubscriptionEndsWithItsHandleAndMayOutliveTheSignal) {
    Signal<> signal;
    Journal j;
    {
        Signal<>::Subscription scoped = signal.subscribeScoped([&] { j.push_back("scoped"); });
        EXPECT_TRUE(scoped.active());
        signal.raise();
    }
    signal.raise();  // the handle went: so did its handler
    EXPECT_EQ(j, (Journal{"scoped"}));
    EXPECT_TRUE(signal.empty());

    Signal<>::Subscription moved;
    {
        Signal<>::Subscription first = signal.subscribeScoped([&] { j.push_back("moved"); });
        moved = std::move(first);  // the handler follows the handle
    }
    signal.raise();
    moved.reset();
    moved.reset();  // twice: harmless
    signal.raise();
    EXPECT_EQ(j, (Journal{"scoped", "moved"}));
    EXPECT_FALSE(signal.subscribeScoped(nullptr).active());

    // A handle whose signal has gone does nothing when it goes.
    Signal<>::Subscription orphan;
    {
        Signal<> gone;
        orphan = gone.subscribeScoped([] {});
        EXPECT_TRUE(orphan.active());
    }
    EXPECT_FALSE(orphan.active());
    orphan.reset();
}

// Changes made by a handler: one removed before its turn is not called, one
// removing itself finishes its call, one added waits for the next raise.
TEST(Signal, ChangesDuringARaiseFollowTheOrderOfTheRaise) {
    Signal<> signal;
    Journal j;
    Signal<>::Id later = 0;
    Signal<>::Id self = 0;
    Signal<>::Subscription scoped;
    signal.subscribe([&] {
        j.push_back("first");
        signal.unsubscribe(later);  // before its turn: not called
        scoped.reset();             // likewise, through its handle
        signal.subscribe([&] { j.push_back("added"); });
    });
    self = signal.subscribe([&] {
        signal.unsubscribe(self);  // itself: this call still completes
        j.push_back("self");
    });
    later = signal.subscribe([&] { j.push_back("later"); });
    scoped = signal.subscribeScoped([&] { j.push_back("scoped"); });
    signal.raise();
    EXPECT_EQ(j, (Journal{"first", "self"}));
    EXPECT_EQ(signal.subscriberCount(), 2u);  // first, added
    j.clear();
    signal.raise();
    EXPECT_EQ(j, (Journal{"first", "added"}));  // the one the first adds now waits in its turn
    EXPECT_EQ(signal.subscriberCount(), 3u);
}

TEST(Signal, AHandlerThatThrowsEndsTheRaiseAndLeavesTheListWhole) {
    Signal<> signal;
    Journal j;
    Signal<>::Id removed = 0;
    signal.subscribe([&] { j.push_back("before"); });
    signal.subscribe([&] {
        signal.unsubscribe(removed);
        throw std::runtime_error("boom");
    });
    removed = signal.subscribe([&] { j.push_back("removed"); });
    signal.subscribe([&] { j.push_back("after"); });
    EXPECT_THROW(signal.raise(), std::runtime_error);
    EXPECT_EQ(j, (Journal{"before"}));
    // The raise is over: the one removed during it is gone, the rest stay.
    EXPECT_EQ(signal.subscriberCount(), 3u);

    // each() lets a caller go on past a handler that throws (as a button
    // reports a listener's fault and runs the next).
    j.clear();
    int faults = 0;
    signal.each([&](const Signal<>::Handler& h) {
        try {
            h();
        } catch (const std::runtime_error&) {
            ++faults;
        }
    });
    EXPECT_EQ(j, (Journal{"before", "after"}));
    EXPECT_EQ(faults, 1);
}

TEST(Signal, AHandlerMayDestroyTheSignalItIsCalledFrom) {
    auto signal = std::make_unique<Signal<>>();
    Journal j;
    signal->subscribe([&] {
        j.push_back("destroys");
        signal.reset();
    });
    signal->subscribe([&] { j.push_back("next"); });  // still called: the raise had begun
    signal->raise();
    EXPECT_EQ(signal, nullptr);
    EXPECT_EQ(j, (Journal{"destroys", "next"}));
}

TEST(Signal, AMovedSignalTakesItsHandlersAndLeavesAnEmptyOneBehind) {
    Signal<> a;
    Journal j;
    Signal<>::Subscription scoped = a.subscribeScoped([&] { j.push_back("a"); });
    Signal<> b = std::move(a);
    b.raise();
    a.raise();  // NOLINT(bugprone-use-after-move): the moved-from signal is empty and usable
    EXPECT_TRUE(a.empty());
    a.subscribe([&] { j.push_back("new in a"); });
    a.raise();
    scoped.reset();  // follows the handler into b
    b.raise();
    EXPECT_EQ(j, (Journal{"a", "new in a"}));
}

TEST(Signal, NeitherMakingNorRaisingAllocates) {
    int calls = 0;
    std::vector<Signal<int>> many(3);
    Signal<int> full;
    full.subscribe([&](int n) { calls += n; });
    full.subscribe([&](int n) { calls += 2 * n; });
    std::uint64_t allocations = 0;
    {
        testing::AllocationCounter counter;
        Signal<int> unused;  // a signal nobody subscribes to costs nothing
        for (int i = 0; i < 100; ++i) {
            unused.raise(i);
            for (const Signal<int>& s : many) s.raise(i);
            full.raise(1);
        }
        allocations = counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(calls, 300);
}

}  // namespace
}  // namespace engine
