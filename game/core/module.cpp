// The game core's classes: the loading bar, the music and the exit prompt,
// the glow pulses and the store-link settings.

#include "core/music_and_exit.h"
#include "game/glow.h"
#include "game/registration.h"
#include "game/scene_flow.h"
#include "game/store_links.h"

namespace game::core {

void registerModule(Registrar& registrar) {
    registrar.add<loading>()
        .add<BgSoundScript>()
        .add<exit_script>()
        .add<Orvel_GlowEffect>()
        .add<Orvel_Glow_ForSprite>()
        .add<StoreLinks>();
}

}  // namespace game::core
