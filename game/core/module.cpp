// The game core's classes: the loading bar, the music and the exit prompt,
// the glow pulses, the store-link settings and the "not yet" of a tool and the mark of a
// painting tool's tip, and the house button of a scene.

#include "core/music_and_exit.h"
#include "game/glow.h"
#include "game/house_button.h"
#include "game/not_yet.h"
#include "game/registration.h"
#include "game/scene_flow.h"
#include "game/store_links.h"
#include "game/tip_mark.h"

namespace game::core {

void registerModule(Registrar& registrar) {
    registrar.add<loading>()
        .add<BgSoundScript>()
        .add<exit_script>()
        .add<Orvel_GlowEffect>()
        .add<Orvel_Glow_ForSprite>()
        .add<StoreLinks>()
        .add<NotYetLive>()
        .add<TipMark>()
        .add<HouseButton>();
}

}  // namespace game::core
