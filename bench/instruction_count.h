#pragma once

// Instruction counts of a benchmark's measured loop under callgrind, which
// repeat exactly from run to run where wall time on a shared machine does
// not. Wrap the loop in a CollectInstructions and run the benchmark's
// fixed-count variant with collection off at the start:
//
//   valgrind --tool=callgrind --collect-atstart=no
//       build/default/bench/bench_spa_frame --benchmark_filter=frames:600
//
// "Collected" in callgrind's summary, divided by the frames, is a frame's
// count. Outside valgrind (or without its header) this does nothing.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SALON_BENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define SALON_BENCH_TOGGLE_COLLECT() ((void)0)
#endif

namespace bench {

struct CollectInstructions {
    CollectInstructions() { SALON_BENCH_TOGGLE_COLLECT(); }
    ~CollectInstructions() { SALON_BENCH_TOGGLE_COLLECT(); }
    CollectInstructions(const CollectInstructions&) = delete;
    CollectInstructions& operator=(const CollectInstructions&) = delete;
};

}  // namespace bench
