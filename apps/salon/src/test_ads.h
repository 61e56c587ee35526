#pragma once

// The test adverts on the screen: the test ad networks (engine/
// ads/test_networks.h) draw their banners, interstitials and videos here, so a
// player sees what a real build would show. Nothing here knows SDL: the
// adverts are laid out as shapes (OverlayShape) that the renderer draws over
// the game.
//
// While an interstitial or a video is up the game waits (GameLoop runs no
// game frame), as a phone's game does under an advert. The child closes an
// interstitial with its close button (a large X) at once, a video once its
// countdown (5 s, a ring of dots that fills) has run out. No words tell the
// child what to do: the card says only what it is, for the grown-up.
//
// One full-screen advert is up at a time. One asked for while another is up
// (two in one frame: a video and an interstitial) waits its turn and shows
// when the one before it is closed; every advert shown reports its close (an
// interstitial) or its result (a video) once, in the order they came.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/test_networks.h"
#include "engine/math.h"
#include "overlay.h"

namespace frontend {

// Banner sizes are in points of a 360-point-wide phone, scaled to the game's
// view: standard 320x50 points, smart the view's whole width x 50.
class TestAds : public engine::TestAdScreen {
public:
    // The longest countdown of a video: the child can always close an advert within it.
    static constexpr double kLongestCountdown = 5.0;
    // A video's countdown is a ring of this many dots that fill as it runs.
    static constexpr int kRingDots = 12;

    void showBanner(engine::ads::BannerPlace place, engine::ads::BannerSize size) override;
    void hideBanner() override;
    void showInterstitial(std::function<void()> closed) override;
    void showVideo(double seconds, bool rewarded, std::function<void(bool finished)> closed) override;

    // An interstitial or a video is up (the game waits, and the adverts take the pointer).
    bool overlayShown() const { return overlay_ != Overlay::None; }
    bool bannerShown() const { return banner_.has_value(); }

    // The layout for a screen of this size with the game's view `viewport`.
    void setScreen(int width, int height, engine::Rect viewport);
    // The clock of the displayed frames (seconds); a video counts down on it.
    void update(double now);

    // Offers the device pointer for this frame. True: the adverts take it and
    // the game must see the pointer up. An interstitial or video takes every
    // pointer event until closed; a banner takes a press that begins on it
    // (until its release). Closing happens on a release over the close button
    // of a press that began on it.
    bool takePointer(bool down, engine::Vec2 position);
    // Closes the advert as a tap on its close button would; false when no
    // close button is shown (no advert, or a video still counting down).
    bool tapCloseButton();

    // Where things are now, in screen pixels (for tests and for the shapes).
    std::optional<engine::Rect> bannerRect() const;
    std::optional<engine::Rect> closeButtonRect() const;  // none while a video counts down
    double videoSecondsLeft() const;
    // Dots of the countdown ring filled now (all once the video can be closed).
    int ringDotsFilled() const;

    // The shapes to draw over the game, in order. Laid out anew at each call
    // into storage kept from call to call: no allocation once it has grown
    // (the labels are short). Valid until the next call.
    const std::vector<OverlayShape>& shapes() const;

private:
    enum class Overlay { None, Interstitial, Video };
    struct Banner {
        engine::ads::BannerPlace place;
        engine::ads::BannerSize size;
    };
    // A full-screen advert asked for.
    struct FullScreen {
        Overlay kind = Overlay::None;
        double seconds = 0.0;
        bool rewarded = false;
        std::function<void()> interstitialClosed;
        std::function<void(bool)> videoClosed;
    };
    void show(FullScreen advert);
    void present(FullScreen advert);
    void close();

    int screenW_ = 1, screenH_ = 1;
    engine::Rect viewport_{0, 0, 1, 1};
    double now_ = 0.0;
    std::optional<Banner> banner_;
    Overlay overlay_ = Overlay::None;
    bool rewarded_ = false;
    std::function<void()> interstitialClosed_;
    std::function<void(bool)> videoClosed_;
    double videoSeconds_ = 0.0;
    std::optional<double> videoStarted_;  // set at the first update after it was shown
    bool wasDown_ = false;
    bool pressCaptured_ = false;  // the current press belongs to the adverts
    bool pressOnClose_ = false;
    std::deque<FullScreen> waiting_;
    mutable std::vector<OverlayShape> shapes_;
};

}  // namespace frontend
