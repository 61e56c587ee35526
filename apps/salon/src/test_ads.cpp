#include "test_ads.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace frontend {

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
    advert.seconds = std::clamp(seconds, 0.0, kLongestCountdown);
    advert.rewarded = rewarded;
    advert.videoClosed = std::move(closed);
    show(std::move(advert));
}

void TestAds::show(FullScreen advert) {
    if (overlay_ != Overlay::None) {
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
    videoStarted_.reset();
    pressOnClose_ = false;
}

void TestAds::setScreen(int width, int height, engine::Rect viewport) {
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
    viewport_ = viewport;
}

void TestAds::update(double now) {
    now_ = now;
    if (overlay_ == Overlay::Video && !videoStarted_) videoStarted_ = now;
}

double TestAds::videoSecondsLeft() const {
    if (overlay_ != Overlay::Video) return 0.0;
    if (!videoStarted_) return videoSeconds_;
    return std::max(0.0, videoSeconds_ - (now_ - *videoStarted_));
}

std::optional<engine::Rect> TestAds::bannerRect() const {
    if (!banner_) return std::nullopt;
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

std::optional<engine::Rect> TestAds::closeButtonRect() const {
    if (overlay_ == Overlay::None) return std::nullopt;
    if (overlay_ == Overlay::Video && videoSecondsLeft() > 0.0) return std::nullopt;
    // About 10 mm on a phone: a child's finger closes it at the first try.
    const float s = std::max(24.0f, 0.16f * viewport_.w);
    const float margin = 0.25f * s;
    return engine::Rect{viewport_.x + viewport_.w - s - margin, viewport_.y + margin, s, s};
}

bool TestAds::takePointer(bool down, engine::Vec2 p) {
    const bool pressed = down && !wasDown_;
    const bool released = !down && wasDown_;
    wasDown_ = down;

    if (overlay_ != Overlay::None) {
        const auto closeRect = closeButtonRect();
        if (pressed) pressOnClose_ = closeRect && inside(*closeRect, p);
        if (released) {
            const bool close = pressOnClose_ && closeRect && inside(*closeRect, p);
            pressOnClose_ = false;
            if (close) this->close();
        }
        pressCaptured_ = down;
        return true;
    }
    if (pressed) {
        const auto b = bannerRect();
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
    if (was == Overlay::Video && video) video(true);
}

const std::vector<OverlayShape>& TestAds::shapes() const {
    std::vector<OverlayShape>& out = shapes_;
    out.clear();
    const engine::Color testYellow{1.0f, 0.85f, 0.2f, 1.0f};
    const engine::Color ink{0.15f, 0.1f, 0.2f, 1.0f};
    if (const auto b = bannerRect()) {
        out.push_back({*b, ink, "", 0.0f, {}});
        out.push_back({shrink(*b, std::max(1.0f, 0.04f * b->h)), testYellow, "TEST AD", 0.45f * b->h, ink});
    }
    if (overlay_ == Overlay::None) return out;

    const float unit = std::min(viewport_.w, viewport_.h);
    out.push_back(
        {{0, 0, static_cast<float>(screenW_), static_cast<float>(screenH_)}, {0.08f, 0.06f, 0.12f, 0.94f}, "", 0, {}});
    const engine::Rect card{viewport_.x + 0.08f * viewport_.w, viewport_.y + 0.25f * viewport_.h, 0.84f * viewport_.w,
                            0.5f * viewport_.h};
    out.push_back({card, testYellow, "", 0, {}});
    const float line = 0.11f * unit;
    out.push_back({{card.x, card.y + 0.12f * card.h, card.w, line}, testYellow, "TEST AD", 0.9f * line, ink});
    const std::string kind = overlay_ == Overlay::Interstitial ? "Interstitial"
                             : rewarded_                       ? "Rewarded video"
                                                               : "Video";
    out.push_back({{card.x, card.y + 0.36f * card.h, card.w, line}, testYellow, kind, 0.5f * line, ink});
    if (overlay_ == Overlay::Video) {
        const double left = videoSecondsLeft();
        const std::string seconds = std::to_string(static_cast<int>(std::ceil(left)));
        const std::string status = rewarded_ ? (left > 0.0 ? "Reward in " + seconds + " s" : "Reward earned")
                                             : (left > 0.0 ? "Ends in " + seconds + " s" : "Tap X to close");
        out.push_back({{card.x, card.y + 0.6f * card.h, card.w, line}, testYellow, status, 0.45f * line, ink});
        // A bar that fills as the video runs: the wait, for a child who cannot read.
        const engine::Rect track{card.x + 0.15f * card.w, card.y + 0.82f * card.h, 0.7f * card.w, 0.07f * card.h};
        const float done = videoSeconds_ > 0.0 ? static_cast<float>(1.0 - left / videoSeconds_) : 1.0f;
        out.push_back({track, ink, "", 0, {}});
        out.push_back(
            {{track.x + 0.1f * track.h, track.y + 0.1f * track.h, done * (track.w - 0.2f * track.h), 0.8f * track.h},
             {1.0f, 0.37f, 0.66f, 1.0f},
             "",
             0,
             {}});
    } else {
        out.push_back({{card.x, card.y + 0.6f * card.h, card.w, line}, testYellow, "Tap X to close", 0.4f * line, ink});
    }
    if (const auto c = closeButtonRect()) {
        out.push_back({*c, {1.0f, 1.0f, 1.0f, 1.0f}, "", 0, {}});
        out.push_back({shrink(*c, 0.08f * c->w), ink, "X", 0.6f * c->h, {1.0f, 1.0f, 1.0f, 1.0f}});
    }
    return out;
}

}  // namespace frontend
