// Advertising: the ad facade, the ad manager and the reward-locked buttons.

#include "ads/ads_manager.h"
#include "game/ads.h"
#include "game/registration.h"
#include "game/reward_lock.h"

namespace game::ads {

void registerModule(Registrar& registrar) {
    registrar.add<QuillonAds>().add<AdsManager>().add<Quillon_Rewarded_Canvas>().add<Quil_Lon_Canvas>();
}

}  // namespace game::ads
