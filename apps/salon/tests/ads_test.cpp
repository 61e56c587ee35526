// The test adverts: where banners go, and how an interstitial or a video takes
// the pointer until it is closed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "test_ads.h"

using engine::ads::BannerPlace;
using engine::ads::BannerSize;
using frontend::TestAds;

namespace {
// A 600x600 screen: the 2:3 view is 400x600 at x 100.
TestAds screen() {
    TestAds ads;
    ads.setScreen(600, 600, {100, 0, 400, 600});
    return ads;
}
void tap(TestAds& ads, engine::Vec2 p, bool* took = nullptr) {
    const bool a = ads.takePointer(true, p);
    const bool b = ads.takePointer(false, p);
    if (took != nullptr) *took = a && b;
}
engine::Vec2 centre(const engine::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
}  // namespace

TEST(TestAds, BannersSitWhereAskedInTheView) {
    TestAds ads = screen();
    EXPECT_FALSE(ads.bannerRect());
    ads.showBanner(BannerPlace::TopLeft, BannerSize::Standard);
    auto r = ads.bannerRect();
    ASSERT_TRUE(r);
    const float dp = 400.0f / 360.0f;
    EXPECT_FLOAT_EQ(r->x, 100);
    EXPECT_FLOAT_EQ(r->y, 0);
    EXPECT_FLOAT_EQ(r->w, 320 * dp);
    EXPECT_FLOAT_EQ(r->h, 50 * dp);
    ads.showBanner(BannerPlace::Bottom, BannerSize::Smart);
    r = ads.bannerRect();
    EXPECT_FLOAT_EQ(r->x, 100);
    EXPECT_FLOAT_EQ(r->w, 400);
    EXPECT_FLOAT_EQ(r->y + r->h, 600);
    ads.showBanner(BannerPlace::TopRight, BannerSize::Standard);
    EXPECT_FLOAT_EQ(ads.bannerRect()->x + ads.bannerRect()->w, 500);
    // Labelled as a test advert.
    bool labelled = false;
    for (const auto& s : ads.shapes()) labelled = labelled || s.label == "TEST AD";
    EXPECT_TRUE(labelled);
    ads.hideBanner();
    EXPECT_FALSE(ads.bannerRect());
    EXPECT_TRUE(ads.shapes().empty());
}

TEST(TestAds, ABannerTakesOnlyPressesThatBeginOnIt) {
    TestAds ads = screen();
    ads.showBanner(BannerPlace::TopLeft, BannerSize::Standard);
    bool took = false;
    tap(ads, {150, 20}, &took);
    EXPECT_TRUE(took);
    tap(ads, {300, 300}, &took);
    EXPECT_FALSE(took);
    // A drag that begins off the banner and crosses it stays the game's.
    EXPECT_FALSE(ads.takePointer(true, {300, 300}));
    EXPECT_FALSE(ads.takePointer(true, {150, 20}));
    EXPECT_FALSE(ads.takePointer(false, {150, 20}));
}

TEST(TestAds, AnInterstitialTakesThePointerUntilClosed) {
    TestAds ads = screen();
    int closed = 0;
    ads.showInterstitial([&] { ++closed; });
    ads.update(0);
    EXPECT_TRUE(ads.overlayShown());
    bool took = false;
    tap(ads, {300, 300}, &took);  // anywhere but the close button
    EXPECT_TRUE(took);
    EXPECT_TRUE(ads.overlayShown());
    const auto close = ads.closeButtonRect();
    ASSERT_TRUE(close);
    // Inside the view's top-right corner.
    EXPECT_GT(close->x, 300);
    EXPECT_LE(close->x + close->w, 500);
    // A press that began elsewhere and is let go over the button does not close it.
    EXPECT_TRUE(ads.takePointer(true, {300, 300}));
    EXPECT_TRUE(ads.takePointer(false, centre(*close)));
    EXPECT_TRUE(ads.overlayShown());
    tap(ads, centre(*close), &took);
    EXPECT_TRUE(took);  // the closing release is the advert's too
    EXPECT_FALSE(ads.overlayShown());
    EXPECT_EQ(closed, 1);
    // Afterwards the pointer is the game's again.
    tap(ads, {300, 300}, &took);
    EXPECT_FALSE(took);
}

TEST(TestAds, AVideoCountsDownThenCanBeClosed) {
    TestAds ads = screen();
    int finished = 0;
    ads.showVideo(5.0, true, [&](bool done) { finished += done ? 1 : 100; });
    ads.update(10.0);  // starts counting at the first frame it is shown
    EXPECT_DOUBLE_EQ(ads.videoSecondsLeft(), 5.0);
    EXPECT_FALSE(ads.closeButtonRect());
    // The countdown is a ring of dots that fills, no words: no label but what the advert is.
    EXPECT_EQ(ads.ringDotsFilled(), 0);
    for (const auto& s : ads.shapes())
        EXPECT_TRUE(s.label.empty() || s.label == "TEST AD" || s.label == "Rewarded video") << s.label;
    ads.update(12.5);
    EXPECT_DOUBLE_EQ(ads.videoSecondsLeft(), 2.5);
    EXPECT_EQ(ads.ringDotsFilled(), TestAds::kRingDots / 2);
    // Where the close button will be, nothing closes yet.
    TestAds probe = screen();
    probe.showInterstitial({});
    tap(ads, centre(*probe.closeButtonRect()));
    EXPECT_TRUE(ads.overlayShown());
    ads.update(15.0);
    EXPECT_EQ(ads.ringDotsFilled(), TestAds::kRingDots);
    ASSERT_TRUE(ads.closeButtonRect());
    EXPECT_GE(ads.closeButtonRect()->w, 0.2f * 400) << "a large X, about 14 mm on a phone";
    tap(ads, centre(*ads.closeButtonRect()));
    EXPECT_FALSE(ads.overlayShown());
    EXPECT_EQ(finished, 1);
}

TEST(TestAds, TheGameSeesThePointerUpWhileAnOverlayIsShown) {
    using namespace testing_support;
    frontend::Options o;
    o.contentDirectory = fixtureContent();
    o.scene = "Shapes";
    o.screenWidth = 400;
    o.screenHeight = 600;
    Harness h(o);
    ASSERT_TRUE(h.ok());
    h.frames(1);
    int closed = 0;
    h.loop().ads().showInterstitial([&] { ++closed; });
    // Tap the fixture's button (centre (200, 267)): the advert takes it.
    h.mouse(true, 200, 267);
    h.mouse(false, 200, 267);
    h.frames(3);
    EXPECT_FALSE(h.log().contains("probe playButton"));
    EXPECT_FALSE(h.world().input().pointerDown());
    // The overlay is drawn over the whole window.
    h.capture();
    EXPECT_FALSE(near(h.at(200, 267), {128, 128, 128}, 30)) << show(h.at(200, 267));
    // Closed, the next tap reaches the game.
    const auto close = h.loop().ads().closeButtonRect();
    ASSERT_TRUE(close);
    h.mouse(true, close->x + close->w / 2, close->y + close->h / 2);
    h.mouse(false, close->x + close->w / 2, close->y + close->h / 2);
    h.frames(2);
    EXPECT_EQ(closed, 1);
    h.mouse(true, 200, 267);
    h.mouse(false, 200, 267);
    h.frames(3);
    EXPECT_TRUE(h.log().contains("probe playButton"));
}

// Two full-screen adverts asked for in one frame (a tap on a locked choice in
// the frame an interstitial is shown): one shows, the other waits its turn and
// shows when the first is closed, and each reports its close or its result
// once. Both orders.
TEST(TestAds, TwoAdvertsInOneFrameShowOneAfterTheOtherAndBothReport) {
    struct Case {
        const char* name;
        bool videoFirst;
    };
    for (const Case c : {Case{"video, then interstitial", true}, Case{"interstitial, then video", false}}) {
        SCOPED_TRACE(c.name);
        TestAds ads = screen();
        std::vector<std::string> reports;
        auto askVideo = [&] {
            ads.showVideo(5.0, true, [&](bool done) { reports.push_back(done ? "video finished" : "video cut"); });
        };
        auto askInterstitial = [&] { ads.showInterstitial([&] { reports.push_back("interstitial closed"); }); };
        if (c.videoFirst) {
            askVideo();
            askInterstitial();
        } else {
            askInterstitial();
            askVideo();
        }
        ads.update(0.0);
        EXPECT_TRUE(reports.empty());
        double now = 0.0;
        // Close whatever is up as the child would: at once, or once the countdown is over.
        auto closeShown = [&] {
            now += 5.5;
            ads.update(now);
            const auto close = ads.closeButtonRect();
            ASSERT_TRUE(close);
            tap(ads, centre(*close));
            ads.update(now);
        };
        closeShown();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.videoFirst ? "video finished" : "interstitial closed");
        EXPECT_TRUE(ads.overlayShown()) << "the second advert shows when the first is closed";
        if (!c.videoFirst) {
            EXPECT_DOUBLE_EQ(ads.videoSecondsLeft(), 5.0) << "the waiting video counts down from its own start";
            EXPECT_FALSE(ads.closeButtonRect());
        }
        closeShown();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1], c.videoFirst ? "interstitial closed" : "video finished");
        EXPECT_FALSE(ads.overlayShown());
    }
}
