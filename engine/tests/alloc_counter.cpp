/*
 * Replaces the global operator new and delete so that tests can count allocations or make large
 * ones fail. Each request is first held against a bound shared by all threads, then added to the
 * calling thread's totals if a counter is alive there, and only then served from the C heap. The
 * two classes at the end just read those totals and move that bound.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gFailFrom{SIZE_MAX};  // AllocationFailure's bound
std::atomic<std::uint64_t> gRefused{0};

// Runs before the counting, so a refused request adds to gRefused but not to the thread's totals.
void failIfRefused(std::size_t size) {
    if (size >= gFailFrom.load(std::memory_order_relaxed)) {
        gRefused.fetch_add(1, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
}

thread_local std::uint64_t tAllocations = 0;
thread_local std::uint64_t tBytes = 0;
// A depth, not a flag: counters may nest, and counting goes on until the outermost one is gone.
thread_local int tCounting = 0;

void* allocate(std::size_t size) {
    failIfRefused(size);
    if (tCounting > 0) {
        ++tAllocations;
        tBytes += size;
    }
    // malloc(0) may return null, which would be taken for exhausted memory below.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    failIfRefused(size);
    if (tCounting > 0) {
        ++tAllocations;
        tBytes += size;
    }
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16 * 16 =
    // 32.
    std::size_t rounded = (size + a - 1) / a * a;
    if (rounded == 0) rounded = a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
// free takes blocks from both malloc and aligned_alloc, so every delete form is alike.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace engine::testing {

// The totals are never reset; each counter subtracts what it saw at its start.
AllocationCounter::AllocationCounter() : start_(tAllocations), startBytes_(tBytes) { ++tCounting; }
AllocationCounter::~AllocationCounter() { --tCounting; }
std::uint64_t AllocationCounter::allocations() const { return tAllocations - start_; }
std::uint64_t AllocationCounter::bytes() const { return tBytes - startBytes_; }

AllocationFailure::AllocationFailure(std::size_t bytes) { gFailFrom.store(bytes, std::memory_order_relaxed); }
AllocationFailure::~AllocationFailure() { gFailFrom.store(SIZE_MAX, std::memory_order_relaxed); }
std::uint64_t AllocationFailure::refused() { return gRefused.load(std::memory_order_relaxed); }
}  // namespace engine::testing
