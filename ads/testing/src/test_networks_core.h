#pragma once

// Private to the test networks: what the two test networks share (the world, the
// options, the screen, the "net" events and the clock of their answers).

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "ads/test_networks.h"
#include "engine/observer.h"

namespace engine {

class TestBannerAd;

struct TestAdNetworks::Core : std::enable_shared_from_this<TestAdNetworks::Core> {
    Core(World& w, TestAdOptions o) : world(w), options(o) {}

    World& world;
    TestAdOptions options;
    TestAdScreen* screen = nullptr;
    int nextAd = 1;
    std::weak_ptr<TestBannerAd> bannerOnScreen;
    std::unique_ptr<ads::NetworkA> a;
    std::unique_ptr<ads::NetworkB> b;
    std::function<void()> modeChanged;  // set by network B

    // "banner 3", "interstitial 4": one count for all ads.
    std::string nameAd(std::string_view kind) { return std::string(kind) + " " + std::to_string(nextAd++); }

    // A "net" event. A field whose value is a null string_view (see `when`) is
    // left out; an empty text is written as it is.
    void report(std::initializer_list<WorldObserver::Field> fields) const;

    // Runs `task` in the next frame, or once `delay` seconds of game time have passed.
    void next(std::function<void()> task) const;
    void after(double delay, std::function<void()> task) const;

    bool fills() const { return options.mode == TestAdMode::Fill; }
    // The message of a failed load in this mode.
    std::string_view failure() const;
};

// `value` when `condition` holds, else a null string_view (the field is left out).
inline std::string_view when(bool condition, std::string_view value) { return condition ? value : std::string_view(); }

std::unique_ptr<ads::NetworkA> makeTestNetworkA(TestAdNetworks::Core& core);
std::unique_ptr<ads::NetworkB> makeTestNetworkB(TestAdNetworks::Core& core);

}  // namespace engine
