#pragma once

// Test adverts, drawn so a player sees what a real build would show. The ad
// manager and its networks are a later issue; they drive this through
// AdDisplay. Nothing here knows SDL: the overlay is laid out as shapes
// (OverlayShape) that the renderer draws over the game.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace frontend {

// A filled rectangle in screen pixels with an optional centred label.
struct OverlayShape {
    engine::Rect rect;
    engine::Color fill{};
    std::string label;
    float labelPixels = 0.0f;  // font size of the label in pixels
    engine::Color labelColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// Where a banner sits in the game's view, and how big it is. Sizes are in
// density-independent points of a 360-point-wide phone, scaled to the view:
// standard 320x50, smart the view's whole width x 50.
enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class BannerSize { Standard, Smart };

// What an ad network asks of the screen.
class AdDisplay {
public:
    virtual ~AdDisplay() = default;
    virtual void showBanner(BannerPosition position, BannerSize size) = 0;
    virtual void hideBanner() = 0;
    // A full-screen advert with a close button; `closed` runs when the player
    // closes it.
    virtual void showInterstitial(std::function<void()> closed) = 0;
    // A full-screen video with a countdown of `seconds`; closable once it has
    // run out. `closed(true)` when closed after the countdown (always so, for
    // now: the test video cannot be skipped).
    virtual void showVideo(double seconds, std::function<void(bool finished)> closed) = 0;
    // An interstitial or a video is up (and takes the pointer).
    virtual bool overlayShown() const = 0;
};

class TestAds : public AdDisplay {
public:
    void showBanner(BannerPosition position, BannerSize size) override;
    void hideBanner() override;
    void showInterstitial(std::function<void()> closed) override;
    void showVideo(double seconds, std::function<void(bool finished)> closed) override;
    bool overlayShown() const override { return overlay_ != Overlay::None; }
    bool bannerShown() const { return banner_.has_value(); }

    // The layout for a screen of this size with the game's view `viewport`.
    void setScreen(int width, int height, engine::Rect viewport);
    // The clock (seconds; the frame time the game runs on).
    void update(double now);

    // Offers the device pointer for this frame. True: the adverts take it and
    // the game must see the pointer up. An interstitial or video takes every
    // pointer event until closed; a banner takes a press that begins on it
    // (until its release). Closing happens on a release over the close button
    // of a press that began on it.
    bool takePointer(bool down, engine::Vec2 position);

    // Where things are now, in screen pixels (for tests and for the shapes).
    std::optional<engine::Rect> bannerRect() const;
    std::optional<engine::Rect> closeButtonRect() const;  // none while a video counts down
    double videoSecondsLeft() const;

    // The shapes to draw over the game, in order.
    std::vector<OverlayShape> shapes() const;

private:
    enum class Overlay { None, Interstitial, Video };
    struct Banner {
        BannerPosition position;
        BannerSize size;
    };
    void close();

    int screenW_ = 1, screenH_ = 1;
    engine::Rect viewport_{0, 0, 1, 1};
    double now_ = 0.0;
    std::optional<Banner> banner_;
    Overlay overlay_ = Overlay::None;
    std::function<void()> interstitialClosed_;
    std::function<void(bool)> videoClosed_;
    double videoSeconds_ = 0.0;
    std::optional<double> videoStarted_;  // set at the first update after it was shown
    bool wasDown_ = false;
    bool pressCaptured_ = false;  // the current press belongs to the adverts
    bool pressOnClose_ = false;
};

}  // namespace frontend
