// The dress-up scene and the pages of its dress grid.

#include "dressup/dressup_scene.h"
#include "dressup/grid_pages.h"
#include "game/registration.h"

namespace game::dressup {

void registerModule(Registrar& registrar) { registrar.add<DressupScene>().add<GridPages>(); }

}  // namespace game::dressup
