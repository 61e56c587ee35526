// The heaviest spa frame in the engine alone (no drawing): see spa_shower.h.
// Reports the particle hits and live particles a frame, and the heap
// allocations a frame makes in steady state (aim: 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "count_allocations.h"
#include "instruction_count.h"
#include "spa_shower.h"

namespace {

void spaShowerFrame(benchmark::State& state, engine::Vec3 hold) {
    bench::SpaShower spa(720, 1080, hold);
    if (!spa.ok()) {
        state.SkipWithError("the spa's shower is not running");
        return;
    }
    const double hitsBefore = spa.hits();
    int particles = 0;
    const std::uint64_t before = bench::gAllocations;
    {
        const bench::CollectInstructions collect;
        for (auto _ : state) spa.step();
    }
    const std::uint64_t allocations = bench::gAllocations - before;
    particles = spa.liveParticles();
    const double frames = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["hits_per_frame"] = (spa.hits() - hitsBefore) / frames;
    state.counters["particles"] = particles;
    state.counters["objects"] = static_cast<double>(spa.world().objectCount());
}
// For comparison: the spa at rest, 5 s in (the water bottle open, its glow
// pulsing, nothing held).
void BM_SpaAtRest(benchmark::State& state) {
    bench::SpaShower spa(720, 1080, bench::SpaShower::kAtRest);
    const std::uint64_t before = bench::gAllocations;
    {
        const bench::CollectInstructions collect;
        for (auto _ : state) spa.step();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::gAllocations - before) /
                                         static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_SpaAtRest);
BENCHMARK(BM_SpaAtRest)->Name("BM_SpaAtRest/frames:600")->Iterations(600);

void BM_SpaShowerAcrossTheFace(benchmark::State& state) { spaShowerFrame(state, bench::SpaShower::kAcrossTheFace); }
BENCHMARK(BM_SpaShowerAcrossTheFace);
// A fixed count of frames, for instruction counts under callgrind (see
// instruction_count.h): the instructions collected divided by 600.
BENCHMARK(BM_SpaShowerAcrossTheFace)->Name("BM_SpaShowerAcrossTheFace/frames:600")->Iterations(600);
void BM_SpaShowerOnTheCrown(benchmark::State& state) { spaShowerFrame(state, bench::SpaShower::kOnTheCrown); }
BENCHMARK(BM_SpaShowerOnTheCrown);

}  // namespace

BENCHMARK_MAIN();
