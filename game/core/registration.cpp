#include "game/registration.h"

#include "engine/registry.h"
#include "game/ads.h"
#include "game/glow.h"
#include "game/menus.h"
#include "game/music_and_exit.h"
#include "game/scene_flow.h"
#include "game/store_links.h"

namespace game {

void registerBehaviours(engine::BehaviourRegistry& registry) {
    // Game core and the store settings.
    registry.add(loading::describe());
    registry.add(BgSoundScript::describe());
    registry.add(exit_script::describe());
    registry.add(Orvel_GlowEffect::describe());
    registry.add(Orvel_Glow_ForSprite::describe());
    registry.add(StoreLinks::describe());
    // Menus.
    registry.add(MainScene::describe());
    registry.add(SelectionScene::describe());
    registry.add(HairSelectionScene::describe());
    // Advertising.
    registry.add(QuillonAds::describe());
}

}  // namespace game
