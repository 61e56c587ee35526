// The ad facade with and without an ad manager.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "engine/world.h"
#include "game/ads.h"
#include "harness.h"

namespace game {
namespace {

using testing::Recorder;

// A stand-in for the ad manager: records which of the eleven
// operations were called.
class FakeAdManager final : public engine::ScriptBehaviour<FakeAdManager>, public AdManager {
public:
    static const engine::BehaviourClass& describe() {
        static const engine::BehaviourClass cls = engine::ClassBuilder<FakeAdManager>("FakeAdManager").build();
        return cls;
    }
    std::vector<std::string> calls;

    // Enrolling is what makes AdManagerLocator::find return this object. The tests look it up
    // right after addBehaviour, so it has to happen in awake and not in a later frame.
    void awake() override { enrolment_.enroll(*this, *this); }
    // Each operation adds its own name and does nothing else, so the list shows the order of calls
    // as well as repeated or missing ones.
    void Banner_Top_Smart() override { calls.push_back("Banner_Top_Smart"); }
    void Banner_Bottom_Smart() override { calls.push_back("Banner_Bottom_Smart"); }
    void Banner_Top_Left() override { calls.push_back("Banner_Top_Left"); }
    void Banner_Top_Center() override { calls.push_back("Banner_Top_Center"); }
    void Banner_Top_Right() override { calls.push_back("Banner_Top_Right"); }
    void Banner_Bottom_Left() override { calls.push_back("Banner_Bottom_Left"); }
    void Banner_Bottom_Right() override { calls.push_back("Banner_Bottom_Right"); }
    void Banner_Bottom_Center() override { calls.push_back("Banner_Bottom_Center"); }
    void Hide_Banner() override { calls.push_back("Hide_Banner"); }
    void show_interstatial() override { calls.push_back("show_interstatial"); }
    void Show_Velto_Video_Ad() override { calls.push_back("Show_Velto_Video_Ad"); }

private:
    AdManagerEnrolment enrolment_;
};

// Every field gets its own prefix before the tag, so a value copied from the wrong field shows at
// once: with tag "a" the Android app is "app-a" and the iOS one "ios-app-a". The fields are filled
// before the facade joins an object, because creating the object is what copies them.
std::unique_ptr<QuillonAds> facadeWithIds(const std::string& tag) {
    auto ads = std::make_unique<QuillonAds>();
    ads->AndroidAppID = "app-" + tag;
    ads->AndroidBannerID = "banner-" + tag;
    ads->AndroidInterstatialID = "inter-" + tag;
    ads->AndroidRewardedID = "rewarded-" + tag;
    ads->IOSAppID = "ios-app-" + tag;
    ads->IOSBannerID = "ios-banner-" + tag;
    ads->IOSInterstatialID = "ios-inter-" + tag;
    ads->IOSRewardedID = "ios-rewarded-" + tag;
    ads->VeltoAndroidID = "velto-" + tag;
    ads->VeltoIOS_ID = "velto-ios-" + tag;
    return ads;
}

// Goes through the facade's entry points in a fixed order, which kAllAdsEvents and the expected
// calls of the fake manager both follow. Positions 0 to 7 are the whole enum, as the assertions in
// the BannerPosition test confirm.
void callAll(engine::World& world) {
    for (int p = 0; p < 8; ++p) QuillonAds::ShowBanner(world, static_cast<BannerPosition>(p));
    QuillonAds::Hide_Banner(world);
    QuillonAds::Show_Interstatial(world);
    QuillonAds::Show_Velto_video_Ad(world);
}

// Written as Recorder::inFrame prints events: kind, name, then the detail if there is one. That is
// why the last three lines have two words. "TopCcenter" is the enum's own spelling and has to
// match it.
const std::vector<std::string> kAllAdsEvents = {
    "ads ShowBanner TopSmart",    "ads ShowBanner BottomSmart",  "ads ShowBanner TopLeft",
    "ads ShowBanner TopCcenter",  "ads ShowBanner TopRight",     "ads ShowBanner BottomLeft",
    "ads ShowBanner BottomRight", "ads ShowBanner BottomCenter", "ads Hide_Banner",
    "ads Show_Interstatial",      "ads Show_Velto_video_Ad",
};

TEST(BannerPosition, ValuesAndNames) {
    // Checked while compiling, so a reordered or renumbered position stops the build. The loop in
    // callAll depends on these numbers.
    static_assert(sizeof(BannerPosition) == 4);
    static_assert(static_cast<int>(BannerPosition::TopSmart) == 0);
    static_assert(static_cast<int>(BannerPosition::BottomSmart) == 1);
    static_assert(static_cast<int>(BannerPosition::TopLeft) == 2);
    static_assert(static_cast<int>(BannerPosition::TopCcenter) == 3);
    static_assert(static_cast<int>(BannerPosition::TopRight) == 4);
    static_assert(static_cast<int>(BannerPosition::BottomLeft) == 5);
    static_assert(static_cast<int>(BannerPosition::BottomRight) == 6);
    static_assert(static_cast<int>(BannerPosition::BottomCenter) == 7);
    EXPECT_EQ(bannerPositionName(BannerPosition::TopCcenter), "TopCcenter");
    // The two values just outside the range, 8 above and -1 below, give an empty name.
    EXPECT_EQ(bannerPositionName(static_cast<BannerPosition>(8)), "");
    EXPECT_EQ(bannerPositionName(static_cast<BannerPosition>(-1)), "");
}

// The facade's object as the title has it: the facade, then the ad manager.
engine::GameObject& facadeObject(engine::World& world, const std::string& tag) {
    engine::GameObject& o = world.createObject("ads");
    o.addBehaviour(facadeWithIds(tag));
    o.addBehaviour<AdsManager>();
    return o;
}

TEST(QuillonAds, CopiesTheAndroidIdentifiersWhenItsObjectIsCreated) {
    engine::World world;
    engine::GameObject& o = facadeObject(world, "a");
    // The identifiers are static members, shared by all worlds and kept from one test to the next
    // in the same process. What is checked here is that creating the object has written them anew.
    EXPECT_EQ(QuillonAds::app_id, "app-a");
    EXPECT_EQ(QuillonAds::banner_id, "banner-a");
    EXPECT_EQ(QuillonAds::interstatial_id, "inter-a");
    EXPECT_EQ(QuillonAds::rewarded_id, "rewarded-a");
    EXPECT_EQ(QuillonAds::velto_ad_id, "velto-a");
    EXPECT_TRUE(o.keptAcrossLoads());  // by the ad manager's guard
}

TEST(QuillonAds, ASecondCopyOfTheFacadeObjectIsDestroyedByItsAdManagerAndCopiesNothing) {
    engine::World world;
    engine::GameObject& first = facadeObject(world, "a");
    // Here the facade joins its object before the ad manager that asks for the object's
    // destruction, and still the identifiers must keep the values of tag "a".
    engine::GameObject& second = facadeObject(world, "b");
    // Destruction is only requested at this point. The object itself goes when a frame runs, which
    // is why the objects are counted after runFrame.
    EXPECT_TRUE(second.destroyRequested());
    EXPECT_EQ(QuillonAds::app_id, "app-a");  // the copy copies nothing
    EXPECT_EQ(QuillonAds::velto_ad_id, "velto-a");
    EXPECT_FALSE(first.destroyRequested());
    world.runFrame(0.0);
    EXPECT_EQ(testing::countObjects(world, "ads"), 1);
    // Both lookups must lead to the first object, so neither the facade nor the manager of the
    // destroyed copy may be left registered.
    EXPECT_EQ(world.findBehaviourOfType<QuillonAds>(), first.findBehaviour<QuillonAds>());
    EXPECT_EQ(AdsManager::instance(world), first.findBehaviour<AdsManager>());
}

TEST(QuillonAds, WithoutAnAdManagerEveryEntryPointIsReportedAndDoesNothingElse) {
    engine::World world;
    Recorder rec(world);
    ASSERT_EQ(AdManagerLocator::find(world), nullptr);
    callAll(world);
    // No frame has run yet, so the events carry frame 0. Comparing the whole list also shows that
    // nothing else was reported, such as a log line; inFrame leaves out store events unless asked.
    EXPECT_EQ(rec.inFrame(0), kAllAdsEvents);
}

TEST(QuillonAds, WithAnAdManagerEachEntryPointCallsItsOperation) {
    engine::World world;
    Recorder rec(world);
    engine::GameObject& o = world.createObject("ads");
    auto& manager = o.addBehaviour<FakeAdManager>();
    ASSERT_EQ(AdManagerLocator::find(world), &manager);
    callAll(world);
    // Follows the order of callAll. Position 3, for example, is reported as "TopCcenter" and must
    // reach Banner_Top_Center.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"Banner_Top_Smart", "Banner_Bottom_Smart", "Banner_Top_Left",
                                                       "Banner_Top_Center", "Banner_Top_Right", "Banner_Bottom_Left",
                                                       "Banner_Bottom_Right", "Banner_Bottom_Center", "Hide_Banner",
                                                       "show_interstatial", "Show_Velto_Video_Ad"}));
    // The facade reports the same events with a manager as without one.
    EXPECT_EQ(rec.inFrame(0), kAllAdsEvents);
}

TEST(QuillonAds, ABannerPositionOutsideTheRangeLogsDefaultBannerAndCallsNothing) {
    engine::World world;
    Recorder rec(world);
    auto& manager = world.createObject("ads").addBehaviour<FakeAdManager>();
    // With no name to print, the event carries the number itself, and the log line comes after the
    // event.
    QuillonAds::ShowBanner(world, static_cast<BannerPosition>(8));
    QuillonAds::ShowBanner(world, static_cast<BannerPosition>(-1));
    EXPECT_TRUE(manager.calls.empty());
    EXPECT_EQ(rec.inFrame(0), (std::vector<std::string>{"ads ShowBanner 8", "log Default Banner info",
                                                        "ads ShowBanner -1", "log Default Banner info"}));
}

TEST(QuillonAds, TheOneAdManagerIsLookedUpAnewAtEveryCall) {
    engine::World world;
    engine::GameObject& o = world.createObject("manager");
    auto& manager = o.addBehaviour<FakeAdManager>();
    QuillonAds::Show_Interstatial(world);
    EXPECT_EQ(manager.calls.size(), 1u);

    // Removed: not found from that moment on, freed at the end of the frame.
    o.removeBehaviour(manager);
    // Checked before a frame runs, while the removed manager is not yet freed: the lookup must
    // already pass it over.
    EXPECT_EQ(AdManagerLocator::find(world), nullptr);
    // A call in this gap must find no manager. After the next runFrame the manager is freed, so
    // its reference must not be used again.
    QuillonAds::Show_Interstatial(world);
    world.runFrame(0.0);
    EXPECT_EQ(AdManagerLocator::find(world), nullptr);

    // A manager on an object being destroyed is not found either.
    engine::GameObject& o2 = world.createObject("manager2");
    auto& second = o2.addBehaviour<FakeAdManager>();
    EXPECT_EQ(AdManagerLocator::find(world), &second);
    // Destroying the object has to hide its manager at once, as removing the behaviour did above,
    // and the frame that follows must not bring it back.
    world.destroy(o2);
    EXPECT_EQ(AdManagerLocator::find(world), nullptr);
    world.runFrame(1.0 / 60);
    EXPECT_EQ(AdManagerLocator::find(world), nullptr);
}

TEST(QuillonAds, AManagerServesOnlyItsOwnWorld) {
    engine::World a;
    engine::World b;
    auto& manager = a.createObject("manager").addBehaviour<FakeAdManager>();
    // World b has no manager of its own, so the call must end there and not fall back on the one
    // in a.
    QuillonAds::Hide_Banner(b);
    EXPECT_TRUE(manager.calls.empty());
    EXPECT_EQ(AdManagerLocator::find(b), nullptr);
    EXPECT_EQ(AdManagerLocator::find(a), &manager);
}

TEST(QuillonAds, TheTitleReachesTheRealAdManagerOnTheFacadesObject) {
    // The "fill" mode brings in ad networks, which the harness leaves out by default; without them
    // there would be no "net" events to check.
    testing::Game game(testing::testOptions("fill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    AdsManager* manager = AdsManager::instance(game.world());
    ASSERT_NE(manager, nullptr);
    // Compares addresses, so the manager must sit on the very object named "ads", not on another
    // one like it.
    EXPECT_EQ(&manager->object(), &game.get("ads"));
    // The locator and AdsManager::instance are separate lookups, and with networks present they
    // must agree.
    EXPECT_EQ(AdManagerLocator::find(game.world()), manager);
    // The title's banner: a new standard banner at the top-left corner.
    ASSERT_NE(manager->bannerView, nullptr);
    const auto banners = game.rec.of("net", "create-banner");
    ASSERT_EQ(banners.size(), 2u);  // the hidden default, then the title's
    EXPECT_EQ(banners[1].field("place"), "top-left");
    EXPECT_EQ(banners[1].field("size"), "standard");
    // These identifiers come from the title scene's content, so a change of the test identifiers
    // there has to be repeated here.
    EXPECT_EQ(banners[1].field("unit"), "salon-test-android-banner");
    EXPECT_EQ(QuillonAds::app_id, "salon-test-android-app");
    EXPECT_EQ(QuillonAds::velto_ad_id, "salon-test-velto-android");
}

TEST(QuillonAds, WithoutAdNetworksTheManagerOnlyKeepsItsObjectAndTheFacadeDoesNothing) {
    testing::Game game;  // --ads none
    ASSERT_TRUE(game.start("MainScene"));
    // At 60 frames a second this is two seconds, so a request made some time after the start would
    // be caught as well as one made in the first frame.
    game.frames(120);
    // The two lookups differ here: the manager exists and keeps its object, but without networks
    // it does not offer itself to the facade, so the locator finds nothing.
    ASSERT_NE(AdsManager::instance(game.world()), nullptr);
    EXPECT_EQ(AdManagerLocator::find(game.world()), nullptr);
    EXPECT_EQ(game.rec.count("net"), 0u);
    // The title still asks for its banner, and the facade reports that request although no network
    // event follows.
    EXPECT_EQ(game.rec.count("ads", "ShowBanner"), 1u);
    EXPECT_TRUE(game.get("ads").keptAcrossLoads());
}

}  // namespace
}  // namespace game
