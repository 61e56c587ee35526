#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::testing {

// Counts calls of the global operator new made on this thread while a
// counter is alive (alloc_counter.cpp replaces operator new for the test
// binary).
//
//     AllocationCounter count;
//     ...steady-state work...
//     EXPECT_EQ(count.allocations(), 0u);
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    std::uint64_t allocations() const;
    // The bytes those allocations asked for, freed or not: a bound on the peak.
    std::uint64_t bytes() const;

private:
    std::uint64_t start_;
    std::uint64_t startBytes_;
};

// While alive, every operator new of at least `bytes`, on any thread, throws
// std::bad_alloc (the nothrow forms return nullptr), as when memory runs out.
//
//     AllocationFailure outOfMemory(100000);
//     ...work that must survive it...
class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t bytes);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
    // How many allocations it refused so far.
    static std::uint64_t refused();
};

}  // namespace engine::testing
