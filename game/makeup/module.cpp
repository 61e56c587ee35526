// The make-up scene: its scene script and the tool drag behaviour.

#include "game/makeup.h"
#include "game/registration.h"

namespace game::makeup {

void registerModule(Registrar& registrar) { registrar.add<MakeupScene>().add<Dragmakeup>(); }

}  // namespace game::makeup
