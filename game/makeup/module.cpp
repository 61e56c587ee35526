// The make-up scene: its scene script and the tool drag behaviour.

#include "game/registration.h"
#include "makeup/dragmakeup.h"
#include "makeup/makeup_scene.h"

namespace game::makeup {

void registerModule(Registrar& registrar) { registrar.add<MakeupScene>().add<Dragmakeup>(); }

}  // namespace game::makeup
