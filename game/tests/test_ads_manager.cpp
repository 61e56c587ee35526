// The ad manager on the real title, with the test networks, in process:
// its set-up, banners, interstitials and their fallback, the reload chain,
// the content rating extra.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "ads_trail.h"
#include "engine/world.h"
#include "fixture_content.h"
#include "game/ads.h"
#include "harness.h"

namespace game {
namespace {

using testing::adsTrail;
using testing::FixtureContent;
using testing::Game;
using testing::logFrames;
using testing::netFrames;
using V = std::vector<std::string>;
using F = std::vector<std::uint64_t>;

const V kSetUp = {"A initialize",         "A create-banner banner 1",
                  "A load banner 1",      "A hide banner 1",
                  "B initialize",         "A create-interstitial interstitial 2",
                  "A load interstitial 2"};

V concat(V a, const V& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The frame in which a scene's start ran (the frame after its load).
std::uint64_t startFrame(const Game& game, const std::string& scene, size_t nth = 0) {
    const auto loads = game.rec.of("scene", scene);
    return loads.size() > nth ? loads[nth].frame + 1 : 0;
}

TEST(AdsManager, IsSetUpBeforeTheTitleAsksForItsBanner) {
    Game game(testing::testOptions("fill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(61);
    EXPECT_EQ(adsTrail(game.rec, 1), concat(kSetUp, {"ads ShowBanner TopLeft", "A hide banner 1",
                                                     "A create-banner banner 3", "A load banner 3"}));
    const auto init = game.rec.of("net", "initialize");
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(init[0].field("app"), "salon-test-android-app");
    EXPECT_EQ(init[1].field("game"), "salon-test-velto-android");
    // 1 s later: the default banner loads hidden, network B is ready, the
    // interstitial loads, the title's banner loads and shows.
    EXPECT_EQ(adsTrail(game.rec, 61),
              (V{"A loaded banner 1", "B ready", "A loaded interstitial 2", "A loaded banner 3"}));
    EXPECT_EQ(game.rec.first("net", "loaded", "banner 1").field("visible"), "false");
    EXPECT_EQ(game.rec.first("net", "loaded", "banner 3").field("visible"), "true");
    EXPECT_EQ(logFrames(game.rec, "HandleAdLoaded event received"), F{61});
}

TEST(AdsManager, IsSetUpFirstAlsoWhenTheTitleScriptComesBeforeItInTheScene) {
    FixtureContent content;
    nlohmann::json title = nlohmann::json::parse(FixtureContent::gameScene("MainScene"));
    auto& objects = title["objects"];
    ASSERT_EQ(objects[0]["name"], "ads");
    objects.push_back(objects[0]);
    objects.erase(objects.begin());
    content.addScene("TitleScriptFirst", title.dump());
    Game game(content.options());
    ASSERT_TRUE(game.start("TitleScriptFirst"));
    game.frames(2);
    // The title's start runs first and asks for the banner; the manager sets
    // itself up at that call, before it makes the banner.
    EXPECT_EQ(adsTrail(game.rec, 1, 2), concat(concat({"ads ShowBanner TopLeft"}, kSetUp),
                                               {"A hide banner 1", "A create-banner banner 3", "A load banner 3"}));
}

TEST(AdsManager, OneManagerForTheWholeRunAndEverySceneStartButTheSpasReplacesTheBanner) {
    Game game(testing::testOptions("fill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(70);
    AdsManager* manager = AdsManager::instance(game.world());
    const std::vector<std::string> route = {"SelectionScene", "SpaScene",           "SelectionScene",
                                            "MakeupScene",    "HairSelectionScene", "MainScene"};
    for (const std::string& scene : route) {
        game.world().loadScene(scene);
        game.frames(70);
        ASSERT_EQ(game.world().sceneName(), scene);
    }
    // One manager, set up once, on one facade object.
    EXPECT_EQ(AdsManager::instance(game.world()), manager);
    EXPECT_EQ(game.rec.count("net", "initialize"), 2u);
    EXPECT_EQ(testing::countObjects(game.world(), "ads"), 1);

    // Each start: the banner it had is hidden, a new top-left one is made.
    EXPECT_EQ(adsTrail(game.rec, startFrame(game, "SelectionScene")),
              (V{"ads ShowBanner TopLeft", "A hide banner 3", "A create-banner banner 4", "A load banner 4"}));
    // The spa asks for an interstitial only: the selection's banner stays.
    EXPECT_EQ(adsTrail(game.rec, startFrame(game, "SpaScene")),
              (V{"ads Show_Interstatial", "A show interstitial 2", "A create-interstitial interstitial 5",
                 "A load interstitial 5"}));
    EXPECT_EQ(adsTrail(game.rec, startFrame(game, "SelectionScene", 1)),
              (V{"ads ShowBanner TopLeft", "A hide banner 4", "A create-banner banner 6", "A load banner 6"}));
    // The make-up scene (its two locks of network A ask for the rewarded video
    // as they start): its interstitial, then its banner.
    EXPECT_EQ(adsTrail(game.rec, startFrame(game, "MakeupScene")),
              (V{"A load rewarded", "A load rewarded", "ads Show_Interstatial", "A show interstitial 5",
                 "A create-interstitial interstitial 7", "A load interstitial 7", "ads ShowBanner TopLeft",
                 "A hide banner 6", "A create-banner banner 8", "A load banner 8"}));
    EXPECT_EQ(adsTrail(game.rec, startFrame(game, "HairSelectionScene")),
              (V{"ads ShowBanner TopLeft", "A hide banner 8", "A create-banner banner 9", "A load banner 9"}));
    EXPECT_EQ(adsTrail(game.rec, startFrame(game, "MainScene", 1)),
              (V{"ads ShowBanner TopLeft", "A hide banner 9", "A create-banner banner 10", "A load banner 10"}));
}

TEST(AdsManager, EachBannerPositionMakesABannerOfItsSizeAtItsPlaceAndHideBannerHidesIt) {
    struct Case {
        BannerPosition pos;
        std::string size;
        std::string place;
    };
    const std::vector<Case> table = {
        {BannerPosition::TopSmart, "smart", "top"},
        {BannerPosition::BottomSmart, "smart", "bottom"},
        {BannerPosition::TopLeft, "standard", "top-left"},
        {BannerPosition::TopCcenter, "standard", "top"},
        {BannerPosition::TopRight, "standard", "top-right"},
        {BannerPosition::BottomLeft, "standard", "bottom-left"},
        {BannerPosition::BottomRight, "standard", "bottom-right"},
        {BannerPosition::BottomCenter, "standard", "bottom"},
    };
    Game game(testing::testOptions("fill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(2);
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(bannerPositionName(c.pos)));
        const std::string previous = game.rec.of("net", "create-banner").back().detail;
        const std::uint64_t at = game.frame();
        QuillonAds::ShowBanner(game.world(), c.pos);
        const auto trail = adsTrail(game.rec, at);
        ASSERT_EQ(trail.size(), 4u);
        EXPECT_EQ(trail[1], "A hide " + previous);  // the previous banner is only hidden
        const auto made = game.rec.of("net", "create-banner").back();
        EXPECT_EQ(made.field("size"), c.size);
        EXPECT_EQ(made.field("place"), c.place);
        EXPECT_EQ(trail[3], "A load " + made.detail);
    }
    const std::uint64_t at = game.frame();
    QuillonAds::Hide_Banner(game.world());
    EXPECT_EQ(adsTrail(game.rec, at),
              (V{"ads Hide_Banner", "A hide " + game.rec.of("net", "create-banner").back().detail}));
}

TEST(AdsManager, TwoInterstitialRequestsOneFrameApartTheSecondFallsBackToNetworkB) {
    FixtureContent content;
    Game game(content.options());
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(10);
    game.world().loadScene("SelectionScene");
    game.frames(70);
    game.tap("spa_btn");
    game.frames(400);
    ASSERT_EQ(game.world().sceneName(), "SpaScene");
    // The selection's per-frame check: network A's interstitial, and a new one
    // asked for at once; the spa's start one frame later: that one is not
    // loaded yet, so network B's video.
    const std::uint64_t check = game.rec.firstFrame("scene-request", "SpaScene");
    EXPECT_EQ(adsTrail(game.rec, check), (V{"ads Show_Interstatial", "A show interstitial 2",
                                            "A create-interstitial interstitial 5", "A load interstitial 5"}));
    EXPECT_EQ(adsTrail(game.rec, check + 1), (V{"A opening interstitial 2", "ads Show_Interstatial", "B show video"}));
    game.untilFrame(check + 200);
    // The shown interstitial still reports to the manager after it was replaced.
    EXPECT_EQ(logFrames(game.rec, "HandleAdOpened event received"), F{check + 1});
    EXPECT_EQ(logFrames(game.rec, "HandleAdClosed event received"), F{check + 120});
    EXPECT_EQ(netFrames(game.rec, "result", "B"), F{check + 121});
    EXPECT_EQ(game.rec.first("net", "result").field("result"), "finished");
}

TEST(AdsManager, AFailedLoadIsRequestedAgain15SecondsLaterWhileOnline) {
    Game game(testing::testOptions("nofill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.untilFrame(2000);
    // Requested at 0 s, failing at 1 s; again at 16 s, failing at 17 s; again at 32 s, failing at 33 s.
    EXPECT_EQ(netFrames(game.rec, "create-interstitial"), (F{1, 961, 1921}));
    // The two banners and the interstitial fail at 1 s, the interstitials again at 17 s and 33 s.
    EXPECT_EQ(netFrames(game.rec, "failed-to-load"), (F{61, 61, 61, 1021, 1981}));
    EXPECT_EQ(logFrames(game.rec, "HandleFailedToReceiveAd event received with message: no fill"), (F{61, 1021, 1981}));
    EXPECT_EQ(logFrames(game.rec, "Internet connected"), (F{61, 1021, 1981}));
    // No fill anywhere: nothing is ever shown.
    QuillonAds::Show_Interstatial(game.world());
    game.frames(200);
    EXPECT_EQ(game.rec.count("net", "show"), 0u);
}

TEST(AdsManager, OfflineAFailedLoadEndsTheChainAndEveryRequestFallsBackToNothing) {
    Game game(testing::testOptions("offline"));
    ASSERT_TRUE(game.start("MainScene"));
    game.untilFrame(60 * 45);
    EXPECT_EQ(netFrames(game.rec, "create-interstitial"), F{1});
    EXPECT_EQ(logFrames(game.rec,
                        "HandleFailedToReceiveAd event received with message: network error: the device is offline"),
              F{61});
    EXPECT_FALSE(game.rec.logged("Internet connected"));
    const std::uint64_t at = game.frame();
    QuillonAds::Show_Interstatial(game.world());
    EXPECT_EQ(adsTrail(game.rec, at), V{"ads Show_Interstatial"});  // network B has nothing either
}

TEST(AdsManager, GoingOfflineEndsTheInterstitialsAndNetworkBStandsInWithWhatItHas) {
    Game game(testing::testOptions("fill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(120);
    game.session().testAds()->setMode(engine::TestAdMode::Offline);
    std::uint64_t at = game.frame();
    QuillonAds::Show_Interstatial(game.world());  // the loaded one; its successor cannot load
    EXPECT_EQ(adsTrail(game.rec, at), (V{"ads Show_Interstatial", "A show interstitial 2",
                                         "A create-interstitial interstitial 4", "A load interstitial 4"}));
    game.frames(200);
    EXPECT_EQ(logFrames(game.rec,
                        "HandleFailedToReceiveAd event received with message: network error: the device "
                        "is offline"),
              F{at + 60});
    EXPECT_FALSE(game.rec.logged("Internet connected"));
    at = game.frame();
    QuillonAds::Show_Interstatial(game.world());  // network B still has its video
    EXPECT_EQ(adsTrail(game.rec, at), (V{"ads Show_Interstatial", "B show video"}));
    game.frames(200);
    at = game.frame();
    QuillonAds::Show_Interstatial(game.world());  // and then nothing more
    EXPECT_EQ(adsTrail(game.rec, at), V{"ads Show_Interstatial"});
    game.frames(60 * 20);
    EXPECT_EQ(netFrames(game.rec, "create-interstitial").size(), 2u);
}

TEST(AdsManager, TheInterstitialHandlersWriteTheirLines) {
    Game game(testing::testOptions("fill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(61);
    AdsManager& manager = *AdsManager::instance(game.world());
    auto shown = manager.interstitial;
    QuillonAds::Show_Interstatial(game.world());
    shown->leavingApplication.raise();  // as a network does when the child taps the advert
    game.frames(150);
    std::vector<std::string> lines;
    for (const auto& e : game.rec.of("log"))
        if (e.name.starts_with("Handle")) lines.push_back(std::to_string(e.frame) + " " + e.name);
    EXPECT_EQ(lines, (V{"61 HandleAdLoaded event received", "61 HandleAdLeavingApplication event received",
                        "62 HandleAdOpened event received", "121 HandleAdLoaded event received",
                        "181 HandleAdClosed event received"}));
    for (const auto& e : game.rec.of("log")) {
        if (e.name.starts_with("Handle")) {
            EXPECT_EQ(e.detail, "info") << e.name;
        }
    }
}

// Every "load" that reached network A.
std::vector<testing::Event> networkALoads(const Game& game) {
    std::vector<testing::Event> out;
    for (const auto& e : game.rec.of("net", "load"))
        if (e.field("network") == "A") out.push_back(e);
    return out;
}

TEST(AdsManager, EveryNetworkARequestCarriesTheRatingExtraAndNothingElse) {
    FixtureContent content;
    Game game(content.options());
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(70);
    for (const std::string scene : {"SelectionScene", "SpaScene", "RewardGrid", "MakeupScene", "HairSelectionScene"}) {
        game.world().loadScene(scene);
        game.frames(200);
    }
    const auto loads = networkALoads(game);
    ASSERT_EQ(loads.size(), 13u);  // 5 banners, 3 interstitials, the rewarded video by 5 buttons
    for (const auto& e : loads) {
        SCOPED_TRACE(e.detail + " in frame " + std::to_string(e.frame));
        EXPECT_EQ(e.field("extras"), "max_ad_content_rating=T");
        for (const auto& [key, value] : e.fields)
            EXPECT_TRUE(key == "network" || key == "op" || key == "ad" || key == "extras" || key == "unit" ||
                        key == "result")
                << key;
    }
    EXPECT_EQ(game.rec.first("net", "load", "rewarded").field("unit"), "salon-test-android-rewarded");
}

TEST(AdsManager, TheContentRatingIsASettingOfTheManager) {
    struct Case {
        std::string setting;
        std::string sent;
        bool warned;
    };
    const std::vector<Case> table = {{"G", "G", false}, {"MA", "MA", false}, {"PG-13", "T", true}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.setting);
        FixtureContent content;
        nlohmann::json title = nlohmann::json::parse(FixtureContent::gameScene("MainScene"));
        for (auto& b : title["objects"][0]["behaviours"])
            if (b["type"] == "AdsManager") b["fields"]["max_ad_content_rating"] = c.setting;
        content.addScene("RatedTitle", title.dump());
        Game game(content.options());
        ASSERT_TRUE(game.start("RatedTitle"));
        game.frames(2);
        const auto loads = networkALoads(game);
        ASSERT_EQ(loads.size(), 3u);
        for (const auto& e : loads) EXPECT_EQ(e.field("extras"), "max_ad_content_rating=" + c.sent);
        EXPECT_EQ(
            game.rec.logged("AdsManager: the content rating \"" + c.setting + "\" is not one of G, PG, T, MA; using T"),
            c.warned);
    }
}

}  // namespace
}  // namespace game
