// The hairstyle scenes: the four scene scripts, their comb drags and their
// guide-dot sensors.

#include "game/registration.h"
#include "hairstyle/comb.h"
#include "hairstyle/hair_style_scene.h"

namespace game::hairstyle {

void registerModule(Registrar& registrar) {
    registrar.add<HairStyleScene1>().add<HairStyleScene2>().add<HairStyleScene3>().add<HairStyleScene4>();
    registrar.add<Draghairstyle1>().add<Draghairstyle2>().add<Draghairstyle3>().add<Draghairstyle4>();
    registrar.add<dot1collider>().add<dot2collider>().add<dot3collider>().add<dot4collider>();
}

}  // namespace game::hairstyle
