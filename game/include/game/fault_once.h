#pragma once

// A fault that would recur on every frame or every contact, reported once.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/error.h"

namespace game {

// Runs a step of a callback that the engine calls again and again (every
// frame, every contact, every drag frame). A ContentError the step throws (a
// named object or a component missing from the scene) goes on to the
// callback boundary, which writes its one error line, the first time this
// guard sees its message; later throws of the same message end the step
// quietly. So a piece of missing content is one clear line, not sixty a
// second, and the scene goes on. Nothing is allocated unless a step throws.
class FaultOnce {
public:
    template <class Step>
    void run(Step&& step) {
        try {
            step();
        } catch (const engine::ContentError& fault) {
            if (std::find(seen_.begin(), seen_.end(), fault.what()) != seen_.end()) return;
            seen_.emplace_back(fault.what());
            throw;
        }
    }

private:
    std::vector<std::string> seen_;
};

}  // namespace game
