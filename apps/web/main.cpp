// salon in a browser page: the window front end's game loop on the SDL2
// platform, one game frame per animation frame the browser gives (at most 60
// a second), returning to the browser after each. See apps/web/README.md.

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/script.h"
#include "common/session.h"
#include "common/targets.h"
#include "common/trace.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/photo_album.h"
#include "engine/store.h"
#include "engine/world.h"
#include "game_loop.h"
#include "options.h"
#include "web_platform.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A frame is due a little early rather than a whole animation frame late:
// the browser's frames come at 60 a second give or take a millisecond.
constexpr double kFrameSlack = 0.002;

struct WebGame {
    std::unique_ptr<frontend::WebPlatform> platform;
    std::unique_ptr<frontend::GameLoop> loop;
    std::unique_ptr<apps::Trace> trace;
    double nextFrame = 0.0;
    std::uint64_t storeWrites = 0;
    bool storageTold = false;
    bool over = false;
    // The main thread's work of the last frames (a game frame and its
    // drawing), in milliseconds, for the benchmarks (salon_frame_work).
    static constexpr int kSamples = 240;
    float workMs[kSamples] = {};
    int samples = 0;
    int frames = 0;
};

WebGame* game = nullptr;

// The page's answers, from its own script (apps/web/page/salon.js).
bool storageRefused() {
    return EM_ASM_INT({ return Module.salonStorageRefused ? 1 : 0; }) != 0;
}

// A target as a driver script writes it.
bool readTarget(const char* text, apps::Target& target) {
    apps::Script script;
    apps::ScriptError error;
    if (!apps::parseScript(std::string("dump ") + text, script, error) || script.commands.size() != 1) return false;
    target = script.commands[0].target;
    return true;
}

void frame() {
    WebGame& g = *game;
    // A hidden page runs no frames (where the browser still gives it some).
    if (g.over || g.platform->hidden()) return;
    const double now = g.platform->now();
    if (g.nextFrame != 0.0 && now < g.nextFrame - kFrameSlack) return;  // a faster screen: wait for our turn
    // After a stall (or the first frame) count afresh rather than rush to catch up.
    if (g.nextFrame == 0.0 || now - g.nextFrame > kFrameSeconds) g.nextFrame = now;
    g.nextFrame += kFrameSeconds;

    const double workStart = emscripten_get_now();
    const bool going = g.loop->frame();
    ++g.frames;
    g.workMs[g.samples % WebGame::kSamples] = static_cast<float>(emscripten_get_now() - workStart);
    if (++g.samples == 1) EM_ASM({ Module.salonFirstFrame(); });
    engine::World& world = g.loop->world();
    if (!g.storageTold) {
        g.storageTold = true;
        if (storageRefused()) {
            world.log().warning(
                "store: the browser refuses to keep this page's data (a private window?): "
                "the game plays on, and what it stores lasts until the page is closed");
            engine::photoAlbum(world).setStorageLastsThisVisitOnly(true);
        }
    }
    const std::uint64_t writes = world.store().writeCount() + engine::photoAlbum(world).writeCount();
    if (writes != g.storeWrites) {
        g.storeWrites = writes;
        EM_ASM({ Module.salonSaveStore(); });
    }
    if (!going) {
        // The exit prompt's "leave" (a page cannot close itself), or a fault.
        g.over = true;
        g.loop->finish();
        if (g.trace) g.trace->flush();
        emscripten_cancel_main_loop();
        const std::string error = g.loop->error();
        EM_ASM({ Module.salonGameOver(UTF8ToString($0)); }, error.c_str());
    }
}

}  // namespace

extern "C" {
void salon_web_keep_helpers();  // library.js

EMSCRIPTEN_KEEPALIVE void salon_page_hidden(int hidden) {
    if (game) game->platform->pageHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void salon_back_pressed() {
    if (game) game->platform->backPressed();
}

// For the browser tests and for whoever looks into the page from the
// browser's console: where things are (canvas pixels), what they are like,
// what is stored, the game's clock. A target is written as in a driver script: an object's name,
// or `@handler` / `@handler:ARG` (the first active object whose button is
// bound to it).
EMSCRIPTEN_KEEPALIVE const float* salon_point_of(const char* target) {
    static float point[2];
    if (!game || game->over) return nullptr;
    apps::Script script;
    apps::ScriptError error;
    if (!apps::parseScript(std::string("dump ") + target, script, error) || script.commands.size() != 1) return nullptr;
    engine::World& world = game->loop->world();
    const engine::GameObject* object = apps::findTarget(world, script.commands[0].target);
    if (object == nullptr) return nullptr;
    const engine::Vec2 p = apps::screenCentre(world, *object);
    point[0] = p.x;
    point[1] = p.y;
    return point;
}
// The canvas point of a world point.
EMSCRIPTEN_KEEPALIVE const float* salon_point_at(float x, float y) {
    static float point[2];
    if (!game || game->over) return nullptr;
    const engine::Vec2 p = apps::screenPoint(game->loop->world(), {x, y});
    point[0] = p.x;
    point[1] = p.y;
    return point;
}
// The target's state into the trace, as a driver script's `dump` writes it
// (with ?trace=1); 0 when there is no such object.
EMSCRIPTEN_KEEPALIVE int salon_dump(const char* target) {
    apps::Target t;
    if (!game || game->over || !game->trace || !readTarget(target, t)) return 0;
    const engine::GameObject* object = apps::findDumpTarget(game->loop->world(), t);
    if (object == nullptr) return 0;
    game->trace->state(*object);
    game->trace->flush();
    return 1;
}
// How many frames the game has run.
EMSCRIPTEN_KEEPALIVE int salon_frames() { return game ? game->frames : 0; }
// The game's clock, in seconds.
EMSCRIPTEN_KEEPALIVE double salon_clock() { return game && !game->over ? game->loop->world().time() : -1.0; }
EMSCRIPTEN_KEEPALIVE const float* salon_close_button() {
    static float point[2];
    if (!game || game->over) return nullptr;
    const auto rect = game->loop->ads().closeButtonRect();
    if (!rect) return nullptr;
    point[0] = rect->x + rect->w / 2;
    point[1] = rect->y + rect->h / 2;
    return point;
}
// The main thread's work per frame over the last frames (up to 240):
// [count, mean, 95th percentile, largest] in milliseconds.
EMSCRIPTEN_KEEPALIVE const float* salon_frame_work() {
    static float stats[4];
    if (!game) return nullptr;
    const int n = game->samples < WebGame::kSamples ? game->samples : WebGame::kSamples;
    float sorted[WebGame::kSamples];
    float sum = 0;
    for (int i = 0; i < n; ++i) sum += sorted[i] = game->workMs[i];
    std::sort(sorted, sorted + n);
    stats[0] = static_cast<float>(n);
    stats[1] = n > 0 ? sum / static_cast<float>(n) : 0.0f;
    stats[2] = n > 0 ? sorted[(n * 95) / 100 < n ? (n * 95) / 100 : n - 1] : 0.0f;
    stats[3] = n > 0 ? sorted[n - 1] : 0.0f;
    return stats;
}
EMSCRIPTEN_KEEPALIVE void salon_frame_work_reset() {
    if (game) game->samples = 0;
}
EMSCRIPTEN_KEEPALIVE int salon_stored(const char* key) {
    return game && !game->over ? game->loop->world().store().get(key) : 0;
}
}

int main(int argc, char** argv) {
    salon_web_keep_helpers();
    EM_ASM({ Module.salonMark("main"); });
    // The page's address becomes the window's command line (salon.js);
    // --trace is the page's own: the driver's trace on the console.
    std::vector<std::string> args;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--trace")
            trace = true;
        else
            args.push_back(a);
    }
    frontend::Options options;
    std::string error;
    if (!frontend::parseOptions(args, options, error)) {
        std::fprintf(stderr, "salon: %s\n", error.c_str());
        return frontend::kExitBadArguments;
    }
    options.contentDirectory = "/content";
    options.fast = true;  // the browser paces the frames

    frontend::SdlSettings settings;
    settings.parallelStartup = false;  // no threads in a page that is not cross-origin isolated
    settings.title = "Salon";
    auto sdl = frontend::SdlPlatform::create(settings, error);
    if (!sdl) {
        std::fprintf(stderr, "salon: %s\n", error.c_str());
        EM_ASM({ Module.salonGameOver(UTF8ToString($0)); }, error.c_str());
        return frontend::kExitNoWindow;
    }

    EM_ASM({ Module.salonMark("platform"); });
    game = new WebGame();  // lives as long as the page
    game->platform = std::make_unique<frontend::WebPlatform>(std::move(sdl));
    frontend::LoopHooks hooks;
    if (trace) {
        game->trace = std::make_unique<apps::Trace>(stdout, "the console");
        hooks.attach = [](engine::World& world) { game->trace->attach(world); };
        hooks.logToStderr = false;  // the trace carries the log
    }
    game->loop = std::make_unique<frontend::GameLoop>(options, *game->platform, std::move(hooks));
    if (!game->loop->start()) {
        std::fprintf(stderr, "salon: %s\n", game->loop->error().c_str());
        EM_ASM({ Module.salonGameOver(UTF8ToString($0)); }, game->loop->error().c_str());
        return game->loop->exitCode();
    }
    game->storeWrites = game->loop->world().store().writeCount();
    EM_ASM({ Module.salonStarted(); });
    emscripten_set_main_loop(frame, 0, 1);  // returns to the browser; frame() runs on every animation frame
    return 0;
}
