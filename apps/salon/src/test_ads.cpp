/*
 * Shows test adverts: an optional banner, and at most one full-screen advert at a time with later
 * ones queued behind it. Requests go through show(), which either calls present() at once or
 * queues the advert. update() supplies the clock for a video's countdown, and the banner and close
 * button are placed from the viewport given to setScreen(). takePointer() tests presses against
 * the same rectangles that shapes() draws. A finished advert leaves through close(), which brings
 * up the next in line and then calls the callback of the one closed.
 */
#include "test_ads.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace frontend {

namespace {
constexpr engine::Color kRingPink{1.0f, 0.37f, 0.66f, 1.0f};
}  // namespace

void TestAds::showBanner(engine::ads::BannerPlace place, engine::ads::BannerSize size) {
    banner_ = Banner{place, size};
}

void TestAds::hideBanner() { banner_.reset(); }

void TestAds::showInterstitial(std::function<void()> closed) {
    FullScreen advert;
    advert.kind = Overlay::Interstitial;
    advert.interstitialClosed = std::move(closed);
    show(std::move(advert));
}

void TestAds::showVideo(double seconds, bool rewarded, std::function<void(bool)> closed) {
    FullScreen advert;
    advert.kind = Overlay::Video;
    // A negative length becomes 0, which makes the video closable at once.
    advert.seconds = std::clamp(seconds, 0.0, kLongestCountdown);
    advert.rewarded = rewarded;
    advert.videoClosed = std::move(closed);
    show(std::move(advert));
}

void TestAds::show(FullScreen advert) {
    if (overlay_ != Overlay::None) {
        // The callback waits inside the queued advert, so it cannot replace that of the advert on
        // screen.
        waiting_.push_back(std::move(advert));
        return;
    }
    present(std::move(advert));
}

void TestAds::present(FullScreen advert) {
    overlay_ = advert.kind;
    rewarded_ = advert.rewarded;
    interstitialClosed_ = std::move(advert.interstitialClosed);
    videoClosed_ = std::move(advert.videoClosed);
    videoSeconds_ = advert.seconds;
    // The countdown starts at the next update(), not here, because now_ may be old by the time the
    // advert shows.
    videoStarted_.reset();
    // A press begun on the previous advert's X must not close this one when it is released.
    pressOnClose_ = false;
}

void TestAds::setScreen(int width, int height, engine::Rect viewport) {
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
    viewport_ = viewport;
}

void TestAds::update(double now) {
    now_ = now;
    // Only the first update() of a video sets its start: for 5 seconds begun at 100, an update at
    // 102 leaves 3.
    if (overlay_ == Overlay::Video && !videoStarted_) videoStarted_ = now;
}

double TestAds::videoSecondsLeft() const {
    if (overlay_ != Overlay::Video) return 0.0;
    if (!videoStarted_) return videoSeconds_;
    return std::max(0.0, videoSeconds_ - (now_ - *videoStarted_));
}

std::optional<engine::Rect> TestAds::bannerRect() const {
    if (!banner_) return std::nullopt;
    // Banner sizes count the viewport as 360 units wide. At 720 pixels a unit is 2, so the banner
    // is 100 high and, unless Smart, 640 wide, with 40 free on either side when centred.
    const float dp = viewport_.w / 360.0f;
    const float h = 50.0f * dp;
    const float w = banner_->size == engine::ads::BannerSize::Smart ? viewport_.w : std::min(viewport_.w, 320.0f * dp);
    const float left = viewport_.x, right = viewport_.x + viewport_.w - w,
                midX = viewport_.x + 0.5f * (viewport_.w - w);
    const float top = viewport_.y, bottom = viewport_.y + viewport_.h - h;
    switch (banner_->place) {
        case engine::ads::BannerPlace::Top:
            return engine::Rect{midX, top, w, h};
        case engine::ads::BannerPlace::Bottom:
            return engine::Rect{midX, bottom, w, h};
        case engine::ads::BannerPlace::TopLeft:
            return engine::Rect{left, top, w, h};
        case engine::ads::BannerPlace::TopRight:
            return engine::Rect{right, top, w, h};
        case engine::ads::BannerPlace::BottomLeft:
            return engine::Rect{left, bottom, w, h};
        case engine::ads::BannerPlace::BottomRight:
            return engine::Rect{right, bottom, w, h};
    }
    return std::nullopt;
}

int TestAds::ringDotsFilled() const {
    if (overlay_ != Overlay::Video) return 0;
    // A video of no length has a full ring, and the division below never sees zero.
    if (videoSeconds_ <= 0.0) return kRingDots;
    const double done = 1.0 - videoSecondsLeft() / videoSeconds_;
    // The small addition keeps a dot that is due from being lost when rounding leaves the product
    // just under a whole number.
    return std::clamp(static_cast<int>(std::floor(done * kRingDots + 1e-9)), 0, kRingDots);
}

std::optional<engine::Rect> TestAds::closeButtonRect() const {
    if (overlay_ == Overlay::None) return std::nullopt;
    // No rectangle while the countdown runs: takePointer() and tapCloseButton() rely on this to
    // refuse an early close.
    if (overlay_ == Overlay::Video && videoSecondsLeft() > 0.0) return std::nullopt;
    // About 14 mm on a phone, a large X: a child's finger closes it at the first try.
    const float s = std::max(24.0f, 0.22f * viewport_.w);
    // In a viewport 400 wide the button is 88 square with a margin of 22, so its left edge is 290
    // from the viewport's.
    const float margin = 0.25f * s;
    return engine::Rect{viewport_.x + viewport_.w - s - margin, viewport_.y + margin, s, s};
}

bool TestAds::takePointer(bool down, engine::Vec2 p) {
    const bool pressed = down && !wasDown_;
    const bool released = !down && wasDown_;
    // Presses and releases are found by comparing with the previous call, so this is stored before
    // any return.
    wasDown_ = down;

    if (overlay_ != Overlay::None) {
        const auto closeRect = closeButtonRect();
        // Closing takes a press and a release both on the X. A press made before the X appeared
        // does not count, even if it is released there.
        if (pressed) pressOnClose_ = closeRect && inside(*closeRect, p);
        if (released) {
            const bool close = pressOnClose_ && closeRect && inside(*closeRect, p);
            pressOnClose_ = false;
            if (close) this->close();
        }
        // A pointer still held if the overlay goes by another way, such as tapCloseButton(), stays
        // captured until its release.
        pressCaptured_ = down;
        return true;
    }
    if (pressed) {
        const auto b = bannerRect();
        // Decided once, at the press: a drag that starts on the banner is kept after leaving it,
        // and one that starts elsewhere is not taken when it crosses the banner.
        pressCaptured_ = b && inside(*b, p);
    }
    if (pressCaptured_) {
        if (!down) pressCaptured_ = false;
        return true;
    }
    return false;
}

bool TestAds::tapCloseButton() {
    if (!closeButtonRect()) return false;
    close();
    return true;
}

void TestAds::close() {
    const Overlay was = overlay_;
    overlay_ = Overlay::None;
    // Both callbacks are taken out first, since present() below overwrites these members.
    auto interstitial = std::exchange(interstitialClosed_, nullptr);
    auto video = std::exchange(videoClosed_, nullptr);
    // The next one in line shows before this one reports, so an advert asked
    // for by the report waits behind those already waiting.
    if (!waiting_.empty()) {
        FullScreen next = std::move(waiting_.front());
        waiting_.pop_front();
        present(std::move(next));
    }
    if (was == Overlay::Interstitial && interstitial) interstitial();
    // Reports true because both callers here close a video only after its countdown has ended. The
    // callbacks run last, when the state is settled, so they may ask for another advert.
    if (was == Overlay::Video && video) video(true);
}

const std::vector<OverlayShape>& TestAds::shapes() const {
    // The same vector is refilled on every call, so a reference kept from an earlier call sees its
    // contents change.
    std::vector<OverlayShape>& out = shapes_;
    out.clear();
    const engine::Color testYellow{1.0f, 0.85f, 0.2f, 1.0f};
    const engine::Color ink{0.15f, 0.1f, 0.2f, 1.0f};
    if (const auto b = bannerRect()) {
        out.push_back({*b, ink, "", 0.0f, {}});
        // Laid over the ink rectangle, the smaller yellow one leaves a border: 4 pixels for a
        // banner 100 high, and never under 1.
        out.push_back({shrink(*b, std::max(1.0f, 0.04f * b->h)), testYellow, "TEST AD", 0.45f * b->h, ink});
    }
    if (overlay_ == Overlay::None) return out;

    const float unit = std::min(viewport_.w, viewport_.h);
    // Covers the whole screen, not just the viewport, and comes after the banner in the list.
    out.push_back(
        {{0, 0, static_cast<float>(screenW_), static_cast<float>(screenH_)}, {0.08f, 0.06f, 0.12f, 0.94f}, "", 0, {}});
    const engine::Rect card{viewport_.x + 0.08f * viewport_.w, viewport_.y + 0.25f * viewport_.h, 0.84f * viewport_.w,
                            0.5f * viewport_.h};
    out.push_back({card, testYellow, "", 0, {}});
    // What the advert is, for the grown-up; the child needs no words: the
    // countdown is a ring of dots that fills, and the way out is a large X.
    const float line = 0.11f * unit;
    out.push_back({{card.x, card.y + 0.08f * card.h, card.w, line}, testYellow, "TEST AD", 0.9f * line, ink});
    const std::string_view kind = overlay_ == Overlay::Interstitial ? "Interstitial"
                                  : rewarded_                       ? "Rewarded video"
                                                                    : "Video";
    out.push_back({{card.x, card.y + 0.26f * card.h, card.w, line}, testYellow, std::string(kind), 0.45f * line, ink});
    if (overlay_ == Overlay::Video) {
        const int filled = ringDotsFilled();
        const float cx = card.x + 0.5f * card.w, cy = card.y + 0.7f * card.h;
        const float radius = 0.2f * card.h, dot = 0.07f * card.h;
        for (int i = 0; i < kRingDots; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / kRingDots - 3.14159265358979 / 2;  // from the top, clockwise
            const float x = cx + radius * static_cast<float>(std::cos(a)),
                        y = cy + radius * static_cast<float>(std::sin(a));
            const engine::Rect r{x - dot / 2, y - dot / 2, dot, dot};
            out.push_back({r, ink, "", 0, {}});
            // A filled dot keeps an ink rim around the pink; one still to come stays plain ink.
            if (i < filled) out.push_back({shrink(r, 0.15f * dot), kRingPink, "", 0, {}});
        }
    }
    if (const auto c = closeButtonRect()) {
        out.push_back({*c, {1.0f, 1.0f, 1.0f, 1.0f}, "", 0, {}});
        out.push_back({shrink(*c, 0.08f * c->w), ink, "X", 0.7f * c->h, {1.0f, 1.0f, 1.0f, 1.0f}});
    }
    return out;
}

}  // namespace frontend
