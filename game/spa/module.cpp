// The spa: its scene script, the tool drag and the three contact sensors.

#include "game/registration.h"
#include "spa/drag.h"
#include "spa/sensors.h"
#include "spa/spa_scene.h"

namespace game::spa {

void registerModule(Registrar& registrar) {
    registrar.add<SpaScene>().add<Drag>().add<Bottlecollider>().add<shampocollider>().add<showerparticlecollision>();
}

}  // namespace game::spa
