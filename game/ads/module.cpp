// Advertising: the ad facade (the ad manager and the reward-locked buttons
// join it here).

#include "game/ads.h"
#include "game/registration.h"

namespace game::ads {

void registerModule(Registrar& registrar) { registrar.add<QuillonAds>(); }

}  // namespace game::ads
