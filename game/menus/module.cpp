// The menu scenes: the title, the activity selection, the hairstyle selection.

#include "game/menus.h"
#include "game/registration.h"

namespace game::menus {

void registerModule(Registrar& registrar) {
    registrar.add<MainScene>().add<SelectionScene>().add<HairSelectionScene>();
}

}  // namespace game::menus
