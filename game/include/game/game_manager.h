#pragma once

// The shared game state: one plain record that every scene
// script and behaviour reaches through GameManager::Instance() and reads and
// writes directly. It has no behaviour of its own and is never reset as a
// whole; each group of fields is put back by the scene that owns it.
//
// The stored integers live in the engine's store (World::store()); the only
// keys are "load" (kLoadKey, the loading-done flag) and the object name of
// each reward-locked button.

#include <memory>

#include "engine/math.h"

namespace game {

// The loading-done flag: 1 once a loading bar is full.
inline constexpr const char* kLoadKey = "load";

class GameManager {
public:
    // The one GameManager, created with every field zero on the first call.
    static GameManager& Instance();

    // The thirty-five fields, in their declared order. Every one
    // starts at zero (false, 0 or the zero vector); no other initial value.
    engine::Vec3 is_old_position{};
    bool wateralpha = false;
    bool shampoalpha = false;
    int waterdrops = 0;
    int buble = 0;
    int buble_remove = 0;
    bool colralpha1 = false;
    bool colralpha2 = false;
    bool colralpha3 = false;
    bool colralpha4 = false;
    bool colralpha5 = false;
    bool colralpha6 = false;
    bool colralpha7 = false;
    bool blushalpha1 = false;
    bool blushalpha2 = false;
    bool shadealpha1 = false;
    bool shadealpha2 = false;
    bool lineralpha1 = false;
    bool lineralpha2 = false;
    bool maskraalpha1 = false;
    bool maskraalpha2 = false;
    bool lipstickalpha = false;
    int dotchk1 = 0;
    int dotchk2 = 0;
    int dotchk3 = 0;
    int dotchk4 = 0;
    bool enterscen1 = false;
    bool enterscen2 = false;
    bool enterscen3 = false;
    bool enterscen4 = false;
    bool hairenterscen1 = false;
    bool hairenterscen2 = false;
    bool hairenterscen3 = false;
    bool hairenterscen4 = false;
    bool waterdropalpha = false;

private:
    GameManager() = default;
    // The single object, absent until the first Instance() call; it lives
    // until the process ends.
    static std::unique_ptr<GameManager> instance;
};

}  // namespace game
