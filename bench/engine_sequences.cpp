// Timed sequences: start (first segment run inside start) and resume.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/frame_clock.h"
#include "engine/sequence.h"

namespace {

using namespace engine;

Sequence finishesAtOnce(int& counter) {
    ++counter;
    co_return;
}

Sequence waitsOnce(int& counter) {
    ++counter;
    co_await seconds(1.0);
    ++counter;
}

Sequence forEver(int& counter) {
    for (;;) {
        ++counter;
        co_await seconds(0);
    }
}

// start() of a sequence that ends in its first segment: frame from the pool,
// run record, first segment, frame back to the pool.
void BM_SequenceStartFinish(benchmark::State& state) {
    SequenceScheduler scheduler;
    int counter = 0;
    for (auto _ : state) scheduler.start(nullptr, "s", finishesAtOnce(counter));
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SequenceStartFinish);

// start() of a sequence that then waits; batches of 1,000 live runs, ended
// together (the end is included, amortised).
void BM_SequenceStartWait(benchmark::State& state) {
    SequenceScheduler scheduler;
    int counter = 0;
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) scheduler.start(nullptr, "s", waitsOnce(counter));
        scheduler.endAll();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_start"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBatch * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequenceStartWait);

// resumeDue() with N live runs that all resume every frame.
void BM_SequenceResume(benchmark::State& state) {
    SequenceScheduler scheduler;
    int counter = 0;
    const int n = static_cast<int>(state.range(0));
    std::uint64_t frame = 1;
    scheduler.setClock(0.0, frame);
    for (int i = 0; i < n; ++i) scheduler.start(nullptr, "s", forEver(counter));
    for (auto _ : state) {
        ++frame;
        scheduler.setClock(engine::frameTime(frame, 60), frame);
        scheduler.resumeDue();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequenceResume)->Arg(20)->Arg(1000);

// resumeDue() with N live runs of which none is due (the common frame).
void BM_SequenceIdlePass(benchmark::State& state) {
    SequenceScheduler scheduler;
    int counter = 0;
    const int n = static_cast<int>(state.range(0));
    std::uint64_t frame = 1;
    scheduler.setClock(0.0, frame);
    for (int i = 0; i < n; ++i) scheduler.start(nullptr, "s", waitsOnce(counter));
    for (auto _ : state) {
        ++frame;
        scheduler.setClock(0.5, frame);
        scheduler.resumeDue();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequenceIdlePass)->Arg(20)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
