// The heaviest spa frame drawn by the window front end with SDL's software
// renderer into a 540x810 offscreen window (see spa_shower.h for the frame):
// drawing alone (draw list and pixels into the back buffer, sprites already
// rasterised), and the engine frame with its drawing, as the window runs them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "sdl_platform.h"
#include "spa_shower.h"
#include "world_renderer.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 810;

struct DrawnSpa {
    std::unique_ptr<frontend::SdlPlatform> platform;
    std::unique_ptr<bench::SpaShower> spa;
    bool ok = false;
    DrawnSpa() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        frontend::SdlSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.renderDriver = "software";
        s.audio = false;
        std::string error;
        platform = frontend::SdlPlatform::create(s, error);
        if (!platform) {
            std::fprintf(stderr, "render_spa: %s\n", error.c_str());
            return;
        }
        spa = std::make_unique<bench::SpaShower>(kWidth, kHeight);
        if (!spa->ok()) return;
        for (int f = 0; f < 10; ++f) {  // every picture rasterised at its size
            spa->step();
            platform->drawer().draw(spa->world());
        }
        ok = true;
    }
};

DrawnSpa& drawn() {
    static DrawnSpa d;
    return d;
}

void BM_DrawSpaShower(benchmark::State& state) {
    DrawnSpa& d = drawn();
    if (!d.ok) {
        state.SkipWithError("no platform or no spa");
        return;
    }
    for (auto _ : state) d.platform->drawer().draw(d.spa->world());
    state.counters["items"] = static_cast<double>(d.platform->drawer().lastDrawList().items.size());
}
BENCHMARK(BM_DrawSpaShower)->Unit(benchmark::kMillisecond);

void BM_SpaShowerFrameAndDraw(benchmark::State& state) {
    DrawnSpa& d = drawn();
    if (!d.ok) {
        state.SkipWithError("no platform or no spa");
        return;
    }
    for (auto _ : state) {
        d.spa->step();
        d.platform->drawer().draw(d.spa->world());
    }
}
BENCHMARK(BM_SpaShowerFrameAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
