/*
 * Drives the two ad networks: banners and interstitials from network A, and a video from network B
 * when no interstitial is loaded. The calls that show or hide something go through setUp first,
 * which does its work once and nothing while no networks are installed. Interstitial events come
 * back through handler, and a failed load can start a timed sequence that leads to
 * Load_Interstitial again. The unit identifiers are static fields of QuillonAds, so they must be
 * filled in before setUp runs.
 */
#include "ads/ads_manager.h"

#include <array>
#include <string>

#include "engine/world.h"
#include "game/single_copy.h"

namespace game {

namespace {

using engine::ads::BannerPlace;
using engine::ads::BannerSize;

// The content ratings a request may carry, from the mildest.
constexpr std::array<std::string_view, 4> kRatings{"G", "PG", "T", "MA"};

// The match is exact, case included: "PG" is known, while "pg" or an empty string is not and makes
// awake fall back to the default.
bool knownRating(std::string_view rating) {
    for (std::string_view r : kRatings)
        if (r == rating) return true;
    return false;
}

}  // namespace

const engine::BehaviourClass& AdsManager::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<AdsManager>("AdsManager")
                                                  .field("max_ad_content_rating", &AdsManager::max_ad_content_rating)
                                                  .sequence("Reload_Call_Inter", &AdsManager::Reload_Call_Inter)
                                                  .build();
    return cls;
}

AdsManager* AdsManager::instance(const engine::World& world) { return world.findBehaviourOfType<AdsManager>(); }

// Looks the manager up anew for each request, so a rating changed at run time applies from the
// next request on, not to ads already requested.
engine::ads::AdRequest ratedRequest(const engine::World& world) {
    const AdsManager* manager = AdsManager::instance(world);
    const std::string rating = manager != nullptr ? manager->max_ad_content_rating : std::string(kDefaultContentRating);
    return engine::ads::AdRequest::Builder().addExtra(std::string(kContentRatingKey), rating).build();
}

// The order matters: a copy refused by keepFirstCopy leaves before it can enrol, and the rating is
// corrected before the facade can reach this manager.
void AdsManager::awake() {
    if (!keepFirstCopy(*this)) return;
    if (!knownRating(max_ad_content_rating)) {
        log().warning("AdsManager: the content rating \"" + max_ad_content_rating +
                      "\" is not one of G, PG, T, MA; using T");
        max_ad_content_rating = std::string(kDefaultContentRating);
    }
    // The same object is passed twice: as the behaviour whose lifetime decides whether the entry
    // counts, and as the interface the facade calls.
    if (engine::ads::networks(world()).installed()) enrolment_.enroll(*this, *this);
}

void AdsManager::start() { setUp(); }

// The flag is set only once networks are present, so an early call without them leaves the set-up
// open for a later one. Network A is initialised before the banner and the interstitial are
// requested from it.
void AdsManager::setUp() {
    if (setUp_ || !engine::ads::networks(world()).installed()) return;
    setUp_ = true;
    networkA().initialize(QuillonAds::app_id);
    Banner_Default();
    networkB().initialize(QuillonAds::velto_ad_id);
    Load_Interstitial();
}

// Dereferences without a test, so callers must have made sure that networks are installed.
engine::ads::NetworkA& AdsManager::networkA() const { return *engine::ads::networks(world()).networkA(); }

engine::ads::NetworkB& AdsManager::networkB() const { return *engine::ads::networks(world()).networkB(); }

// --- banners -----------------------------------------------------------------------

void AdsManager::Banner_Default() {
    // This banner is requested but stays hidden; showBanner makes a new one instead of revealing
    // it.
    bannerView = networkA().createBanner(QuillonAds::banner_id, BannerSize::Standard, BannerPlace::TopLeft);
    bannerView->load(ratedRequest(world()));
    bannerView->hide();
}

// The installed test is needed again because setUp returns silently without networks. If this is
// the first call, setUp has just made the default banner, and that is the one hidden below.
void AdsManager::showBanner(BannerSize size, BannerPlace place) {
    setUp();
    if (!engine::ads::networks(world()).installed()) return;
    // The previous banner is only hidden.
    if (bannerView) bannerView->hide();
    bannerView = networkA().createBanner(QuillonAds::banner_id, size, place);
    bannerView->load(ratedRequest(world()));
}

void AdsManager::Banner_Top_Smart() { showBanner(BannerSize::Smart, BannerPlace::Top); }
void AdsManager::Banner_Bottom_Smart() { showBanner(BannerSize::Smart, BannerPlace::Bottom); }
void AdsManager::Banner_Top_Left() { showBanner(BannerSize::Standard, BannerPlace::TopLeft); }
void AdsManager::Banner_Top_Center() { showBanner(BannerSize::Standard, BannerPlace::Top); }
void AdsManager::Banner_Top_Right() { showBanner(BannerSize::Standard, BannerPlace::TopRight); }
void AdsManager::Banner_Bottom_Left() { showBanner(BannerSize::Standard, BannerPlace::BottomLeft); }
void AdsManager::Banner_Bottom_Right() { showBanner(BannerSize::Standard, BannerPlace::BottomRight); }
void AdsManager::Banner_Bottom_Center() { showBanner(BannerSize::Standard, BannerPlace::Bottom); }

void AdsManager::Hide_Banner() {
    setUp();
    // Without networks no banner was made, so the null test covers that case as well.
    if (bannerView) bannerView->hide();
}

// --- interstitials -------------------------------------------------------------------

template <class... Args>
auto AdsManager::handler(void (AdsManager::*method)(Args...), std::string_view name) {
    // Captures a Ref instead of this, because an interstitial can outlive the manager and still
    // fire. The name is kept as a view, so callers must pass text that lasts, such as the literals
    // below.
    return [self = engine::refTo(*this), method, name](Args... args) {
        AdsManager* manager = self.get();
        if (manager == nullptr || manager->removed()) return;
        manager->world().guarded(manager, name, [&] { (manager->*method)(args...); });
    };
}

void AdsManager::Load_Interstitial() {
    if (!engine::ads::networks(world()).installed()) return;
    // The previous interstitial is dropped here; one being shown still
    // reports to these handlers, which live with it.
    interstitial = networkA().createInterstitial(QuillonAds::interstatial_id);
    // The handlers are attached before load is called, so an event raised during that call is not
    // missed.
    interstitial->loaded.subscribe(handler(&AdsManager::HandleOnAdLoaded, "HandleOnAdLoaded"));
    interstitial->failedToLoad.subscribe(handler(&AdsManager::HandleOnAdFailedToLoad, "HandleOnAdFailedToLoad"));
    interstitial->opening.subscribe(handler(&AdsManager::HandleOnAdOpened, "HandleOnAdOpened"));
    interstitial->closed.subscribe(handler(&AdsManager::HandleOnAdClosed, "HandleOnAdClosed"));
    interstitial->leavingApplication.subscribe(
        handler(&AdsManager::HandleOnAdLeavingApplication, "HandleOnAdLeavingApplication"));
    interstitial->load(ratedRequest(world()));
}

void AdsManager::show_interstatial() {
    setUp();
    if (interstitial && interstitial->isLoaded()) {
        // Show comes first: Load_Interstitial replaces the pointer, and the new interstitial would
        // not be the loaded one.
        interstitial->show();
        Load_Interstitial();
    } else {
        Show_Velto_Video_Ad();
    }
}

void AdsManager::Show_Velto_Video_Ad() {
    setUp();
    if (!engine::ads::networks(world()).installed()) return;
    // If the video is not ready nothing is shown, and the request is not remembered for later.
    if (networkB().isReady()) networkB().show();
}

void AdsManager::HandleOnAdLoaded() { log().info("HandleAdLoaded event received"); }

// While online, failures repeat the cycle without a limit: a request failing at 0 s is followed by
// one at 15 s, and if that fails at once, by another at 30 s.
void AdsManager::HandleOnAdFailedToLoad(const std::string& message) {
    log().info("HandleFailedToReceiveAd event received with message: " + message);
    if (!world().app().internetReachable()) return;  // offline: the chain of requests ends here
    log().info("Internet connected");
    run(Reload_Call_Inter(), "Reload_Call_Inter");
}

void AdsManager::HandleOnAdOpened() { log().info("HandleAdOpened event received"); }

void AdsManager::HandleOnAdClosed() { log().info("HandleAdClosed event received"); }

void AdsManager::HandleOnAdLeavingApplication() { log().info("HandleAdLeavingApplication event received"); }

engine::Sequence AdsManager::Reload_Call_Inter() {
    co_await engine::seconds(kReloadSeconds);
    Load_Interstitial();
}

}  // namespace game
