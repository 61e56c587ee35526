// The spa: its scene script, the tool drag, the three contact sensors and the
// colour grid's close button.

#include "game/registration.h"
#include "spa/colour_grid_close.h"
#include "spa/drag.h"
#include "spa/sensors.h"
#include "spa/spa_scene.h"

namespace game::spa {

void registerModule(Registrar& registrar) {
    registrar.add<SpaScene>()
        .add<Drag>()
        .add<Bottlecollider>()
        .add<shampocollider>()
        .add<showerparticlecollision>()
        .add<ColourGridClose>();
}

}  // namespace game::spa
