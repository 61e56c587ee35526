#pragma once

// The ad manager: the one persistent object behind the ad facade. It
// initialises both networks, keeps one banner and one interstitial of network
// A, requests a new interstitial after each show and, while the device is
// online, 15 s after a failed load, and falls back to network B's video when
// no interstitial is ready. Every network-A request carries the content
// rating extra "max_ad_content_rating" (the setting below, "T" by default)
// and nothing else.
//
// It sits on the facade's object in the title, after the facade. When its
// object is created it keeps the first copy alive across loads and destroys
// a later one (the title loaded again). It sets itself up (networks
// initialised, the hidden default banner, the first interstitial) in its
// start, which runs before the title script's start because its object comes
// first in the scene; and should any call reach it before its start (a scene
// authored in another order), it sets itself up at that call first. So the
// first banner the title asks for always finds it set up.
//
// In a world without ad networks (the hosts' `--ads none`) it only keeps the
// one copy: it is not enrolled with the facade, which then does nothing.

#include <memory>
#include <string>
#include <string_view>

#include "ads/networks.h"
#include "engine/behaviour.h"
#include "engine/registry.h"
#include "engine/sequence.h"
#include "game/ads.h"

namespace game {

inline constexpr std::string_view kContentRatingKey = "max_ad_content_rating";
inline constexpr std::string_view kDefaultContentRating = "T";

class AdsManager final : public engine::ScriptBehaviour<AdsManager>, public AdManager {
public:
    static const engine::BehaviourClass& describe();
    // Seconds from a failed interstitial load (online) to the next request.
    static constexpr double kReloadSeconds = 15.0;

    // Setting: the content rating of every network-A request: "G", "PG", "T"
    // or "MA" (anything else is logged and "T" is used).
    std::string max_ad_content_rating{kDefaultContentRating};

    // The current banner and interstitial of network A (none until made).
    std::shared_ptr<engine::ads::Banner> bannerView;
    std::shared_ptr<engine::ads::Interstitial> interstitial;

    // The one ad manager of the world, or nullptr.
    static AdsManager* instance(const engine::World& world);

    void awake() override;
    void start() override;

    void Banner_Top_Smart() override;
    void Banner_Bottom_Smart() override;
    void Banner_Top_Left() override;
    void Banner_Top_Center() override;
    void Banner_Top_Right() override;
    void Banner_Bottom_Left() override;
    void Banner_Bottom_Right() override;
    void Banner_Bottom_Center() override;
    void Banner_Default();
    void Hide_Banner() override;
    void Load_Interstitial();
    void show_interstatial() override;
    void Show_Velto_Video_Ad() override;

    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    engine::Sequence Reload_Call_Inter();

private:
    void setUp();
    void showBanner(engine::ads::BannerSize size, engine::ads::BannerPlace place);
    engine::ads::NetworkA& networkA() const;
    engine::ads::NetworkB& networkB() const;
    // A handler of an interstitial event: runs `method` as a callback of this
    // behaviour while it lives, and does nothing once it is gone.
    template <class... Args>
    auto handler(void (AdsManager::*method)(Args...), std::string_view name);

    bool setUp_ = false;
    AdManagerEnrolment enrolment_;
};

// A network-A request carrying the content rating extra of the world's ad
// manager ("T" when there is none), and nothing else.
engine::ads::AdRequest ratedRequest(const engine::World& world);

}  // namespace game
