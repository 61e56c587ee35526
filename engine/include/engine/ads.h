#pragma once

// The ads layer: what the game asks of the two advertising networks, as
// interfaces a network binding implements. Ours are test networks
// (test_ad_networks.h); a binding to a real network would implement the same.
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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::ads {

// --- events ----------------------------------------------------------------------------

// A list of handlers that a network calls. A handler added with subscribe()
// stays as long as the event's owner (the ad object) lives; one added with
// subscribeScoped() goes when its Subscription goes. Handlers added or
// removed while the event is being raised take effect from the next raise.
template <class... Args>
class Event {
    struct Slots {
        struct Slot {
            std::uint32_t id;
            std::shared_ptr<std::function<void(Args...)>> handler;
        };
        std::vector<Slot> list;
        std::uint32_t next = 1;
        void remove(std::uint32_t id) {
            std::erase_if(list, [id](const Slot& s) { return s.id == id; });
        }
    };

public:
    using Handler = std::function<void(Args...)>;

    // Removes its handler when destroyed or reset (harmless once the event is gone).
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept : slots_(std::move(other.slots_)), id_(other.id_) {
            other.slots_.reset();
        }
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                reset();
                slots_ = std::move(other.slots_);
                id_ = other.id_;
                other.slots_.reset();
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset() {
            if (auto slots = slots_.lock()) slots->remove(id_);
            slots_.reset();
        }
        bool active() const { return !slots_.expired(); }

    private:
        friend class Event;
        std::weak_ptr<Slots> slots_;
        std::uint32_t id_ = 0;
    };

    void subscribe(Handler handler) { add(std::move(handler)); }
    [[nodiscard]] Subscription subscribeScoped(Handler handler) {
        Subscription s;
        s.id_ = add(std::move(handler));
        s.slots_ = slots_;
        return s;
    }
    size_t subscriberCount() const { return slots_->list.size(); }

    // For networks: calls every handler present now, in the order added.
    void raise(Args... args) const {
        const auto snapshot = slots_->list;
        for (const auto& slot : snapshot) {
            const bool still = std::any_of(slots_->list.begin(), slots_->list.end(),
                                           [&slot](const typename Slots::Slot& s) { return s.id == slot.id; });
            if (still) (*slot.handler)(args...);
        }
    }

private:
    std::uint32_t add(Handler handler) {
        if (!handler) return 0;
        const std::uint32_t id = slots_->next++;
        slots_->list.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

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

// The networks a host installed in the world; none when the game runs without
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

}  // namespace engine::ads
