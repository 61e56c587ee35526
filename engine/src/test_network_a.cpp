// Test network A: banners, interstitials and the one shared rewarded video,
// answering on the game's clock (see test_ad_networks.h).

#include <memory>
#include <string>
#include <utility>

#include "engine/world.h"
#include "test_ad_networks_core.h"

namespace engine {

using Core = TestAdNetworks::Core;

// Stands in for an ad network by writing each request to the shared core's report and queueing the
// outcome as a later task on that core. The three ad kinds follow one path: load() sets loading_
// and schedules answer(), where the core's fills() picks between loaded and failed-to-load.
// Banners then compete for the core's single bannerOnScreen slot, while the full-screen ads queue
// their opening and closing events from show(). The core's screen may be null, and the ads then
// keep the same state and draw nothing.
class TestBannerAd final : public ads::Banner, public std::enable_shared_from_this<TestBannerAd> {
public:
    TestBannerAd(std::shared_ptr<Core> core, std::string name, ads::BannerSize size, ads::BannerPlace place)
        : core_(std::move(core)), name_(std::move(name)), size_(size), place_(place) {}

    void load(const ads::AdRequest& request) override {
        const bool again = loading_;
        core_->report({{"network", "A"},
                       {"op", "load"},
                       {"ad", name_},
                       {"extras", request.extrasText()},
                       {"result", when(again, "already loading")}});
        // A repeat while an answer is pending is reported but schedules nothing, so two quick
        // loads give one answer.
        if (again) return;
        loading_ = true;
        // The task owns a reference to the banner, so the answer still arrives if the caller drops
        // its own. This needs the banner to be held by a shared_ptr, as createBanner() does.
        core_->after(core_->options.delay, [self = shared_from_this()] { self->answer(); });
    }
    void hide() override {
        core_->report({{"network", "A"}, {"op", "hide"}, {"ad", name_}});
        // Set even when nothing is showing: a banner hidden while it loads is then not put up by
        // answer().
        hidden_ = true;
        // Only the banner holding the slot may clear the screen; hiding another one must leave the
        // visible banner alone.
        if (onScreen()) {
            core_->bannerOnScreen.reset();
            if (core_->screen != nullptr) core_->screen->hideBanner();
        }
    }
    void show() override {
        core_->report({{"network", "A"}, {"op", "show"}, {"ad", name_}});
        hidden_ = false;
        // Before the load has finished this only clears hidden_, and answer() puts the banner up
        // later.
        if (loaded_) putOnScreen();
    }

private:
    void answer() {
        loading_ = false;
        if (!core_->fills()) {
            core_->report(
                {{"network", "A"}, {"event", "failed-to-load"}, {"ad", name_}, {"message", core_->failure()}});
            return;
        }
        loaded_ = true;
        core_->report({{"network", "A"}, {"event", "loaded"}, {"ad", name_}, {"visible", hidden_ ? "false" : "true"}});
        if (!hidden_) putOnScreen();
    }
    bool onScreen() const {
        const auto shown = core_->bannerOnScreen.lock();
        // An expired slot locks to null, which never equals this.
        return shown.get() == this;
    }
    void putOnScreen() {
        // The latest banner takes the slot from any earlier one. The slot is weak, so being on
        // screen does not keep a banner alive.
        core_->bannerOnScreen = weak_from_this();
        if (core_->screen != nullptr) core_->screen->showBanner(place_, size_);
    }

    std::shared_ptr<Core> core_;
    std::string name_;
    ads::BannerSize size_;
    ads::BannerPlace place_;
    bool loading_ = false;
    bool loaded_ = false;
    // Starts false, so a loaded banner appears without a call to show().
    bool hidden_ = false;
};

class TestInterstitialAd final : public ads::Interstitial, public std::enable_shared_from_this<TestInterstitialAd> {
public:
    TestInterstitialAd(std::shared_ptr<Core> core, std::string name) : core_(std::move(core)), name_(std::move(name)) {}

    void load(const ads::AdRequest& request) override {
        const bool again = loading_;
        core_->report({{"network", "A"},
                       {"op", "load"},
                       {"ad", name_},
                       {"extras", request.extrasText()},
                       {"result", when(again, "already loading")}});
        if (again) return;
        loading_ = true;
        core_->after(core_->options.delay, [self = shared_from_this()] { self->answer(); });
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        core_->report({{"network", "A"}, {"op", "show"}, {"ad", name_}, {"result", when(!loaded_, "not loaded")}});
        if (!loaded_) return;
        loaded_ = false;  // an interstitial is shown once
        auto self = shared_from_this();
        // Queued rather than raised here, so show() returns before the opening handlers run.
        core_->next([self] { self->raise("opening", self->opening); });
        auto closedTask = [self] { self->raise("closed", self->closed); };
        // With a screen, the close comes when the screen calls back, and goes through next() so
        // that handlers run as a core task and not inside the screen's call. Without one,
        // options.showSeconds stands for the viewing time.
        if (core_->screen != nullptr)
            core_->screen->showInterstitial([core = core_, closedTask] { core->next(closedTask); });
        else
            core_->after(core_->options.showSeconds, closedTask);
    }

private:
    void answer() {
        // Cleared before any event is raised, so a handler that calls load() again starts a new
        // load instead of being turned away as already loading.
        loading_ = false;
        if (core_->fills()) {
            loaded_ = true;
            raise("loaded", loaded);
        } else {
            const std::string message(core_->failure());
            core_->report({{"network", "A"}, {"event", "failed-to-load"}, {"ad", name_}, {"message", message}});
            failedToLoad.raise(message);
        }
    }
    // Reports first, so the event's line precedes whatever its handlers report.
    void raise(std::string_view what, const ads::Event<>& event) {
        core_->report({{"network", "A"}, {"event", what}, {"ad", name_}});
        event.raise();
    }

    std::shared_ptr<Core> core_;
    std::string name_;
    bool loading_ = false;
    bool loaded_ = false;
};

class TestRewardedVideo final : public ads::RewardedVideo {
public:
    explicit TestRewardedVideo(Core& core) : core_(core) {}

    void load(const ads::AdRequest& request, const std::string& unitId) override {
        // The flag is shared by all unit ids: a load of unit "b" while "a" is pending is reported
        // and dropped, and the one answer belongs to "a".
        const bool again = loading_;
        core_.report({{"network", "A"},
                      {"op", "load"},
                      {"ad", "rewarded"},
                      {"unit", unitId},
                      {"extras", request.extrasText()},
                      {"result", when(again, "already loading")}});
        if (again) return;
        loading_ = true;
        // keep holds the core, not this object, which is captured as a plain pointer and so must
        // live as long as the core.
        core_.after(core_.options.delay, [this, keep = core_.shared_from_this()] { answer(); });
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        core_.report({{"network", "A"}, {"op", "show"}, {"ad", "rewarded"}, {"result", when(!loaded_, "not loaded")}});
        if (!loaded_) return;
        loaded_ = false;  // loaded again only by a new load
        auto keep = core_.shared_from_this();
        core_.next([this, keep] {
            raise("opening", opening);
            raise("started", started);
        });
        // The reward comes before the close. A video cut short, with finished false, raises closed
        // alone.
        auto end = [this, keep](bool finished) {
            if (finished) raise("rewarded", rewarded);
            raise("closed", closed);
        };
        // With no screen nobody can stop the video, so it ends as finished and earns the reward,
        // after options.showSeconds rather than videoSeconds.
        if (core_.screen != nullptr)
            core_.screen->showVideo(core_.options.videoSeconds, true,
                                    [keep, end](bool finished) { keep->next([end, finished] { end(finished); }); });
        else
            core_.after(core_.options.showSeconds, [end] { end(true); });
    }

private:
    void answer() {
        loading_ = false;
        if (core_.fills()) {
            loaded_ = true;
            raise("loaded", loaded);
        } else {
            const std::string message(core_.failure());
            core_.report({{"network", "A"}, {"event", "failed-to-load"}, {"ad", "rewarded"}, {"message", message}});
            failedToLoad.raise(message);
        }
    }
    void raise(std::string_view what, const ads::Event<>& event) {
        core_.report({{"network", "A"}, {"event", what}, {"ad", "rewarded"}});
        event.raise();
    }

    Core& core_;
    bool loading_ = false;
    bool loaded_ = false;
};

// Holds the core by reference, so the core must outlive it, and must itself be owned by a
// shared_ptr for shared_from_this() to work.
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
        // The name is moved only now, after the report has used it. The network keeps no pointer
        // to the banner: the caller owns it.
        return std::make_shared<TestBannerAd>(core_.shared_from_this(), std::move(name), size, place);
    }
    std::shared_ptr<ads::Interstitial> createInterstitial(const std::string& unitId) override {
        std::string name = core_.nameAd("interstitial");
        core_.report({{"network", "A"}, {"op", "create-interstitial"}, {"ad", name}, {"unit", unitId}});
        return std::make_shared<TestInterstitialAd>(core_.shared_from_this(), std::move(name));
    }
    // The same object on each call, so its handlers and loaded state are common to all callers.
    ads::RewardedVideo& rewardedVideo() override { return rewarded_; }

private:
    Core& core_;
    TestRewardedVideo rewarded_;
};

std::unique_ptr<ads::NetworkA> makeTestNetworkA(Core& core) { return std::make_unique<TestNetworkA>(core); }

}  // namespace engine
