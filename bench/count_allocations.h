#pragma once

// A counting allocator for one benchmark executable: include this header in
// exactly one file of it. gAllocations counts every operator new, so a
// benchmark can report the heap allocations of its steady state.

#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {
inline std::uint64_t gAllocations = 0;
}

// Out of line, so the compiler does not pair an inlined malloc with a free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++bench::gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
