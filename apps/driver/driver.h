#pragma once

// The headless driver as a library function, so that salon-driver and the
// test-only salon-driver-fixture (which adds fixture behaviours) share it.

#include <functional>

namespace engine {
class BehaviourRegistry;
}

namespace driver {

// Runs salon-driver with this command line (argv[0] is the program) and
// returns its exit code:
//   0 done (the script, then the trailing frames; or the game quit)
//   1 an until-* limit passed, a target was not found
//   2 bad arguments, an unreadable or bad script, a script that is not a
//     regular file (before any frame runs)
//   3 a scene failed to load: the first scene (missing or invalid), or a
//     later load whose failure is Invalid (a later NotFound load is only
//     logged by the engine and the game goes on)
//   4 an internal error (an exception escaped the engine)
//   5 the trace could not be written or flushed (the run stops at the first
//     failed write; an earlier failure keeps its own code)
//   128+N stopped by signal N (SIGINT, SIGTERM); the data directory is still cleaned up
// `extraRegistration` registers behaviours beyond the game's.
int runDriver(int argc, char** argv, const std::function<void(engine::BehaviourRegistry&)>& extraRegistration = {});

}  // namespace driver
