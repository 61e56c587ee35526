// Loading a 300-object scene file: prepare (read, parse, check every
// reference, field, handler, sprite and sound; make the behaviours) and
// instantiate (create the objects, set components, bind fields and clicks,
// add and wake behaviours; a second build of one prepared scene makes its
// behaviours anew), separately and together as World::loadSceneNow does it.
//
// The scene is written at start-up into a temporary content directory: 300
// objects in 10 panels of 26 plus 35 stamped-out bubbles and 5 singles, with
// sprites, images, buttons with click bindings, texts, colliders, audio
// sources, particles, 400 click bindings and 46 behaviours with fields of every kind (68 KB of
// JSON). For comparison: nlohmann's parse of the same text alone, and the
// game's authored title scene.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/world.h"
#include "game/registration.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

class Panel : public ScriptBehaviour<Panel> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls = ClassBuilder<Panel>("Panel")
                                              .field("target", &Panel::target)
                                              .field("voice", &Panel::voice)
                                              .field("pic", &Panel::pic)
                                              .field("pics", &Panel::pics)
                                              .field("items", &Panel::items)
                                              .field("speed", &Panel::speed)
                                              .field("count", &Panel::count)
                                              .field("title", &Panel::title)
                                              .field("where", &Panel::where)
                                              .handler("choose", &Panel::choose)
                                              .handler("close", &Panel::close)
                                              .build();
        return cls;
    }
    Ref<GameObject> target;
    Ref<AudioSource> voice;
    Sprite pic = nullptr;
    std::vector<Sprite> pics;
    std::vector<Ref<GameObject>> items;
    float speed = 0;
    int count = 0;
    std::string title;
    Vec3 where{};
    void choose(int i) { count = i; }
    void close() { ++count; }
};

class Bubble : public ScriptBehaviour<Bubble> {
public:
    static const BehaviourClass& describe() {
        static const BehaviourClass cls =
            ClassBuilder<Bubble>("Bubble").field("index", &Bubble::index).field("pop", &Bubble::pop).build();
        return cls;
    }
    int index = 0;
    Sprite pop = nullptr;
};

void writeWav(const fs::path& file, std::uint32_t frames) {
    std::ofstream out(file, std::ios::binary);
    auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + frames);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    out.write("data", 4);
    put32(frames);
    std::string samples(frames, '\x80');
    out.write(samples.data(), static_cast<std::streamsize>(samples.size()));
}

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
std::string vec(float x, float y, float z) { return "[" + num(x) + ", " + num(y) + ", " + num(z) + "]"; }

// 10 panels × (1 + 5 rows × (1 + 4 cells)) = 260, 35 bubbles, 5 singles: 300.
std::string sceneText() {
    std::string s =
        "{\n\"camera\": {\"size\": 5, \"aspect\": 0.6666667, \"background\": [1, 0.9, 0.95, 1]},\n\"objects\": [\n";
    s +=
        R"({"name": "scene", "id": "scene", "behaviours": [{"type": "Panel", "fields": {"target": "music", "voice": "click", "title": "Scene"}}]},)"
        "\n";
    s += R"({"name": "music", "audio": {"clip": "music.wav", "loop": true}},)"
         "\n";
    s += R"({"name": "click", "audio": {"clip": "click.wav"}},)"
         "\n";
    s +=
        R"({"name": "sparkle", "particles": {"rate": 30, "lifetime": 0.8, "sprite": "sparkle.svg", "collides": true}},)"
        "\n";
    s += R"({"name": "camera-rig", "position": [0, 0, -10]},)"
         "\n";
    for (int p = 0; p < 10; ++p) {
        std::string panel = "panel" + std::to_string(p);
        s += "{\"name\": \"" + panel + "\", \"id\": \"" + panel + "\", \"position\": " + vec(0, p * 0.5f, 0) +
             ", \"image\": {\"sprite\": \"panel.svg\", \"size\": [600, 400]},\n";
        s += " \"behaviours\": [{\"type\": \"Panel\", \"fields\": {\"target\": \"scene\", \"voice\": \"click\", "
             "\"pic\": "
             "\"panel.svg\", \"pics\": [\"a.svg\", \"b.svg\", \"c.svg\", null, \"d.svg\"], \"items\": [";
        for (int r = 0; r < 5; ++r) s += std::string(r ? ", " : "") + "\"" + panel + "-row" + std::to_string(r) + "\"";
        s += "], \"speed\": 1.5, \"count\": 4, \"title\": \"Panel " + std::to_string(p) +
             "\", \"where\": [1, 2, 3]}}],\n";
        s += " \"children\": [\n";
        for (int r = 0; r < 5; ++r) {
            std::string row = panel + "-row" + std::to_string(r);
            s += std::string(r ? ",\n" : "") + "  {\"name\": \"" + row + "\", \"id\": \"" + row +
                 "\", \"position\": " + vec(0, -r * 1.0f, 0) + ", \"children\": [\n";
            for (int c = 0; c < 4; ++c) {
                s += std::string(c ? ",\n" : "") + "   {\"name\": \"cell\", \"position\": " + vec(c * 1.2f, 0, 0) +
                     ", \"image\": {\"sprite\": \"cell.svg\", \"size\": [100, 100]}, \"text\": {\"text\": \"Cell " +
                     std::to_string(c) +
                     "\", \"fontSize\": 24}, \"collider\": {\"size\": [1, 1]}, \"button\": "
                     "{\"onClick\": [{\"target\": \"" +
                     panel + "\", \"handler\": \"choose\", \"arg\": " + std::to_string(r * 4 + c) +
                     "}, {\"target\": \"" + panel + "\", \"handler\": \"close\"}]}}";
            }
            s += "]}";
        }
        s += "]},\n";
    }
    s +=
        R"({"name": "bubble{n}", "position": [-2, 3, 0], "repeat": {"count": 35, "step": [0.5, 0, 0], "columns": 7, "rowStep": [0, -0.5, 0]},)"
        R"( "sprite": {"sprite": "bubble.svg", "order": 2}, "collider": {"size": [0.4, 0.4]},)"
        R"( "behaviours": [{"type": "Bubble", "fields": {"index": "{i}", "pop": "pop.svg"}}]})"
        "\n]}\n";
    return s;
}

struct Fixture {
    fs::path content;
    BehaviourRegistry registry;

    Fixture() {
        content = fs::temp_directory_path() / ("salon-bench-scene-" + std::to_string(::getpid()));
        fs::remove_all(content);
        fs::create_directories(content / "scenes");
        fs::create_directories(content / "sprites");
        fs::create_directories(content / "sounds");
        for (const char* name :
             {"panel.svg", "cell.svg", "a.svg", "b.svg", "c.svg", "d.svg", "bubble.svg", "pop.svg", "sparkle.svg"})
            std::ofstream(content / "sprites" / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                                                         "height=\"8\"><rect width=\"8\" height=\"8\"/></svg>\n";
        writeWav(content / "sounds" / "music.wav", 16000);
        writeWav(content / "sounds" / "click.wav", 800);
        std::ofstream(content / "scenes" / "Bench.json") << sceneText();
        registry.add(Panel::describe());
        registry.add(Bubble::describe());
    }
    ~Fixture() { fs::remove_all(content); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::unique_ptr<PreparedScene> prepareOrDie(SceneLoader& loader) {
    SceneProvider::Failure failure;
    std::string error;
    auto prepared = loader.prepare("Bench", failure, error);
    if (!prepared) {
        std::fprintf(stderr, "bench scene does not load: %s\n", error.c_str());
        std::abort();
    }
    return prepared;
}

// Only nlohmann's parse of the same text, for comparison (the loader keeps
// keys in file order, so it parses into ordered_json).
void BM_ParseJsonOnly(benchmark::State& state) {
    const std::string text = sceneText();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMicrosecond);

// Read + parse + check (sounds come from the loader's cache after the first).
void BM_Prepare(benchmark::State& state) {
    AssetTable assets;
    SceneLoader loader(fixture().content, fixture().registry, assets);
    for (auto _ : state) benchmark::DoNotOptimize(prepareOrDie(loader));
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMicrosecond);

// Building the checked scene into an empty world (the world's construction
// and teardown are not timed).
void BM_Instantiate(benchmark::State& state) {
    auto world = std::make_unique<World>();
    SceneLoader loader(fixture().content, fixture().registry, world->assets());
    auto prepared = prepareOrDie(loader);
    std::size_t objects = 0;
    for (auto _ : state) {
        prepared->instantiate(*world);
        state.PauseTiming();
        objects = world->objectCount();
        world = std::make_unique<World>();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);

// The whole load as the game does it: prepare, replace the previous copy of
// the scene (its objects destroyed), instantiate, wake.
void BM_LoadSceneNow(benchmark::State& state) {
    World world;
    SceneLoader loader(fixture().content, fixture().registry, world.assets());
    world.setSceneProvider(&loader);
    if (world.loadSceneNow("Bench") != SceneProvider::Failure::None) std::abort();
    for (auto _ : state)
        if (world.loadSceneNow("Bench") != SceneProvider::Failure::None) std::abort();
    state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_LoadSceneNow)->Unit(benchmark::kMicrosecond);

// The game's own title scene, as authored (skipped when it does not load).
void BM_PrepareMainScene(benchmark::State& state) {
    BehaviourRegistry registry;
    game::registerBehaviours(registry);
    AssetTable assets;
    SceneLoader loader(SALON_CONTENT_DIR, registry, assets);
    SceneProvider::Failure failure;
    std::string error;
    if (!loader.prepare("MainScene", failure, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(loader.prepare("MainScene", failure, error));
}
BENCHMARK(BM_PrepareMainScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
