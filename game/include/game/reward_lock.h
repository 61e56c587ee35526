#pragma once

// Reward-locked buttons: a choice button that starts locked. While locked it
// carries a video icon and can be pressed only while a rewarded video is
// available; each press also plays one. Once a video has paid out the button
// is unlocked for good: the stored integer under the button object's name is
// 1 (written at once, durably), the lock behaviour and the icon are gone and
// the button is interactable. The choice itself is the scene's own handler
// bound to the button, which acts on every press as usual.
//
// Two members, one implementation:
//   Quillon_Rewarded_Canvas  network A's shared rewarded video first (unlocks
//                            at once when it is shown), network B's
//                            "rewardedVideo" placement as fallback
//   Quil_Lon_Canvas          network B's placement only
// Either unlocks when network B reports the video finished.
//
// On a button, in a scene file:
//   {"type": "Quillon_Rewarded_Canvas",
//    "fields": {"videoIcon": "<the icon object: a child with an image>", "lockIcon": "ads/lock.svg"}}
// with the icon's image showing "ads/video.svg".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ads/networks.h"
#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/registry.h"

namespace game {

class RewardLock : public engine::Behaviour {
public:
    // The result handler's lines.
    static constexpr std::string_view kFailedLine =
        "---------------------------------Video failed to show-------------------------------------";
    static constexpr std::string_view kSkippedLine =
        "------------------------Video was skipped - Do NOT reward the player-------------------------------";
    static constexpr std::string_view kFinishedLine =
        "-----------------------------Video completed - Offer a reward to the player-----------------------";

    // Network A's shared rewarded video (Quillon_Rewarded_Canvas only; set at start).
    engine::ads::RewardedVideo* rewardBasedVideo = nullptr;
    // The button on the same object (set at start).
    engine::Ref<engine::Button> myButton;
    // In the scene: the icon over the button (an object with an image) and
    // the picture it shows while no video is available.
    engine::Ref<engine::GameObject> videoIcon;
    engine::Sprite videoIconSprite = nullptr;  // the icon's own picture, taken at start
    engine::Sprite lockIcon = nullptr;
    bool has_requested = false;  // set with each request of network A's video; not read
    std::string placementId = "rewardedVideo";

    // Takes its click listener off a button that outlives it.
    ~RewardLock() override;

    void start() override;
    // The availability display: interactable while a video is available,
    // the icon showing the video picture then and the lock picture otherwise.
    void update() override;

    // The click listener of a locked button.
    void ShowAd();
    // Network B's result: 0 failed, 1 skipped, 2 finished; anything else does nothing.
    void HandleShowResult(int result);
    void RequestRewardBasedVideo();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);

    bool locked() const { return !unlocked_; }

protected:
    explicit RewardLock(bool usesNetworkA) : usesNetworkA_(usesNetworkA) {}
    template <class T>
    static engine::ClassBuilder<T> describeFields(std::string typeName);

private:
    bool videoAvailable() const;
    engine::ads::NetworkB* networkB() const;
    void unlock();

    bool usesNetworkA_;
    bool unlocked_ = false;
    bool iconUsable_ = false;
    engine::Button::ListenerId listener_ = 0;
    engine::ads::Event<std::string>::Subscription failedToLoad_;
};

template <class T>
engine::ClassBuilder<T> RewardLock::describeFields(std::string typeName) {
    engine::ClassBuilder<T> builder(std::move(typeName));
    builder.field("videoIcon", &T::videoIcon)
        .field("lockIcon", &T::lockIcon)
        .handler("ShowAd", &T::ShowAd)
        .handler("HandleShowResult", &T::HandleShowResult);
    return builder;
}

// Network A's rewarded video first, network B's placement as fallback.
class Quillon_Rewarded_Canvas final : public RewardLock {
public:
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }
    Quillon_Rewarded_Canvas() : RewardLock(true) {}
};

// Network B's placement only.
class Quil_Lon_Canvas final : public RewardLock {
public:
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }
    Quil_Lon_Canvas() : RewardLock(false) {}
};

}  // namespace game
