// The cost of the window front end's frames and of its start-up, offscreen
// (SDL_VIDEODRIVER=offscreen, no display).
//
//   BM_StartUp/SCENE/HOW     from nothing to the first frame of SCENE drawn
//                            and shown: the window, the renderer, the fonts,
//                            the sound device, the session, the scene and its
//                            first frame. HOW: "parallel" (sprites rasterised
//                            on worker threads, long sounds loaded in the
//                            background) or "one-after-another" (all on the
//                            main thread, the way it was done before).
//   BM_StartUp/SCENE/parallel/pictures-kept  the same, a second start: the
//                            pictures the first rasterised read from disk.
//   BM_OneFrameRun/SCENE/first-start  the `salon` program run for one frame,
//                            start to exit, with a fresh data directory
//                            (SALON_GAME names another build of it, to
//                            compare); .../pictures-kept: the data directory
//                            kept from run to run.
//   BM_Frame/SCENE/RENDERER  the frames of SCENE from 3 s in, each drawn and
//                            presented, textures warm, the world running on
//                            between them (its frame not measured).
//                            RENDERER: "software" (SDL's, the path of every
//                            test and machine without a GPU) or "accelerated"
//                            (SDL's first accelerated renderer; skipped where
//                            there is none).
//   BM_Frame/SCENE/software/direct  the same with the software renderer's
//                            backdrop off: every layer drawn every frame.
//   BM_Frame/SpaScene-shower/RENDERER  the spa's heaviest frames (the shower
//                            raining across the lathered head; bench/spa_shower.h),
//                            drawn and presented the same way (.../direct too).
//   BM_Draw300Sprites...     a scene of 300 sprites (a quarter turned, a fifth
//                            mirrored, a tenth tinted, a tenth half
//                            transparent, 49 to 97 pixels, ten sorting orders).
//
// Scenes: --scenes=A,B,... (default the title, the activity selection and
// HairStyleScene1, the heaviest activity frame so far); any scene of the
// content directory can be named.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/session.h"
#include "draw_list.h"
#include "engine/components.h"
#include "engine/world.h"
#include "game_loop.h"
#include "instruction_count.h"
#include "sdl_platform.h"
#include "spa_shower.h"
#include "world_renderer.h"

extern char** environ;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 810;

void offscreen() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// A platform drawing with the software renderer, or with an accelerated one
// (offscreen, SDL can only reach one through a named GL driver).
std::unique_ptr<frontend::SdlPlatform> makePlatform(bool accelerated, bool audio = false, bool parallel = true) {
    offscreen();
    frontend::SdlSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.renderDriver = accelerated ? "opengl" : "software";
    s.audio = audio;
    s.parallelStartup = parallel;
    std::string error;
    auto p = frontend::SdlPlatform::create(s, error);
    if (!p) std::fprintf(stderr, "render_frame: %s\n", error.c_str());
    if (p && accelerated && !p->accelerated()) p.reset();
    return p;
}

// What draws an accelerated renderer: the GL driver's own name.
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get != nullptr ? get(0x1F01 /* GL_RENDERER */) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// A scene 3 s in (captions in, buttons rocking, sparkles flying).
struct Scene {
    std::unique_ptr<frontend::SdlPlatform> platform;
    std::unique_ptr<apps::Session> session;
    std::string label;
    bool ok = false;
    int frames = 0;  // run so far
    Scene(const std::string& name, bool accelerated) : platform(makePlatform(accelerated)) {
        if (!platform) return;
        label = platform->rendererName();
        if (accelerated) label += ": " + glRendererName();
        apps::SessionOptions o;
        o.contentDirectory = SALON_CONTENT_DIR;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        session = std::make_unique<apps::Session>(o);
        if (!session->start(name)) return;
        for (; frames < 180; ++frames) {
            session->world().runFrame(frames / 60.0);
            platform->drawer().draw(session->world());
        }
        ok = true;
    }
    void runFrame() {
        session->world().runFrame(frames / 60.0);
        ++frames;
    }
};

Scene& scene(const std::string& name, bool accelerated) {
    static std::map<std::pair<std::string, bool>, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[{name, accelerated}];
    if (!s) s = std::make_unique<Scene>(name, accelerated);
    return *s;
}

// The world's frame between two drawn frames, neither timed nor counted.
template <class Run>
void between(benchmark::State& state, Run&& run) {
    state.PauseTiming();
    SALON_BENCH_TOGGLE_COLLECT();
    run();
    SALON_BENCH_TOGGLE_COLLECT();
    state.ResumeTiming();
}

void frame(benchmark::State& state, const std::string& name, bool accelerated, bool direct = false) {
    Scene& s = scene(name, accelerated);
    if (!s.ok) {
        state.SkipWithError(accelerated ? "no accelerated renderer here" : "the scene did not load");
        return;
    }
    frontend::Backdrop& backdrop = s.platform->drawer().backdrop();
    backdrop.setEnabled(!direct);
    const std::uint64_t rebuilds = backdrop.rebuilds();
    std::uint64_t kept = 0;
    {
        const bench::CollectInstructions collect;
        for (auto _ : state) {
            between(state, [&] { s.runFrame(); });
            s.platform->drawer().draw(s.session->world());
            SDL_RenderPresent(s.platform->renderer());
            kept += backdrop.kept();
        }
    }
    backdrop.setEnabled(true);
    state.SetLabel(s.label);
    const auto frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["kept_layers"] = static_cast<double>(kept) / frames;
    state.counters["rebuilds"] = static_cast<double>(backdrop.rebuilds() - rebuilds) / frames;
    state.counters["items"] = static_cast<double>(s.platform->drawer().lastDrawList().items.size());
    state.counters["turned_copies"] = static_cast<double>(s.platform->drawer().turns().copyCount());
    state.counters["turned_MiB"] = static_cast<double>(s.platform->drawer().turns().bytes()) / (1 << 20);
}

// The spa at its heaviest: the shower raining across the lathered head.
struct SpaShowerScene {
    std::unique_ptr<frontend::SdlPlatform> platform;
    std::unique_ptr<bench::SpaShower> spa;
    std::string label;
    bool ok = false;
    explicit SpaShowerScene(bool accelerated) : platform(makePlatform(accelerated)) {
        if (!platform) return;
        label = platform->rendererName();
        if (accelerated) label += ": " + glRendererName();
        spa = std::make_unique<bench::SpaShower>(kWidth, kHeight);
        if (!spa->ok()) return;
        for (int f = 0; f < 10; ++f) {  // every picture rasterised at its size
            spa->step();
            platform->drawer().draw(spa->world());
        }
        ok = true;
    }
};

void spaShowerFrame(benchmark::State& state, bool accelerated, bool direct = false) {
    static std::map<bool, std::unique_ptr<SpaShowerScene>> scenes;
    auto& s = scenes[accelerated];
    if (!s) s = std::make_unique<SpaShowerScene>(accelerated);
    if (!s->ok) {
        state.SkipWithError(accelerated ? "no accelerated renderer here" : "the spa's shower is not running");
        return;
    }
    frontend::Backdrop& backdrop = s->platform->drawer().backdrop();
    backdrop.setEnabled(!direct);
    const std::uint64_t rebuilds = backdrop.rebuilds();
    std::uint64_t kept = 0;
    {
        const bench::CollectInstructions collect;
        for (auto _ : state) {
            between(state, [&] { s->spa->step(); });
            s->platform->drawer().draw(s->spa->world());
            SDL_RenderPresent(s->platform->renderer());
            kept += backdrop.kept();
        }
    }
    backdrop.setEnabled(true);
    state.SetLabel(s->label);
    const auto frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["kept_layers"] = static_cast<double>(kept) / frames;
    state.counters["rebuilds"] = static_cast<double>(backdrop.rebuilds() - rebuilds) / frames;
    state.counters["items"] = static_cast<double>(s->platform->drawer().lastDrawList().items.size());
    state.counters["particles"] = s->spa->liveParticles();
}

// `kept`: the pictures of an earlier start are kept in the data directory
// (the next start of the game); otherwise every start is the first.
void startUp(benchmark::State& state, const std::string& name, bool parallel, bool kept = false) {
    const auto data = std::filesystem::temp_directory_path() / ("salon-bench-" + std::to_string(::getpid()));
    bool first = true;
    for (auto _ : state) {
        if (kept && first) {  // the start that keeps the pictures, not timed
            state.PauseTiming();
            first = false;
            auto platform = makePlatform(false, true, parallel);
            frontend::Options o;
            o.scene = name;
            o.contentDirectory = SALON_CONTENT_DIR;
            o.dataDirectory = data;
            o.fast = true;
            frontend::LoopHooks hooks;
            hooks.logToStderr = false;
            hooks.simulatedClock = true;
            if (platform) {
                frontend::GameLoop loop(o, *platform, hooks);
                if (loop.start()) loop.frame();
            }
            state.ResumeTiming();
        }
        auto platform = makePlatform(false, true, parallel);
        if (!platform) {
            state.SkipWithError("no platform");
            return;
        }
        frontend::Options o;
        o.scene = name;
        o.contentDirectory = SALON_CONTENT_DIR;
        o.dataDirectory = data;
        o.fast = true;
        frontend::LoopHooks hooks;
        hooks.logToStderr = false;
        hooks.simulatedClock = true;
        {
            frontend::GameLoop loop(o, *platform, hooks);
            if (!loop.start() || !loop.frame()) {
                state.SkipWithError("the scene did not start");
                return;
            }
            state.PauseTiming();
        }
        platform.reset();
        std::error_code ec;
        if (kept)
            std::filesystem::remove(data / "store.dat", ec);  // the stored integers as at a first start
        else
            std::filesystem::remove_all(data, ec);
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

// `kept`: the data directory is kept from run to run, so from the second run
// on the pictures kept by the one before are read; otherwise each run is a
// first start.
void oneFrameRun(benchmark::State& state, const std::string& name, bool kept) {
    offscreen();
    const char* other = std::getenv("SALON_GAME");
    const std::string game = other != nullptr && *other != '\0' ? other : SALON_GAME_PATH;
    const auto data = std::filesystem::temp_directory_path() / ("salon-bench-run-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::vector<std::string> args = {game, "--scene", name, "--frames", "1", "--fast", "--data-dir", data.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, game.c_str(), &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot run the game");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game failed");
            break;
        }
        if (!kept) {
            state.PauseTiming();
            std::filesystem::remove_all(data, ec);
            state.ResumeTiming();
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove_all(data, ec);
    state.SetLabel(game);
}

// 300 sprites of the game's pictures.
struct Sprites {
    std::unique_ptr<frontend::SdlPlatform> platform = makePlatform(false);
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
        // Past the frames a size takes to settle, so turned copies are kept.
        for (int f = 0; f < 12; ++f) platform->drawer().draw(world);
        ok = true;
    }
};

Sprites& sprites() {
    static Sprites s;
    return s;
}

void BM_Draw300Sprites(benchmark::State& state) {
    Sprites& s = sprites();
    if (!s.ok) {
        state.SkipWithError("no platform");
        return;
    }
    for (auto _ : state) s.platform->drawer().draw(s.world);
    state.counters["items"] = static_cast<double>(s.platform->drawer().lastDrawList().items.size());
}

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
    for (int f = 0; f < 12; ++f) s.platform->drawer().draw(s.world);
    for (auto _ : state) s.platform->drawer().draw(s.world);
    size_t i = 0;
    s.world.forEachObject([&](engine::GameObject& o) {
        o.transform().setLocalEulerAngles(saved[i].first);
        o.transform().setLocalScale(saved[i].second);
        ++i;
    });
}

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

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scenes = {"MainScene", "SelectionScene", "HairStyleScene1"};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scenes=", 9) == 0)
            scenes = split(argv[i] + 9);
        else
            rest.push_back(argv[i]);
    }
    // Start-ups first: each starts and stops SDL, so they run before the
    // scenes the frame benchmarks keep open.
    for (const std::string& s : scenes) {
        for (const bool parallel : {false, true})
            benchmark::RegisterBenchmark(("BM_StartUp/" + s + (parallel ? "/parallel" : "/one-after-another")).c_str(),
                                         [s, parallel](benchmark::State& st) { startUp(st, s, parallel); })
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_StartUp/" + s + "/parallel/pictures-kept").c_str(),
                                     [s](benchmark::State& st) { startUp(st, s, true, true); })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        for (const bool kept : {false, true})
            benchmark::RegisterBenchmark(("BM_OneFrameRun/" + s + (kept ? "/pictures-kept" : "/first-start")).c_str(),
                                         [s, kept](benchmark::State& st) { oneFrameRun(st, s, kept); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    for (const std::string& s : scenes)
        for (const bool accelerated : {false, true})
            benchmark::RegisterBenchmark(("BM_Frame/" + s + (accelerated ? "/accelerated" : "/software")).c_str(),
                                         [s, accelerated](benchmark::State& st) { frame(st, s, accelerated); })
                ->Unit(benchmark::kMillisecond);
    for (const bool accelerated : {false, true})
        benchmark::RegisterBenchmark(
            (std::string("BM_Frame/SpaScene-shower/") + (accelerated ? "accelerated" : "software")).c_str(),
            [accelerated](benchmark::State& st) { spaShowerFrame(st, accelerated); })
            ->Unit(benchmark::kMillisecond);
    for (const std::string& s : scenes)
        benchmark::RegisterBenchmark(("BM_Frame/" + s + "/software/direct").c_str(), [s](benchmark::State& st) {
            frame(st, s, false, true);
        })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Frame/SpaScene-shower/software/direct", [](benchmark::State& st) {
        spaShowerFrame(st, false, true);
    })->Unit(benchmark::kMillisecond);
    // Fixed counts of software frames, for instruction counts under
    // callgrind (bench/instruction_count.h): collected / 60 is a frame.
    for (const std::string& s : scenes)
        for (const bool direct : {false, true})
            benchmark::RegisterBenchmark(
                ("BM_Frame/" + s + (direct ? "/software/direct/frames:60" : "/software/frames:60")).c_str(),
                [s, direct](benchmark::State& st) { frame(st, s, false, direct); })
                ->Iterations(60);
    for (const bool direct : {false, true})
        benchmark::RegisterBenchmark(
            (std::string("BM_Frame/SpaScene-shower/software/") + (direct ? "direct/frames:60" : "frames:60")).c_str(),
            [direct](benchmark::State& st) { spaShowerFrame(st, false, direct); })
            ->Iterations(60);
    benchmark::RegisterBenchmark("BM_Draw300Sprites", BM_Draw300Sprites)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Draw300UprightSprites", BM_Draw300UprightSprites)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DrawList300Sprites", BM_DrawList300Sprites)->Unit(benchmark::kMicrosecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
