// Steady frames in the window front end allocate nothing on the heap:
// neither our own code (a counting operator new, the engine tests'
// alloc_counter) nor SDL and its libraries (counted through
// SDL_SetMemoryFunctions). The warm-up lets every texture, turned copy and
// text settle first: the title and the menus, then two minutes of frames of
// every activity's busiest moment.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>

#include "alloc_counter.h"
#include "game/tweens.h"
#include "spa_shower.h"
#include "support.h"

using namespace testing_support;

namespace {

thread_local std::uint64_t tSdlAllocations = 0;
thread_local int tSdlCounting = 0;
SDL_malloc_func realMalloc = nullptr;
SDL_calloc_func realCalloc = nullptr;
SDL_realloc_func realRealloc = nullptr;
SDL_free_func realFree = nullptr;

void* countingMalloc(size_t size) {
    if (tSdlCounting > 0) ++tSdlAllocations;
    return realMalloc(size);
}
void* countingCalloc(size_t count, size_t size) {
    if (tSdlCounting > 0) ++tSdlAllocations;
    return realCalloc(count, size);
}
void* countingRealloc(void* p, size_t size) {
    if (tSdlCounting > 0) ++tSdlAllocations;
    return realRealloc(p, size);
}
void countingFree(void* p) { realFree(p); }

// SDL's allocations on this thread while alive. The counting functions hand
// everything on to SDL's own, so memory from before or after is freed alike.
class SdlAllocationCounter {
public:
    SdlAllocationCounter() : start_(tSdlAllocations) {
        static const bool installed = [] {
            SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
            return SDL_SetMemoryFunctions(countingMalloc, countingCalloc, countingRealloc, countingFree) == 0;
        }();
        EXPECT_TRUE(installed);
        ++tSdlCounting;
    }
    ~SdlAllocationCounter() { --tSdlCounting; }
    std::uint64_t allocations() const { return tSdlAllocations - start_; }

private:
    std::uint64_t start_;
};

}  // namespace

TEST(SteadyFrames, TheTitleAndTheMenusAllocateNothing) {
    { SdlAllocationCounter install; }  // before SDL starts
    for (const char* scene : {"MainScene", "SelectionScene", "HairSelectionScene"}) {
        if (!std::filesystem::exists(gameContent() / "scenes" / (std::string(scene) + ".json"))) continue;
        frontend::Options o;
        o.contentDirectory = gameContent();
        o.scene = scene;
        Harness h(o);
        ASSERT_TRUE(h.ok()) << scene;
        h.frames(600);
        engine::testing::AllocationCounter ours;
        SdlAllocationCounter sdl;
        h.frames(300);
        EXPECT_EQ(ours.allocations(), 0u) << scene;
        EXPECT_EQ(sdl.allocations(), 0u) << scene;
    }
}

namespace {

// Two minutes at 60 frames a second.
constexpr int kLongRun = 2 * 60 * 60;

// Counts the allocations of `frames` calls of `frame`, ours and SDL's.
void expectNoAllocations(const char* moment, int frames, const std::function<void()>& frame) {
    engine::testing::AllocationCounter ours;
    SdlAllocationCounter sdl;
    for (int i = 0; i < frames && !::testing::Test::HasFatalFailure(); ++i) frame();
    EXPECT_EQ(ours.allocations(), 0u) << moment;
    EXPECT_EQ(sdl.allocations(), 0u) << moment;
}

// A script for the window, written into `dir`.
std::filesystem::path writeScript(const TempDir& dir, const std::string& text) {
    const auto path = dir.path() / "moment.txt";
    std::ofstream(path) << text;
    return path;
}

// The activity's scene at 540x810 played by `script` up to its moment.
frontend::Options momentOptions(const std::string& scene, const std::filesystem::path& script) {
    frontend::Options o = gameScene(scene, 540, 810);
    o.script = script;
    o.adsMode = "none";
    return o;
}

}  // namespace

TEST(SteadyFrames, TheTitlePastItsWarmUpAllocatesNothingForMinutes) {
    { SdlAllocationCounter install; }
    Harness h(gameScene("MainScene", 540, 810));
    ASSERT_TRUE(h.ok());
    h.frames(600);
    expectNoAllocations("the title", kLongRun, [&] { h.frames(1); });
}

// The shower raining across the lathered head (bench/spa_shower.h): the
// particles, the bubbles, the wet drops drawn at another shape than their
// picture's.
TEST(SteadyFrames, TheSpaShowerAllocatesNothingForMinutes) {
    { SdlAllocationCounter install; }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    frontend::SdlSettings settings;
    settings.width = 540;
    settings.height = 810;
    settings.renderDriver = "software";
    settings.audio = false;
    std::string error;
    auto platform = frontend::SdlPlatform::create(settings, error);
    ASSERT_TRUE(platform) << error;
    bench::SpaShower spa(540, 810);
    ASSERT_TRUE(spa.ok());
    const auto frame = [&] {
        spa.step();
        platform->drawer().draw(spa.world());
        SDL_RenderPresent(platform->renderer());
    };
    for (int i = 0; i < 600; ++i) frame();
    expectNoAllocations("the spa's shower", kLongRun, frame);
}

// The blush brush taken up (it grows as it is lifted), moved to and fro over
// the left cheek, painting it, its tip glowing, and put down, again and
// again. The other cheek is never touched, so the tool is never finished.
TEST(SteadyFrames, TheMakeUpPaintingAllocatesNothingForMinutes) {
    { SdlAllocationCounter install; }
    TempDir dir;
    std::string script =
        "tap @lensbtn\nwait 1.1\ntap @lense_btn1:1\nwait 1.1\ntap @blush_btn\nframes 66\n"
        "tap @blushon_btn1:0\nframes 66\n";
    for (int i = 0; i < kLongRun / 200 + 10; ++i)
        script += "press blushbrush\ndrag -1.2,-0.5 12\ndrag -1.6,-0.3 60\ndrag -0.9,-0.7 60\nrelease\nframes 66\n";
    Harness h(momentOptions("MakeupScene", writeScript(dir, script)));
    ASSERT_TRUE(h.ok());
    h.frames(600);
    ASSERT_TRUE(h.world().find("blush_l") != nullptr);
    // The painting logs a line a frame, which the harness keeps: its list is
    // emptied now and then so that it does not grow.
    ASSERT_TRUE(h.log().contains("alphachk"));  // the left cheek painted
    h.log().clear();
    int frame = 0;
    expectNoAllocations("the make-up's painting", kLongRun, [&] {
        h.frames(1);
        if (++frame % 60 == 0) h.log().clear();
    });
}

// The comb of the first hairstyle gliding: its first glide, then to and fro
// between where it glided from and to, as a glide moves it, with its trail,
// while the next guide's dots (turned with their guide) pulse as the dots of
// a guide being traced grow and shrink.
TEST(SteadyFrames, AHairstyleGlideAllocatesNothingForMinutes) {
    { SdlAllocationCounter install; }
    TempDir dir;
    const std::string script =
        "tap hairbtn1\nuntil-scene HairStyleScene1 10\npress guide_comb\ndrag guide_dot1 3\n"
        "drag guide_dot2 3\ndrag guide_dot3 3\nrelease\nframes 100000\n";
    Harness h(momentOptions("HairSelectionScene", writeScript(dir, script)));
    ASSERT_TRUE(h.ok());
    h.frames(1);
    while (h.world().sceneName() != "HairStyleScene1" && !HasFatalFailure()) h.frames(1);
    engine::GameObject& comb = h.world().get("comb1");
    const engine::Vec3 from = comb.transform().localPosition();
    h.frames(200);  // the guide traced, the glide done
    ASSERT_TRUE(h.log().contains("moveeeess"));
    h.world().tweens().moveTo(comb, engine::TweenTarget::xy(from.x, from.y), game::linearPingPong(1.7f, true));
    h.frames(200);  // the next guide shown
    for (const char* dot : {"guide_dot1", "guide_dot2", "guide_dot3"}) game::pulse(h.world().get(dot));
    h.frames(400);
    expectNoAllocations("a hairstyle glide", kLongRun, [&] { h.frames(1); });
}
