// The cost of drawing one frame with SDL's software renderer (offscreen, no
// GPU): the title scene as the game shows it, and a scene of 300 sprites
// (a quarter turned, a fifth mirrored, a tenth tinted and a tenth half
// transparent, 49 to 97 pixels wide, in ten sorting orders). Drawing only (the draw
// list, then the pixels into the back buffer); presenting is measured apart.
// Sprites are rasterised before timing starts (the cache is warm).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/session.h"
#include "draw_list.h"
#include "engine/components.h"
#include "engine/world.h"
#include "notices.h"
#include "sdl_platform.h"
#include "world_renderer.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 810;

std::unique_ptr<frontend::SdlPlatform> makePlatform() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    frontend::SdlSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.renderDriver = "software";
    s.audio = false;
    std::string error;
    auto p = frontend::SdlPlatform::create(s, error);
    if (!p) std::fprintf(stderr, "render_frame: %s\n", error.c_str());
    return p;
}

// The title, 3 s in (the caption is in, the buttons rock, sparkles fly).
struct Title {
    std::unique_ptr<frontend::SdlPlatform> platform = makePlatform();
    std::unique_ptr<apps::Session> session;
    bool ok = false;
    Title() {
        if (!platform) return;
        apps::SessionOptions o;
        o.contentDirectory = SALON_CONTENT_DIR;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        session = std::make_unique<apps::Session>(o);
        if (!session->start("MainScene")) return;
        for (int f = 0; f < 180; ++f) {
            session->world().runFrame(f / 60.0);
            platform->drawer().draw(session->world());
        }
        ok = true;
    }
};

// 300 sprites of the game's pictures.
struct Sprites {
    std::unique_ptr<frontend::SdlPlatform> platform = makePlatform();
    engine::World world;
    bool ok = false;
    Sprites() {
        if (!platform) return;
        world.camera().setScreenSize(kWidth, kHeight);
        const char* names[] = {"star.svg", "sparkle.svg", "btn_play.svg", "btn_rate.svg", "eye_open.svg"};
        engine::Sprite sprites[5];
        for (int i = 0; i < 5; ++i)
            sprites[i] = world.assets().addSprite(names[i], std::string(SALON_CONTENT_DIR) + "/sprites/" + names[i]);
        for (int i = 0; i < 300; ++i) {
            engine::GameObject& o = world.createObject("s" + std::to_string(i));
            auto& r = o.add<engine::SpriteRenderer>();
            r.sprite = sprites[i % 5];
            r.sortingOrder = i % 10;
            r.size = {0.6f + 0.1f * static_cast<float>(i % 7), 0.6f + 0.1f * static_cast<float>(i % 7)};
            // Most pictures are drawn as they are; one in ten is tinted, one
            // in ten half transparent (as the game's fades and glows are).
            if (i % 10 == 3) r.color = {1.0f, 0.7f, 0.9f, 1.0f};
            if (i % 10 == 7) r.color = {1.0f, 1.0f, 1.0f, 0.5f};
            o.transform().setPosition(
                {-3.0f + 0.3f * static_cast<float>(i % 21), -4.5f + 0.65f * static_cast<float>(i / 21), 0});
            o.transform().setLocalEulerAngles({0, 0, i % 4 == 0 ? 15.0f * static_cast<float>(i % 24) : 0.0f});
            if (i % 5 == 1) o.transform().setLocalScale({-1, 1, 1});
        }
        world.runFrame(0);
        for (int f = 0; f < 3; ++f) platform->drawer().draw(world);
        ok = true;
    }
};

Title& title() {
    static Title t;
    return t;
}
Sprites& sprites() {
    static Sprites s;
    return s;
}

void BM_DrawTitle(benchmark::State& state) {
    Title& t = title();
    if (!t.ok) {
        state.SkipWithError("no title scene");
        return;
    }
    for (auto _ : state) t.platform->drawer().draw(t.session->world());
    state.counters["items"] = static_cast<double>(t.platform->drawer().lastDrawList().items.size());
}
BENCHMARK(BM_DrawTitle)->Unit(benchmark::kMillisecond);

void BM_DrawTitleAndPresent(benchmark::State& state) {
    Title& t = title();
    if (!t.ok) {
        state.SkipWithError("no title scene");
        return;
    }
    for (auto _ : state) {
        t.platform->drawer().draw(t.session->world());
        SDL_RenderPresent(t.platform->renderer());
    }
}
BENCHMARK(BM_DrawTitleAndPresent)->Unit(benchmark::kMillisecond);

// The first frame of the title with nothing cached: every SVG rasterised.
void BM_DrawTitleCold(benchmark::State& state) {
    Title& t = title();
    if (!t.ok) {
        state.SkipWithError("no title scene");
        return;
    }
    for (auto _ : state) {
        frontend::NoticeBoard notices;
        frontend::WorldRenderer cold(t.platform->renderer(), notices);
        cold.draw(t.session->world());
        state.counters["rasters"] = static_cast<double>(cold.sprites().rasterisations());
    }
}
BENCHMARK(BM_DrawTitleCold)->Unit(benchmark::kMillisecond);

void BM_Draw300Sprites(benchmark::State& state) {
    Sprites& s = sprites();
    if (!s.ok) {
        state.SkipWithError("no platform");
        return;
    }
    for (auto _ : state) s.platform->drawer().draw(s.world);
    state.counters["items"] = static_cast<double>(s.platform->drawer().lastDrawList().items.size());
}
BENCHMARK(BM_Draw300Sprites)->Unit(benchmark::kMillisecond);

// The same 300 sprites, none turned or mirrored.
void BM_Draw300UprightSprites(benchmark::State& state) {
    Sprites& s = sprites();
    if (!s.ok) {
        state.SkipWithError("no platform");
        return;
    }
    std::vector<std::pair<engine::Vec3, engine::Vec3>> saved;
    s.world.forEachObject([&](engine::GameObject& o) {
        saved.emplace_back(o.transform().localEulerAngles(), o.transform().localScale());
        o.transform().setLocalEulerAngles({});
        o.transform().setLocalScale({1, 1, 1});
    });
    s.platform->drawer().draw(s.world);
    for (auto _ : state) s.platform->drawer().draw(s.world);
    size_t i = 0;
    s.world.forEachObject([&](engine::GameObject& o) {
        o.transform().setLocalEulerAngles(saved[i].first);
        o.transform().setLocalScale(saved[i].second);
        ++i;
    });
}
BENCHMARK(BM_Draw300UprightSprites)->Unit(benchmark::kMillisecond);

// The draw list alone (what is drawn, in what order, where): the part that
// does not depend on the renderer.
void BM_DrawList300Sprites(benchmark::State& state) {
    Sprites& s = sprites();
    if (!s.ok) {
        state.SkipWithError("no platform");
        return;
    }
    frontend::DrawListBuilder builder;
    frontend::DrawList list;
    for (auto _ : state) {
        builder.build(s.world, list);
        benchmark::DoNotOptimize(list.items.data());
    }
}
BENCHMARK(BM_DrawList300Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
