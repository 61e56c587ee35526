// Steady frames of the title and the menus in the window front end allocate
// nothing on the heap: neither our own code (a counting operator new, the
// engine tests' alloc_counter) nor SDL and its libraries (counted through
// SDL_SetMemoryFunctions). The warm-up lets every texture, turned copy and
// text settle first.

#include <gtest/gtest.h>

#include <cstdint>

#include "alloc_counter.h"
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
