// Tween update cost per active tween per frame (aim: under 25 ns), at 1,000
// and 100,000 tweens. Every tween ping-pongs for ever, so the set stays the
// same size; one iteration is one tween pass (TweenService::advance).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

namespace {

using namespace engine;

// The order matters: a Mixed scene casts i % 5 back to Mix, so the five single kinds must keep the
// values 0 to 4, with Mixed after them.
enum class Mix { MoveRoot, MoveUnderParent, Scale, Rotate, Shake, Mixed };

// Holds a world in which each of `count` objects has one endless tween, already past its first
// frame, so that run() can time advance() alone. `now` carries the clock on from the constructor's
// last frame.
struct Scene {
    World world;
    double now = 0.0;

    Scene(int count, Mix mix) {
        GameObject* parent = nullptr;
        if (mix == Mix::MoveUnderParent) {
            parent = &world.createObject("canvas");
            parent->transform().setLocalScale({0.01f, 0.01f, 1});
            parent->transform().setLocalPosition({1, 2, 0});
        }
        std::vector<GameObject*> objects;
        objects.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) objects.push_back(&world.createObject("o" + std::to_string(i), parent));
        world.runFrame(0.0);
        for (int i = 0; i < count; ++i) {
            GameObject& o = *objects[static_cast<size_t>(i)];
            TweenOptions opt;
            // Spreads the durations over 0.5 to 0.599 s, so the tweens don't all turn round in the
            // same frame; i = 250 gives 0.55 s.
            opt.time = 0.5f + 0.001f * static_cast<float>(i % 100);
            opt.loop = LoopMode::PingPong;  // default ease: easeOutExpo
            // For example, i = 7 gives 2, Scale. In a Mixed scene `parent` is null, so its
            // MoveUnderParent fifth moves root objects too.
            Mix m = mix == Mix::Mixed ? static_cast<Mix>(i % 5) : mix;
            switch (m) {
                case Mix::MoveRoot:
                case Mix::MoveUnderParent:
                    world.tweens().moveTo(o, TweenTarget::xy(1.0f, 2.0f), opt);
                    break;
                case Mix::Scale:
                    world.tweens().scaleTo(o, TweenTarget::xyz({1.2f, 1.2f, 1}), opt);
                    break;
                case Mix::Rotate:
                    // Rotation alone leaves the default curve, so its time isn't directly
                    // comparable with the other kinds'.
                    opt.ease = Ease::Linear;
                    world.tweens().rotateTo(o, {std::nullopt, std::nullopt, -20.0f}, opt);
                    break;
                case Mix::Shake:
                    world.tweens().shakeRotation(o, {3, 3, 1}, opt);
                    break;
                // Not reached, as i % 5 stops at 4; it keeps the switch complete.
                case Mix::Mixed:
                    break;
            }
        }
        world.runFrame(1.0 / 60.0);  // every tween has been advanced once
        now = 1.0 / 60.0;
    }
};

void run(benchmark::State& state, Mix mix) {
    const int count = static_cast<int>(state.range(0));
    auto scene = std::make_unique<Scene>(count, mix);
    // A missing tween would make the time per tween look too low, since the counters below divide
    // by `count`.
    if (scene->world.tweens().activeCount() != static_cast<size_t>(count)) {
        state.SkipWithError("tweens missing");
        return;
    }
    for (auto _ : state) {
        scene->now += 1.0 / 60.0;
        scene->world.tweens().advance(scene->now);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The rate divides by the seconds run and the inversion turns that into nanoseconds per tween:
    // 1,000 passes over 1,000 tweens in 0.02 s give 0.001 / 0.02 = 0.05, inverted 20 ns.
    state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * count * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TweenMoveRoot(benchmark::State& s) { run(s, Mix::MoveRoot); }
void BM_TweenMoveUnderParent(benchmark::State& s) { run(s, Mix::MoveUnderParent); }
void BM_TweenScale(benchmark::State& s) { run(s, Mix::Scale); }
void BM_TweenRotate(benchmark::State& s) { run(s, Mix::Rotate); }
void BM_TweenShake(benchmark::State& s) { run(s, Mix::Shake); }
void BM_TweenMixed(benchmark::State& s) { run(s, Mix::Mixed); }

BENCHMARK(BM_TweenMoveRoot)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TweenMoveUnderParent)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TweenScale)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TweenRotate)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TweenShake)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TweenMixed)->Arg(1000)->Arg(100000);

// A request that replaces a running one, and an identical request (a script
// asking every frame), on one object among many.
void BM_TweenRequest(benchmark::State& state) {
    Scene scene(10000, Mix::Scale);
    GameObject* o = scene.world.find("o5000");
    TweenOptions a, b;
    a.time = 1.0f;
    b.time = 2.0f;
    bool flip = false;
    for (auto _ : state) {
        scene.world.tweens().scaleTo(*o, TweenTarget::xyz({2, 2, 1}), flip ? a : b);
        // Alternating requests differ in duration, 2 s then 1 s; with 1, `flip` stays false and
        // every request passes `b`, so only the first differs from the tween the scene started.
        if (state.range(0) == 0) flip = !flip;  // 0: alternate (replace); 1: identical
    }
}
BENCHMARK(BM_TweenRequest)->ArgName("identical")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
