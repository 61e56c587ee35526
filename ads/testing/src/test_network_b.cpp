// Test network B: video placements with a readiness test and a result,
// answering on the game's clock (see ads/test_networks.h).

#include <memory>
#include <string>
#include <utility>

#include "engine/world.h"
#include "test_networks_core.h"

namespace engine {

using Core = TestAdNetworks::Core;

class TestNetworkB final : public ads::NetworkB {
public:
    explicit TestNetworkB(Core& core) : core_(core) {
        // cache() gives up at once when the network does not fill and never retries, so a change
        // back to Fill has to start the fetch here. A ready or showing video needs none: the first
        // stays, and finish() fetches after the second.
        core_.modeChanged = [this] {
            if (initialized_ && !ready_ && !showing_) cache();
        };
    }

    void initialize(const std::string& gameId) override {
        core_.report({{"network", "B"}, {"op", "initialize"}, {"game", gameId}});
        // A repeated initialise is traced but starts no second fetch.
        if (initialized_) return;
        initialized_ = true;
        cache();
    }
    bool isReady() const override { return isReady(TestAdNetworks::kDefaultPlacement); }
    bool isReady(std::string_view placementId) const override {
        // A mode change can leave two fetches under way, and the later one may set ready_ while a
        // video is up; showing_ keeps that video from counting as ready.
        return ready_ && !showing_ &&
               (placementId == TestAdNetworks::kDefaultPlacement || placementId == TestAdNetworks::kRewardedPlacement);
    }
    void show() override { show(std::string(TestAdNetworks::kDefaultPlacement), nullptr); }
    void show(const std::string& placementId, std::function<void(ads::ShowResult)> onResult) override {
        const bool ready = isReady(placementId);
        const bool fails = !ready || core_.options.videoResult == ads::ShowResult::Failed;
        core_.report(
            {{"network", "B"}, {"op", "show"}, {"placement", placementId}, {"result", when(!ready, "not ready")}});
        // The core owns this network, so holding it keeps `this` valid until the callback has run.
        auto keep = core_.shared_from_this();
        if (fails) {
            // ready_ is left alone: a show configured to fail does not use up the video.
            core_.next([this, keep, placementId, onResult] { finish(placementId, ads::ShowResult::Failed, onResult); });
            return;
        }
        showing_ = true;
        ready_ = false;
        const ads::ShowResult result = core_.options.videoResult;
        if (core_.screen != nullptr) {
            core_.screen->showVideo(
                core_.options.videoSeconds, placementId != TestAdNetworks::kDefaultPlacement,
                [this, keep, placementId, onResult, result](bool finished) {
                    // Closing early gives Skipped whatever was configured; running to the end
                    // gives the configured result.
                    const ads::ShowResult r = finished ? result : ads::ShowResult::Skipped;
                    keep->next([this, keep, placementId, onResult, r] { finish(placementId, r, onResult); });
                });
        } else {
            core_.after(core_.options.showSeconds,
                        [this, keep, placementId, onResult, result] { finish(placementId, result, onResult); });
        }
    }

private:
    // Ready `delay` seconds from now, when the network fills.
    void cache() {
        if (!core_.fills()) return;
        core_.after(core_.options.delay, [this, keep = core_.shared_from_this()] {
            // Of two overlapping fetches the first to arrive counts; the other ends here without a
            // second "ready" event.
            if (ready_ || !core_.fills()) return;  // gone offline while it was fetched
            ready_ = true;
            core_.report({{"network", "B"}, {"event", "ready"}});
        });
    }
    void finish(const std::string& placementId, ads::ShowResult result,
                const std::function<void(ads::ShowResult)>& onResult) {
        // Failed comes from a show that put nothing up. If one is refused while another video
        // plays, its result must not end that video or start a fetch.
        const bool wasShowing = showing_ && result != ads::ShowResult::Failed;
        core_.report({{"network", "B"},
                      {"event", "result"},
                      {"placement", placementId},
                      {"result", ads::showResultName(result)}});
        if (wasShowing) {
            showing_ = false;
            cache();
        }
        // The callback comes last, so a show made from inside it finds the finished video already
        // cleared.
        if (onResult) onResult(result);
    }

    Core& core_;
    bool initialized_ = false;
    bool ready_ = false;
    bool showing_ = false;
};

std::unique_ptr<ads::NetworkB> makeTestNetworkB(Core& core) { return std::make_unique<TestNetworkB>(core); }

}  // namespace engine
