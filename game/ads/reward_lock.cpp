/*
 * Keeps a scene button locked until a rewarded video has been shown, and remembers the unlock in
 * the store under the button object's name. start() reads that record and either unlocks at once
 * or attaches the click listener, while update() keeps the button and its icon in step with
 * whether a video is ready. A click runs ShowAd(), which tries network A if this lock uses it and
 * otherwise turns to network B, whose result comes back later through a callback. An unlock is
 * first written to the store, then unlock() detaches the listener, removes this behaviour and
 * destroys the icon.
 */
#include "game/reward_lock.h"

#include <string>

#include "ads/ads_manager.h"
#include "engine/world.h"
#include "game/ads.h"

namespace game {

const engine::BehaviourClass& Quillon_Rewarded_Canvas::describe() {
    // Built on the first call and shared by later ones. Both lock classes go through
    // describeFields and differ here only in type and name.
    static const engine::BehaviourClass cls =
        describeFields<Quillon_Rewarded_Canvas>("Quillon_Rewarded_Canvas").build();
    return cls;
}

const engine::BehaviourClass& Quil_Lon_Canvas::describe() {
    static const engine::BehaviourClass cls = describeFields<Quil_Lon_Canvas>("Quil_Lon_Canvas").build();
    return cls;
}

namespace {

// The line of a network-B result and its level; false for a value that is no result.
bool logResult(engine::Log& log, int result) {
    switch (result) {
        case static_cast<int>(engine::ads::ShowResult::Failed):
            log.error(RewardLock::kFailedLine);
            return true;
        case static_cast<int>(engine::ads::ShowResult::Skipped):
            log.warning(RewardLock::kSkippedLine);
            return true;
        case static_cast<int>(engine::ads::ShowResult::Finished):
            log.info(RewardLock::kFinishedLine);
            return true;
        default:
            return false;
    }
}

}  // namespace

RewardLock::~RewardLock() {
    // The listener captures this lock, so it must not stay on a button that outlives it. A
    // listener_ of 0 means there is none to remove: it was not attached, or unlock() has already
    // taken it off.
    if (engine::Button* button = myButton.get(); button != nullptr && listener_ != 0) button->removeListener(listener_);
}

engine::ads::NetworkB* RewardLock::networkB() const { return engine::ads::networks(world()).networkB(); }

void RewardLock::start() {
    engine::World& w = world();
    // Later uses of rewardBasedVideo test it for null, so a lock that skips this block goes on
    // with network B alone.
    if (usesNetworkA_ && engine::ads::networks(w).networkA() != nullptr) {
        rewardBasedVideo = &engine::ads::networks(w).networkA()->rewardedVideo();
        // Scoped: the subscription goes with this lock (when it unlocks, or with its scene).
        failedToLoad_ = rewardBasedVideo->failedToLoad.subscribeScoped([this](const std::string& message) {
            if (removed()) return;
            world().guarded(this, "HandleRewardBasedVideoFailedToLoad",
                            [&] { HandleRewardBasedVideoFailedToLoad(message); });
        });
        RequestRewardBasedVideo();
    }

    engine::Button& button = object().get<engine::Button>();
    myButton = object().refTo(button);
    if (engine::GameObject* icon = videoIcon.get(); icon != nullptr && icon->find<engine::Image>() != nullptr) {
        // Kept because update() overwrites the image with lockIcon while no video is ready and
        // needs this sprite to put back.
        videoIconSprite = icon->find<engine::Image>()->sprite;
        iconUsable_ = true;
    } else {
        log().error(std::string(typeName()) + " on \"" + object().name() +
                    "\": videoIcon is not set to an object with an image; the button shows no icon");
    }

    // Comes after myButton is set, because unlock() makes the button interactable through it.
    if (w.store().get(object().name()) == 1) {
        unlock();  // unlocked in an earlier visit or run: no ad listener
        return;
    }
    listener_ = button.addListener([this] { ShowAd(); });
}

bool RewardLock::videoAvailable() const {
    const engine::ads::NetworkB* b = networkB();
    if (b != nullptr && b->isReady(placementId)) return true;
    return usesNetworkA_ && rewardBasedVideo != nullptr && rewardBasedVideo->isLoaded();
}

void RewardLock::update() {
    engine::Button* button = myButton.get();
    // unlock() leaves the button interactable; an update that still arrived afterwards would
    // overwrite that with the state of the ads.
    if (button == nullptr || unlocked_) return;
    const bool available = videoAvailable();
    button->interactable = available;
    if (!iconUsable_) return;
    if (engine::GameObject* icon = videoIcon.get())
        if (auto* image = icon->find<engine::Image>()) image->sprite = available ? videoIconSprite : lockIcon;
}

void RewardLock::RequestRewardBasedVideo() {
    if (rewardBasedVideo == nullptr) return;
    rewardBasedVideo->load(ratedRequest(world()), QuillonAds::rewarded_id);
    has_requested = true;
}

void RewardLock::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    RequestRewardBasedVideo();
}

void RewardLock::ShowAd() {
    if (unlocked_) return;
    if (usesNetworkA_ && rewardBasedVideo != nullptr && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        world().store().set(object().name(), 1);
        unlock();
        return;
    }
    engine::ads::NetworkB* b = networkB();
    if (b == nullptr) return;
    // The result may come after this button is gone (its scene left while
    // the video ran): a finished video still unlocks its name for good.
    engine::World* w = &world();
    // The callback holds a reference to the lock that can be tested, and its own copy of the name,
    // because neither the lock nor its object need exist when the result comes. A live lock takes
    // the result through HandleShowResult(); otherwise only the log line and the store entry
    // remain to be done.
    b->show(placementId, [self = engine::refTo(*this), w, key = object().name()](engine::ads::ShowResult result) {
        if (RewardLock* lock = self.get(); lock != nullptr && !lock->removed()) {
            w->guarded(lock, "HandleShowResult", [&] { lock->HandleShowResult(static_cast<int>(result)); });
            return;
        }
        logResult(w->log(), static_cast<int>(result));
        if (result == engine::ads::ShowResult::Finished) w->store().set(key, 1);
    });
}

void RewardLock::HandleShowResult(int result) {
    if (!logResult(log(), result)) return;
    // Failed and Skipped end here with the lock unchanged, so the button can be tried again. The
    // unlocked_ test keeps a second finished result from unlocking twice.
    if (result != static_cast<int>(engine::ads::ShowResult::Finished) || unlocked_) return;
    world().store().set(object().name(), 1);
    unlock();
}

void RewardLock::unlock() {
    // Set first, so that update(), ShowAd() and HandleShowResult() no longer change anything from
    // here on.
    unlocked_ = true;
    failedToLoad_.reset();
    engine::Button* button = myButton.get();
    if (button != nullptr) {
        if (listener_ != 0) button->removeListener(listener_);
        // Zeroed so that the destructor does not remove the same listener again.
        listener_ = 0;
    }
    object().removeBehaviour(*this);
    if (engine::GameObject* icon = videoIcon.get()) world().destroy(*icon);
    // update() may have switched the button off while no video was ready, and with this behaviour
    // gone it will not switch it on again.
    if (button != nullptr) button->interactable = true;
}

}  // namespace game
