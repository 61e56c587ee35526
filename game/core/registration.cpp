#include "game/registration.h"

// The game's modules, one entry per folder of game/: X(folder) stands for
// game::folder::registerModule, defined in game/folder/module.cpp. A new
// folder is one more entry here.
#define SALON_GAME_MODULES(X) \
    X(core)                   \
    X(menus)                  \
    X(makeup)                 \
    X(hairstyle)              \
    X(dressup)                \
    X(spa)                    \
    X(ads)                    \
    X(photos)

namespace game {

#define SALON_DECLARE_MODULE(folder)           \
    namespace folder {                         \
    void registerModule(Registrar& registrar); \
    }
SALON_GAME_MODULES(SALON_DECLARE_MODULE)
#undef SALON_DECLARE_MODULE

void registerModules(Registrar& registrar) {
#define SALON_REGISTER_MODULE(folder) folder::registerModule(registrar);
    SALON_GAME_MODULES(SALON_REGISTER_MODULE)
#undef SALON_REGISTER_MODULE
}

void registerBehaviours(engine::BehaviourRegistry& registry) {
    Registrar registrar(registry);
    registerModules(registrar);
}

}  // namespace game
