// The menu scenes: the title, the activity selection, the hairstyle selection.

#include "game/registration.h"
#include "menus/hair_selection_scene.h"
#include "menus/main_scene.h"
#include "menus/selection_scene.h"

namespace game::menus {

void registerModule(Registrar& registrar) {
    registrar.add<MainScene>().add<SelectionScene>().add<HairSelectionScene>();
}

}  // namespace game::menus
