// Test network A: banners, interstitials and the one shared rewarded video,
// answering on the game's clock (see ads/test_networks.h).

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/world.h"
#include "test_networks_core.h"

namespace engine {

using Core = TestAdNetworks::Core;

namespace {

// The loading every test ad shares: a load is reported, and answered
// `delay` later unless one is under way already.
class Loading {
public:
    // Reports the load; true when it goes to the network (none under way).
    bool begin(const Core& core, std::string_view ad, const ads::AdRequest& request, std::string_view unit = {}) {
        const bool again = loading_;
        core.report({{"network", "A"},
                     {"op", "load"},
                     {"ad", ad},
                     {"unit", unit},
                     {"extras", request.extrasText()},
                     {"result", when(again, "already loading")}});
        loading_ = true;
        return !again;
    }
    // The answer has come: loaded when the network fills.
    bool answer(const Core& core) {
        loading_ = false;
        loaded_ = core.fills();
        return loaded_;
    }
    bool loaded() const { return loaded_; }
    // Shown: loaded again only by a new load.
    void consume() { loaded_ = false; }

private:
    bool loading_ = false;
    bool loaded_ = false;
};

void reportEvent(const Core& core, std::string_view ad, std::string_view what) {
    core.report({{"network", "A"}, {"event", what}, {"ad", ad}});
}

}  // namespace

class TestBannerAd final : public ads::Banner, public std::enable_shared_from_this<TestBannerAd> {
public:
    TestBannerAd(std::shared_ptr<Core> core, std::string name, ads::BannerSize size, ads::BannerPlace place)
        : core_(std::move(core)), name_(std::move(name)), size_(size), place_(place) {}

    void load(const ads::AdRequest& request) override {
        if (loading_.begin(*core_, name_, request))
            core_->after(core_->options.delay, [self = shared_from_this()] { self->answer(); });
    }
    void hide() override {
        core_->report({{"network", "A"}, {"op", "hide"}, {"ad", name_}});
        hidden_ = true;
        if (core_->bannerOnScreen.lock().get() == this) {
            core_->bannerOnScreen.reset();
            if (core_->screen != nullptr) core_->screen->hideBanner();
        }
    }
    void show() override {
        core_->report({{"network", "A"}, {"op", "show"}, {"ad", name_}});
        hidden_ = false;
        if (loading_.loaded()) putOnScreen();
    }

private:
    void answer() {
        if (!loading_.answer(*core_)) {
            core_->report(
                {{"network", "A"}, {"event", "failed-to-load"}, {"ad", name_}, {"message", core_->failure()}});
            return;
        }
        core_->report({{"network", "A"}, {"event", "loaded"}, {"ad", name_}, {"visible", hidden_ ? "false" : "true"}});
        if (!hidden_) putOnScreen();
    }
    void putOnScreen() {
        core_->bannerOnScreen = weak_from_this();
        if (core_->screen != nullptr) core_->screen->showBanner(place_, size_);
    }

    std::shared_ptr<Core> core_;
    std::string name_;
    ads::BannerSize size_;
    ads::BannerPlace place_;
    Loading loading_;
    bool hidden_ = false;
};

// What an interstitial and the rewarded video (Base = RewardedVideo) share:
// they load, show once a load, and report opening and closing (the video
// also started and rewarded).
template <class Base>
class TestFullScreenAd : public Base {
    static constexpr bool kVideo = std::is_same_v<Base, ads::RewardedVideo>;

public:
    TestFullScreenAd(Core& core, std::string name) : core_(core), name_(std::move(name)) {}

    bool isLoaded() const override { return loading_.loaded(); }
    void show() override {
        core_.report({{"network", "A"}, {"op", "show"}, {"ad", name_}, {"result", when(!isLoaded(), "not loaded")}});
        if (!isLoaded()) return;
        loading_.consume();
        auto keep = keepAlive();
        core_.next([this, keep] {
            raise("opening", this->opening);
            if constexpr (kVideo) raise("started", this->started);
        });
        auto end = [this, keep](bool finished) {
            if constexpr (kVideo) {
                if (finished) raise("rewarded", this->rewarded);
            }
            raise("closed", this->closed);
        };
        if (core_.screen == nullptr) {
            core_.after(core_.options.showSeconds, [end] { end(true); });
            return;
        }
        // Closed by the player, outside a frame: reported in the next one.
        auto onClosed = [core = core_.shared_from_this(), end](bool finished) {
            core->next([end, finished] { end(finished); });
        };
        if constexpr (kVideo)
            core_.screen->showVideo(core_.options.videoSeconds, true, onClosed);
        else
            core_.screen->showInterstitial([onClosed] { onClosed(true); });
    }

protected:
    // What keeps this ad alive while an answer or an event of it is pending.
    virtual std::shared_ptr<const void> keepAlive() = 0;

    void startLoad(const ads::AdRequest& request, std::string_view unit) {
        if (loading_.begin(core_, name_, request, unit))
            core_.after(core_.options.delay, [this, keep = keepAlive()] { answer(); });
    }

    Core& core_;

private:
    void answer() {
        if (loading_.answer(core_)) {
            raise("loaded", this->loaded);
            return;
        }
        const std::string message(core_.failure());
        core_.report({{"network", "A"}, {"event", "failed-to-load"}, {"ad", name_}, {"message", message}});
        this->failedToLoad.raise(message);
    }
    void raise(std::string_view what, const ads::Event<>& event) {
        reportEvent(core_, name_, what);
        event.raise();
    }

    std::string name_;
    Loading loading_;
};

// An interstitial lives as long as the game holds it or something of it is
// pending, and keeps the networks alive as long.
class TestInterstitialAd final : public TestFullScreenAd<ads::Interstitial>,
                                 public std::enable_shared_from_this<TestInterstitialAd> {
public:
    TestInterstitialAd(std::shared_ptr<Core> core, std::string name)
        : TestFullScreenAd(*core, std::move(name)), networks_(std::move(core)) {}
    void load(const ads::AdRequest& request) override { startLoad(request, {}); }

private:
    std::shared_ptr<const void> keepAlive() override { return shared_from_this(); }
    std::shared_ptr<Core> networks_;
};

// The one rewarded video lives with the networks.
class TestRewardedVideo final : public TestFullScreenAd<ads::RewardedVideo> {
public:
    explicit TestRewardedVideo(Core& core) : TestFullScreenAd(core, "rewarded") {}
    void load(const ads::AdRequest& request, const std::string& unitId) override { startLoad(request, unitId); }

private:
    std::shared_ptr<const void> keepAlive() override { return core_.shared_from_this(); }
};

class TestNetworkA final : public ads::NetworkA {
public:
    explicit TestNetworkA(Core& core) : core_(core), rewarded_(core) {}

    void initialize(const std::string& appId) override {
        core_.report({{"network", "A"}, {"op", "initialize"}, {"app", appId}});
    }
    std::shared_ptr<ads::Banner> createBanner(const std::string& unitId, ads::BannerSize size,
                                              ads::BannerPlace place) override {
        std::string name = core_.nameAd("banner");
        core_.report({{"network", "A"},
                      {"op", "create-banner"},
                      {"ad", name},
                      {"unit", unitId},
                      {"size", ads::bannerSizeName(size)},
                      {"place", ads::bannerPlaceName(place)}});
        return std::make_shared<TestBannerAd>(core_.shared_from_this(), std::move(name), size, place);
    }
    std::shared_ptr<ads::Interstitial> createInterstitial(const std::string& unitId) override {
        std::string name = core_.nameAd("interstitial");
        core_.report({{"network", "A"}, {"op", "create-interstitial"}, {"ad", name}, {"unit", unitId}});
        return std::make_shared<TestInterstitialAd>(core_.shared_from_this(), std::move(name));
    }
    ads::RewardedVideo& rewardedVideo() override { return rewarded_; }

private:
    Core& core_;
    TestRewardedVideo rewarded_;
};

std::unique_ptr<ads::NetworkA> makeTestNetworkA(Core& core) { return std::make_unique<TestNetworkA>(core); }

}  // namespace engine
