#pragma once

// The ads library: what the game asks of the two advertising networks, as
// interfaces a network binding implements. Ours are test networks
// (ads/test_networks.h); a binding to a real network would implement the same.
// The library sits beside the engine's core, not in it: a world knows nothing
// of adverts, a host installs the networks in it (networks(world)).
//
// Network A serves banners (two sizes, six places), interstitials and one
// shared rewarded video; every load carries a request with key-value extras.
// Network B serves full-screen videos for placements: a readiness test, a
// default placement, and a result for a placement shown with a callback.
// Whether the device can reach the internet is AppServices::internetReachable.
//
// Threading: everything here is called on the main thread. A network reports
// through the events below (and network B through its result callback) only
// from the world's main-thread queue (AppServices::post), so an event always
// arrives in a later frame, never inside the call that caused it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/signal.h"

namespace engine {
class World;
}

namespace engine::ads {

// --- events ----------------------------------------------------------------------------

// What a network calls: a handler added with subscribe() stays as long as the
// ad object lives; one added with subscribeScoped() goes with its Subscription.
template <class... Args>
using Event = Signal<Args...>;

// --- network A -----------------------------------------------------------------------

// The key-value extras a network-A request carries. Nothing else goes into a
// request: no device identifier, no personal data.
class AdRequest {
public:
    using Extras = std::vector<std::pair<std::string, std::string>>;

    class Builder {
    public:
        Builder& addExtra(std::string key, std::string value) {
            extras_.emplace_back(std::move(key), std::move(value));
            return *this;
        }
        AdRequest build() const { return AdRequest(extras_); }

    private:
        Extras extras_;
    };

    const Extras& extras() const { return extras_; }
    // "key=value" pairs joined by "&", in the order added (the trace's form).
    std::string extrasText() const;

private:
    explicit AdRequest(Extras extras) : extras_(std::move(extras)) {}
    Extras extras_;
};

// Network A's two banner sizes: its fixed standard banner (320 x 50 points),
// and the smart banner that spans the screen's width (50 points high).
enum class BannerSize { Standard, Smart };
// Where a banner sits: the middle of the top or bottom edge, or a corner.
enum class BannerPlace { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

std::string_view bannerSizeName(BannerSize size);     // "standard", "smart"
std::string_view bannerPlaceName(BannerPlace place);  // "top", "bottom", "top-left", ...

// A banner: shown at its place once it has loaded, unless hidden.
class Banner {
public:
    virtual ~Banner() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
};

// What an interstitial and the rewarded video have alike: loaded or not,
// shown once a load, and the events of both.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;

    Event<> loaded;
    Event<std::string> failedToLoad;  // the network's message
    Event<> opening;
    Event<> closed;
};

class Interstitial : public FullScreenAd {
public:
    virtual void load(const AdRequest& request) = 0;

    Event<> leavingApplication;
};

// The one rewarded video of network A, shared by everything that shows one.
class RewardedVideo : public FullScreenAd {
public:
    virtual void load(const AdRequest& request, const std::string& unitId) = 0;

    Event<> started;
    Event<> rewarded;
};

class NetworkA {
public:
    virtual ~NetworkA() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<Banner> createBanner(const std::string& unitId, BannerSize size, BannerPlace place) = 0;
    virtual std::shared_ptr<Interstitial> createInterstitial(const std::string& unitId) = 0;
    virtual RewardedVideo& rewardedVideo() = 0;
};

// --- network B -----------------------------------------------------------------------

// What became of a placement shown with a result callback.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };
std::string_view showResultName(ShowResult result);               // "failed", "skipped", "finished"
bool parseShowResult(std::string_view text, ShowResult& result);  // false for anything else

class NetworkB {
public:
    virtual ~NetworkB() = default;
    virtual void initialize(const std::string& gameId) = 0;
    // The default placement.
    virtual bool isReady() const = 0;
    virtual bool isReady(std::string_view placementId) const = 0;
    // Shows the default placement; its outcome is not reported.
    virtual void show() = 0;
    // Shows a placement; `onResult` is called once, from the main-thread queue.
    virtual void show(const std::string& placementId, std::function<void(ShowResult)> onResult) = 0;
};

// --- the world's networks --------------------------------------------------------------

// The networks a host installed in a world; none when the game runs without
// adverts.
class AdNetworks {
public:
    NetworkA* networkA() const { return a_.get(); }
    NetworkB* networkB() const { return b_.get(); }
    bool installed() const { return a_ != nullptr && b_ != nullptr; }
    void install(std::shared_ptr<NetworkA> a, std::shared_ptr<NetworkB> b) {
        a_ = std::move(a);
        b_ = std::move(b);
    }
    void clear() {
        a_.reset();
        b_.reset();
    }

private:
    std::shared_ptr<NetworkA> a_;
    std::shared_ptr<NetworkB> b_;
};

// The networks of this world (none until a host installs them), kept by the
// world as one of its host services and freed with it.
AdNetworks& networks(World& world);

}  // namespace engine::ads
