// The tween pass side by side with a general tween library (Debian's
// libtweeny-dev, used here only), at 1 k, 10 k, 100 k and 1 M tweens in one
// run: every tween moves an object's position (three floats) from where it
// is towards a target, easeOutExpo, ping-pong for ever, one frame (1/60 s) a
// pass. For the library, the tweens are its own objects, stepped by 16 ms and
// turned round at either end, their values written to the objects'
// positions; for the engine, TweenService::advance over moveTo tweens of root
// objects. The floor: a plain loop over the same objects doing only the
// arithmetic every such tween needs (progress, ping-pong leg, the curve, the
// interpolation, the write), without the service's checks, over records of
// the size the service's pass reads (48 bytes: the transform, start value,
// way, start time and 1/duration) and asking for the transform it writes as
// far ahead as the service does, so that it moves the same memory. Built only when
// the library's headers are there. The frames:N variants are for instruction
// counts under callgrind (instruction_count.h).
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../engine/src/easing_curves.h"
#include "engine/world.h"
#include "instruction_count.h"

namespace {

using namespace engine;

constexpr std::int64_t kSizes[] = {1000, 10000, 100000, 1000000};

void setSizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t n : kSizes) b->Arg(n);
}

void perTween(benchmark::State& state, std::int64_t count) {
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations() * count) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

float duration(std::int64_t i) { return 0.5f + 0.001f * static_cast<float>(i % 100); }

// The engine: moveTo on root objects, as BM_TweenMoveRoot does.
void BM_EngineMoveTweens(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    auto world = std::make_unique<World>();
    std::vector<GameObject*> objects;
    objects.reserve(static_cast<size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) objects.push_back(&world->createObject("o" + std::to_string(i)));
    world->runFrame(0.0);
    for (std::int64_t i = 0; i < count; ++i) {
        TweenOptions opt;
        opt.time = duration(i);
        opt.loop = LoopMode::PingPong;  // default ease: easeOutExpo
        world->tweens().moveTo(*objects[static_cast<size_t>(i)], TweenTarget::xy(1.0f, 2.0f), opt);
    }
    double now = 1.0 / 60.0;
    world->runFrame(now);
    {
        const bench::CollectInstructions collect;
        for (auto _ : state) {
            now += 1.0 / 60.0;
            world->tweens().advance(now);
            benchmark::ClobberMemory();
        }
    }
    perTween(state, count);
}
BENCHMARK(BM_EngineMoveTweens)->Apply(setSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineMoveTweens)->Name("BM_EngineMoveTweens/frames:100")->Arg(1000)->Arg(10000)->Iterations(100);

// The library: one tween of three floats per object.
void BM_LibraryMoveTweens(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    auto world = std::make_unique<World>();
    std::vector<GameObject*> objects;
    using Tween = tweeny::tween<float, float, float>;
    std::vector<Tween> tweens;
    objects.reserve(static_cast<size_t>(count));
    tweens.reserve(static_cast<size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        objects.push_back(&world->createObject("o" + std::to_string(i)));
        const auto ms = static_cast<std::uint32_t>(duration(i) * 1000.0f);
        tweens.push_back(
            tweeny::from(0.0f, 0.0f, 0.0f).to(1.0f, 2.0f, 0.0f).during(ms).via(tweeny::easing::exponentialOut));
    }
    {
        const bench::CollectInstructions collect;
        for (auto _ : state) {
            for (size_t i = 0; i < tweens.size(); ++i) {
                Tween& t = tweens[i];
                const auto& v = t.step(16, true);
                objects[i]->transform().setLocalPosition({v[0], v[1], v[2]});
                if (t.progress() >= 1.0f)
                    t.backward();
                else if (t.progress() <= 0.0f)
                    t.forward();
            }
            benchmark::ClobberMemory();
        }
    }
    perTween(state, count);
}
BENCHMARK(BM_LibraryMoveTweens)->Apply(setSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryMoveTweens)->Name("BM_LibraryMoveTweens/frames:100")->Arg(1000)->Arg(10000)->Iterations(100);

// The floor: the same objects and arithmetic in a plain loop.
void BM_FloorMoveTweens(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    auto world = std::make_unique<World>();
    struct Record {
        Transform* transform;
        Vec3 from;
        Vec3 delta;
        double startTime;
        double invDuration;
    };
    std::vector<Record> records;
    records.reserve(static_cast<size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        GameObject& o = world->createObject("o" + std::to_string(i));
        records.push_back({&o.transform(), {}, {1.0f, 2.0f, 0.0f}, 0.0, 1.0 / static_cast<double>(duration(i))});
    }
    static_assert(sizeof(Record) == 48);
    constexpr size_t kAhead = 24;
    const size_t n = records.size();
    double now = 1.0 / 60.0;
    {
        const bench::CollectInstructions collect;
        for (auto _ : state) {
            now += 1.0 / 60.0;
            for (size_t i = 0; i < n; ++i) {
                if (i + kAhead < n) records[i + kAhead].transform->prefetchLocalPosition();
                const Record& r = records[i];
                const double f = (now - r.startTime + 1e-9) * r.invDuration;
                const auto leg = static_cast<std::int64_t>(f);
                const double frac = f - static_cast<double>(leg);
                const auto t = static_cast<float>((leg & 1) != 0 ? 1.0 - frac : frac);
                const float e = engine::detail::easeCurve(Ease::EaseOutExpo, t);
                r.transform->setLocalPosition(r.from + r.delta * e);
            }
            benchmark::ClobberMemory();
        }
    }
    perTween(state, count);
}
BENCHMARK(BM_FloorMoveTweens)->Apply(setSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorMoveTweens)->Name("BM_FloorMoveTweens/frames:100")->Arg(1000)->Arg(10000)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
