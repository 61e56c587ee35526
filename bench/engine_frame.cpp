// One whole frame of a 500-object scene with 50 tweens and 20 running
// sequences, and the heap allocations a frame makes in steady state (aim: 0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "count_allocations.h"
#include "engine/frame_clock.h"
#include "engine/world.h"

namespace {

using namespace engine;

// A behaviour with a sequence that runs for ever, stepping every 0.1-0.3 s.
class Looper : public Behaviour {
public:
    explicit Looper(int k) : k_(k) {}
    void start() override { run(loop(), "loop"); }

private:
    Sequence loop() {
        for (;;) {
            co_await seconds(0.1 * (1 + k_ % 3));
            Vec3 p = object().transform().localPosition();
            object().transform().setLocalPosition({p.x, p.y + 0.001f, p.z});
        }
    }
    int k_;
};

// A scene script's per-frame check: the loading-done flag and the back key.
class FrameCheck : public Behaviour {
public:
    void update() override {
        if (world().store().get("load") == 1) ++loads;
        if (world().input().backKeyHeld()) ++backs;
        world().store().set("load", 0);
    }
    int loads = 0;
    int backs = 0;
};

struct Scene {
    World world;
    std::uint64_t frame = 0;

    Scene() {
        // 500 objects: 10 roots (a canvas-like scaled one among them) of 49
        // children each; sprites everywhere, colliders on 60.
        int made = 0;
        for (int r = 0; r < 10; ++r) {
            GameObject& root = world.createObject("root" + std::to_string(r));
            if (r == 0) root.transform().setLocalScale({0.01f, 0.01f, 1});
            ++made;
            for (int c = 0; c < 49; ++c, ++made) {
                GameObject& o = world.createObject("obj" + std::to_string(made), &root);
                o.transform().setLocalPosition({static_cast<float>(c % 7) - 3.0f, static_cast<float>(c / 7) - 3.0f, 0});
                o.add<SpriteRenderer>();
                if (made % 8 == 0) o.add<BoxCollider>().size = {0.5f, 0.5f};
                if (made % 50 == 12 || made % 50 == 37) o.addBehaviour<Looper>(made);
                if (made % 50 == 1) o.addBehaviour<FrameCheck>();
            }
        }
        step();
        // 50 tweens that run for ever (ping-pong), of every kind.
        int tweens = 0;
        world.forEachObject([&](GameObject& o) {
            if (tweens >= 50 || o.parent() == nullptr || o.order() % 9 != 0) return;
            TweenOptions opt;
            opt.time = 0.5f + 0.01f * static_cast<float>(tweens);
            opt.ease = Ease::Linear;
            opt.loop = LoopMode::PingPong;
            switch (tweens % 4) {
                case 0:
                    world.tweens().moveTo(o, TweenTarget::xy(0.5f, 0.5f), opt);
                    break;
                case 1:
                    world.tweens().scaleTo(o, TweenTarget::xyz({1.2f, 1.2f, 1}), opt);
                    break;
                case 2:
                    world.tweens().rotateTo(o, {std::nullopt, std::nullopt, -20.0f}, opt);
                    break;
                case 3:
                    world.tweens().shakeRotation(o, {3, 3, 1}, opt);
                    break;
            }
            ++tweens;
        });
        for (int i = 0; i < 120; ++i) step();  // warm up: pools and lists at their peak
    }
    void step() {
        ++frame;
        world.runFrame(engine::frameTime(frame, 60));
    }
};

void BM_WholeFrame(benchmark::State& state) {
    Scene scene;
    if (scene.world.objectCount() != 500 || scene.world.tweens().activeCount() != 50 ||
        scene.world.sequences().liveCount() != 20) {
        state.SkipWithError(("scene is not 500/50/20: " + std::to_string(scene.world.objectCount()) + "/" +
                             std::to_string(scene.world.tweens().activeCount()) + "/" +
                             std::to_string(scene.world.sequences().liveCount()))
                                .c_str());
        return;
    }
    const std::uint64_t before = bench::gAllocations;
    for (auto _ : state) scene.step();
    const std::uint64_t allocations = bench::gAllocations - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_WholeFrame);

}  // namespace

BENCHMARK_MAIN();
