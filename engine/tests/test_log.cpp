// The debug log, and the small services next to it: the random source, the
// main-thread queue, the asset table.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "engine/app.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/random.h"

namespace engine {
namespace {

TEST(Log, LevelsAndSinks) {
    Log log;
    CaptureSink a, b;
    log.addSink(&a);
    log.info("Grid call");
    log.addSink(&b);
    // Adding a sink twice must not double its lines. With one registration b gets the warning, the
    // error and "later", which makes the 3 checked below.
    log.addSink(&b);  // once only
    log.warning("btnchk");
    log.error("Default Banner");
    log.removeSink(&a);
    log.info("later");
    ASSERT_EQ(a.lines().size(), 3u);
    EXPECT_EQ(a.lines()[0].level, LogLevel::Info);
    EXPECT_EQ(a.lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(a.lines()[2].level, LogLevel::Error);
    EXPECT_EQ(a.lines()[2].message, "Default Banner");
    // "Grid call" is not among them: a line that already had a sink is not replayed to one added
    // afterwards.
    EXPECT_EQ(b.lines().size(), 3u);
    EXPECT_EQ(b.count("later"), 1);
    EXPECT_TRUE(b.contains("btnchk"));
    EXPECT_FALSE(b.contains("btn"));  // exact lines only
    b.clear();
    EXPECT_TRUE(b.lines().empty());
    EXPECT_EQ(logLevelName(LogLevel::Info), "info");
    EXPECT_EQ(logLevelName(LogLevel::Warning), "warning");
    EXPECT_EQ(logLevelName(LogLevel::Error), "error");
}

TEST(Log, StderrSinkWritesTaggedLines) {
    StderrSink sink;
    ::testing::internal::CaptureStderr();
    sink.write(LogLevel::Warning, "hello");
    sink.write(LogLevel::Info, "there");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[warning] hello\n[info] there\n");
}

TEST(Log, SinkMayRemoveItselfWhileWriting) {
    Log log;
    // Leaves the log from inside its own write, while the log is going through its sinks. The sink
    // behind it must be neither skipped nor called twice, so it ends with both lines.
    struct OneShot : LogSink {
        Log* log;
        int n = 0;
        void write(LogLevel, std::string_view) override {
            ++n;
            log->removeSink(this);
        }
    } once;
    once.log = &log;
    CaptureSink after;
    log.addSink(&once);
    log.addSink(&after);
    log.info("a");
    log.info("b");
    EXPECT_EQ(once.n, 1);
    EXPECT_EQ(after.lines().size(), 2u);
}

TEST(Log, LinesWrittenBeforeAnySinkWaitForTheFirstSinks) {
    Log log;
    log.error("store: corrupt");  // no sink yet: held
    log.warning("second");
    CaptureSink trace, stderrSink, late;
    log.addSink(&trace);
    log.info("with a sink");  // reaches the sinks there are, and is not held
    log.addSink(&stderrSink);
    // Held lines go to each sink added before dropHeld, not just to the first, and come in their
    // original order. The trace has 3 lines because it was there for the direct one; the other has
    // 2.
    for (const CaptureSink* sink : {&trace, &stderrSink}) {
        ASSERT_GE(sink->lines().size(), 2u);
        EXPECT_EQ(sink->lines()[0].level, LogLevel::Error);
        EXPECT_EQ(sink->lines()[0].message, "store: corrupt");
        EXPECT_EQ(sink->lines()[1].message, "second");
    }
    EXPECT_EQ(trace.lines().size(), 3u);
    EXPECT_EQ(stderrSink.lines().size(), 2u);
    ASSERT_EQ(log.held().size(), 2u);
    // Ends the holding for good. A sink added afterwards gets no old lines, and a line written
    // with no sink left is lost, not held again.
    log.dropHeld();
    EXPECT_TRUE(log.held().empty());
    log.addSink(&late);
    EXPECT_TRUE(late.lines().empty());
    log.removeSink(&trace);
    log.removeSink(&stderrSink);
    log.removeSink(&late);
    log.info("lost");  // holding is over
    EXPECT_TRUE(log.held().empty());
}

TEST(Log, AtMostSoManyLinesAreHeld) {
    Log log;
    // Ten lines more than fit: the first ones are kept and the last ten dropped.
    for (std::size_t k = 0; k < Log::kMaxHeld + 10; ++k) log.info("line " + std::to_string(k));
    EXPECT_EQ(log.held().size(), Log::kMaxHeld);
    EXPECT_EQ(log.held().front().message, "line 0");
}

TEST(Random, DeterministicPerSeed) {
    Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        auto x = a.next();
        EXPECT_EQ(x, b.next());
        // A comparison of fixed seeds, so the result is the same on each run and cannot fail by
        // chance.
        EXPECT_NE(x, c.next());
    }
    a.reseed(7);
    b.reseed(7);
    EXPECT_EQ(a.next(), b.next());
    // Some simple generators stay at zero forever when their state is zero, so this seed must
    // still give a usable state.
    Random zero(0);
    EXPECT_NE(zero.next(), 0u);
}

TEST(Random, UnitAndRangeBounds) {
    Random r(1);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        float u = r.unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        sum += u;
        float v = r.range(-3.0f, 3.0f);
        ASSERT_GE(v, -3.0f);
        // The upper bound is excluded, also after the rounding of the scaling to the range.
        ASSERT_LT(v, 3.0f);
    }
    // The mean of 10000 uniform values strays by about 0.003, so 0.02 leaves ample room.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    // An empty range gives its bound.
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(AppServices, DrainRunsPostedTasksInOrderAndLaterPostsNextTime) {
    AppServices app;
    std::vector<int> ran;
    app.post([&] { ran.push_back(1); });
    app.post([&] {
        ran.push_back(2);
        // Posting from inside a task must neither block nor extend the running drain; otherwise a
        // task that posts itself again would never let the frame go on.
        app.post([&] { ran.push_back(3); });  // during the drain: next drain
    });
    app.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    app.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    app.drain();
    EXPECT_EQ(ran.size(), 3u);
}

TEST(AppServices, PostFromOtherThreads) {
    AppServices app;
    std::atomic<int> posted{0};
    // A plain int is enough: the tasks run inside drain(), which only this thread calls, while the
    // posting threads raise just the atomic.
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                app.post([&] { ++ran; });
                // Raised after the post, so once 4000 is seen each task is already in the queue.
                ++posted;
            }
        });
    while (posted < 4000) app.drain();
    for (auto& th : threads) th.join();
    // Collects what was posted after the last drain of the loop had taken its tasks.
    app.drain();
    EXPECT_EQ(ran, 4000);
}

TEST(AppServices, ThrowingTaskKeepsTheRest) {
    AppServices app;
    std::vector<int> ran;
    app.post([&] { ran.push_back(1); });
    app.post([] { throw std::runtime_error("boom"); });
    app.post([&] { ran.push_back(3); });
    // The exception reaches the caller. The failed task is used up and the one behind it stays
    // queued, so the next drain runs 3 without repeating 1 or throwing again.
    EXPECT_THROW(app.drain(), std::runtime_error);
    app.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(AppServices, UrlsQuitReachability) {
    AppServices app;
    app.openUrl("market://details?id=x");
    EXPECT_EQ(app.openedUrls(), (std::vector<std::string>{"market://details?id=x"}));
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    EXPECT_TRUE(app.quitRequested());
    EXPECT_TRUE(app.internetReachable());
    app.setInternetReachable(false);
    EXPECT_FALSE(app.internetReachable());
}

TEST(AssetTable, InternsByNameWithStablePointers) {
    AssetTable assets;
    Sprite a = assets.addSprite("title.svg", "/c/sprites/title.svg");
    // A thousand additions would move the entries of a plain growing array. The pointer taken
    // first must stay valid, since sprites are held as pointers.
    for (int i = 0; i < 1000; ++i) assets.addSprite("s" + std::to_string(i) + ".svg", "/x");
    EXPECT_EQ(assets.sprite("title.svg"), a);
    EXPECT_EQ(a->name, "title.svg");
    // The name alone is the key: a second add under another path returns the existing entry.
    EXPECT_EQ(assets.addSprite("title.svg", "/other"), a);
    EXPECT_EQ(assets.sprite("none.svg"), nullptr);
    Sound s = assets.addSound("click.wav", "/c/sounds/click.wav", 0.25);
    EXPECT_EQ(assets.sound("click.wav"), s);
    EXPECT_EQ(s->lengthSeconds, 0.25);
    // Sprites and sounds are looked up separately, so a sprite's name finds no sound.
    EXPECT_EQ(assets.sound("title.svg"), nullptr);
}

}  // namespace
}  // namespace engine
