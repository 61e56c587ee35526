#pragma once

// One test network of each kind, for builds without a real network (all of
// ours: no ad network can be reached from here). They answer on the game's
// clock, through the world's main-thread queue, and report every operation
// to the world's observers as a "net" event (the driver's trace):
//
//   {"ev":"net","network":"A","op":"load","ad":"interstitial 2","extras":"max_ad_content_rating=T"}
//   {"ev":"net","network":"A","event":"loaded","ad":"interstitial 2"}
//   {"ev":"net","network":"B","op":"show","placement":"rewardedVideo"}
//   {"ev":"net","network":"B","event":"result","placement":"rewardedVideo","result":"finished"}
//
// A line has "op" for a call the game made, or "event" for what the network
// reports, and the arguments that apply: "ad" (banner N, interstitial N,
// rewarded), "app", "game", "unit", "size", "place", "extras", "placement",
// "result", "message". Questions (is it loaded, is it ready) are not traced:
// they are asked every frame, and their answers show in what follows.
//
// Modes:
//   fill     every load succeeds `delay` seconds of game time after it was asked
//            for; network B's placements are ready `delay` after initialise (and
//            again `delay` after each video ends).
//   nofill   every load fails after the delay with the message "no fill";
//            network B is never ready.
//   offline  the device has no connection (AppServices::internetReachable is
//            false): loads fail after the delay with "network error: the
//            device is offline"; network B is never ready.
// (The hosts' mode `none` installs no networks at all.)
//
// A load asked for while the same ad is still loading is not asked again (the
// trace says "result":"already loading"), so callers that re-request after
// every failure cannot multiply the requests.
//
// Showing: with a screen attached (the window), adverts are drawn there and
// report when the player closes them. With none (the driver), an advert
// opens in the next frame and closes `showSeconds` later while the game runs
// on. Network B's result for a shown video is `videoResult`: finished
// (default), skipped (the video plays, and reports skipped when it ends), or
// failed (nothing is shown, failed is reported in the next frame). A
// placement shown while not ready reports failed.

#include <functional>
#include <memory>
#include <string_view>

#include "ads/networks.h"

namespace engine {

class World;

enum class TestAdMode { Fill, NoFill, Offline };
std::string_view testAdModeName(TestAdMode mode);               // "fill", "nofill", "offline"
bool parseTestAdMode(std::string_view text, TestAdMode& mode);  // false for anything else

struct TestAdOptions {
    TestAdMode mode = TestAdMode::Fill;
    double delay = 1.0;         // game seconds from a load to its answer
    double showSeconds = 2.0;   // without a screen: how long a shown advert stays up
    double videoSeconds = 5.0;  // with a screen: the countdown of a video before it can be closed
    ads::ShowResult videoResult = ads::ShowResult::Finished;
};

// What the adverts look like to the player (the window front end draws them).
// At most one banner and one full-screen advert are on it at a time.
class TestAdScreen {
public:
    virtual ~TestAdScreen() = default;
    virtual void showBanner(ads::BannerPlace place, ads::BannerSize size) = 0;
    virtual void hideBanner() = 0;
    // A full-screen advert with a close button; `closed` runs when the player closes it.
    virtual void showInterstitial(std::function<void()> closed) = 0;
    // A full-screen video that can be closed once `seconds` have counted
    // down; `closed(true)` when it ran to its end.
    virtual void showVideo(double seconds, bool rewarded, std::function<void(bool finished)> closed) = 0;
};

class TestAdNetworks {
public:
    // Network B's default placement, and the one the reward buttons use.
    static constexpr std::string_view kDefaultPlacement = "video";
    static constexpr std::string_view kRewardedPlacement = "rewardedVideo";

    // Makes both networks and installs them in ads::networks(world); offline also makes
    // the device unreachable. The world must outlive the returned object's use.
    static std::shared_ptr<TestAdNetworks> install(World& world, TestAdOptions options);

    // Where adverts are drawn (nullptr: nowhere; they then close by themselves).
    void setScreen(TestAdScreen* screen);
    // Changes the mode from now on (the device going offline, or back online):
    // loads asked for afterwards answer in the new mode, a video network B has
    // ready stays ready, and the device's reachability follows.
    void setMode(TestAdMode mode);
    const TestAdOptions& options() const;
    ads::NetworkA& networkA();
    ads::NetworkB& networkB();

    struct Core;
    explicit TestAdNetworks(std::shared_ptr<Core> core);
    ~TestAdNetworks();

private:
    std::shared_ptr<Core> core_;
};

}  // namespace engine
