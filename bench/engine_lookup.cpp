// Named lookup among 10,000 objects (aim: under 100 ns).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/world.h"

namespace {

using namespace engine;

struct Scene {
    World world;
    std::vector<std::string> names;

    explicit Scene(int count) {
        // 100 roots of 99 children each (roughly), a few inactive, some
        // duplicate names (lookups of those find the first active one).
        GameObject* root = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 100 == 0) {
                root = &world.createObject("root" + std::to_string(i / 100));
                continue;
            }
            std::string name = (i % 250 == 1) ? "Scene Comp_snd" : "object " + std::to_string(i);
            GameObject& o = world.createObject(name, root);
            if (i % 97 == 0) o.setActive(false);
            names.push_back(name);
        }
        world.runFrame(0.0);
    }
};

void BM_FindByName(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    std::mt19937 rng(1);
    std::vector<const std::string*> queries;
    for (int i = 0; i < 4096; ++i) queries.push_back(&scene.names[rng() % scene.names.size()]);
    size_t i = 0;
    for (auto _ : state) {
        GameObject* o = scene.world.find(*queries[i++ & 4095]);
        benchmark::DoNotOptimize(o);
    }
}
BENCHMARK(BM_FindByName)->Arg(10000);

void BM_FindMissing(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const std::string name = "no such object";
    for (auto _ : state) benchmark::DoNotOptimize(scene.world.find(name));
}
BENCHMARK(BM_FindMissing)->Arg(10000);

void BM_FindDuplicateName(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const std::string name = "Scene Comp_snd";
    for (auto _ : state) benchmark::DoNotOptimize(scene.world.find(name));
}
BENCHMARK(BM_FindDuplicateName)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
