// The ads layer: events, and the two test networks answering on the game's
// clock through the main-thread queue.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/networks.h"
#include "ads/test_networks.h"
#include "engine/world.h"
#include "test_clock.h"

namespace engine {
namespace {

using ads::BannerPlace;
using ads::BannerSize;
using ads::ShowResult;

// The "net" events, each as its fields, with the frame it came in.
struct NetLog : WorldObserver {
    struct Line {
        std::uint64_t frame;
        std::map<std::string, std::string> fields;
        // A missing field reads as "<absent>", which keeps it distinct from a field that is
        // present but empty; the tables below compare against that word.
        std::string get(const std::string& key) const {
            auto it = fields.find(key);
            return it == fields.end() ? "<absent>" : it->second;
        }
        bool has(const std::string& key) const { return fields.count(key) != 0; }
    };
    // The log registers itself for its whole life, so the world must outlive it.
    explicit NetLog(World& w) : world(w) { world.addObserver(this); }
    ~NetLog() override { world.removeObserver(this); }
    void onEvent(std::string_view name, std::span<const Field> fields) override {
        if (name != "net") return;
        Line line{world.frame(), {}};
        // Copied into strings because a view may point at a temporary, as the joined extras of a
        // load do.
        for (const auto& [k, v] : fields) line.fields[std::string(k)] = std::string(v);
        lines.push_back(std::move(line));
    }
    // "op load" / "event loaded", with the ad or placement when there is one.
    std::vector<std::string> summary() const {
        std::vector<std::string> out;
        for (const Line& l : lines) {
            // A line without "op" is taken to be an event, the two forms a "net" line has. A
            // result is appended after " = ", so "already loading" and "not ready" show up here
            // too.
            std::string s = l.get("network") + (l.has("op") ? " op " + l.get("op") : " event " + l.get("event"));
            if (l.has("ad")) s += " " + l.get("ad");
            if (l.has("placement")) s += " " + l.get("placement");
            if (l.has("result")) s += " = " + l.get("result");
            out.push_back(s);
        }
        return out;
    }
    // Searches from the newest line back and gives null when nothing matches. The pointer goes
    // into `lines`, so it may dangle once another event is logged; use it before the next step or
    // call.
    const Line* last(const std::string& key, const std::string& value) const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->get(key) == value) return &*it;
        return nullptr;
    }
    World& world;
    std::vector<Line> lines;
};

// A world at 60 fps with the test networks installed.
struct Nets {
    // The log is attached before the networks are installed, so it hears them from their first
    // call. Destruction runs the other way: networks, then the log, which still needs the world to
    // unregister, then the world.
    explicit Nets(TestAdOptions options = {}) : net(world) { networks = TestAdNetworks::install(world, options); }
    void step(int n = 1) {
        // Frame n is at (n - 1) / 60 seconds, so frame 1 is at 0 and frame 61 at 1 s. The frame
        // counts in the tests below follow from this.
        for (int i = 0; i < n; ++i) world.runFrame(testing::frameTime(world.frame() + 1));
    }
    // Goes through the world, as game code does, so the tests also cover what install() put there.
    ads::NetworkA& a() { return *ads::networks(world).networkA(); }
    ads::NetworkB& b() { return *ads::networks(world).networkB(); }
    static ads::AdRequest request() { return ads::AdRequest::Builder().addExtra("max_ad_content_rating", "T").build(); }

    World world;
    NetLog net;
    std::shared_ptr<TestAdNetworks> networks;
};

// What a screen was asked to show, with the callbacks to close it.
struct FakeScreen : TestAdScreen {
    void showBanner(BannerPlace place, BannerSize size) override {
        calls.push_back(std::string("banner ") + std::string(ads::bannerPlaceName(place)) + " " +
                        std::string(ads::bannerSizeName(size)));
    }
    void hideBanner() override { calls.push_back("hide banner"); }
    void showInterstitial(std::function<void()> closed) override {
        calls.push_back("interstitial");
        // The fake never closes an advert by itself: a test plays the player by calling the stored
        // callback. A later show replaces it.
        closeInterstitial = std::move(closed);
    }
    void showVideo(double seconds, bool rewarded, std::function<void(bool)> closed) override {
        // The seconds are cut to a whole number for the text, so the default 5.0 reads "5".
        calls.push_back(std::string(rewarded ? "rewarded video " : "video ") + std::to_string(int(seconds)));
        closeVideo = std::move(closed);
    }
    std::vector<std::string> calls;
    std::function<void()> closeInterstitial;
    std::function<void(bool)> closeVideo;
};

TEST(AppServices, TimedTasksRunAtTheirTimeInTimeOrderAndNeverInTheDrainThatPostedThem) {
    AppServices app;
    std::vector<std::string> ran;
    // Posted out of time order on purpose, with two tasks for the same time, so that both the
    // sorting by time and the order within a tie are tested.
    app.postAt(2.0, [&] { ran.push_back("at 2"); });
    app.postAt(1.0, [&] { ran.push_back("at 1 (first)"); });
    app.postAt(1.0, [&] { ran.push_back("at 1 (second)"); });
    app.post([&] {
        ran.push_back("plain");
        app.postAt(0.5, [&] { ran.push_back("due, posted while draining"); });
    });
    // The nested task is already due at 0.5 when it is posted, yet it has to wait for the next
    // drain. This is what lets a network promise that no answer comes inside the call that asked
    // for it.
    app.drain(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"plain"}));
    app.drain(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"plain", "due, posted while draining", "at 1 (first)", "at 1 (second)"}));
    EXPECT_EQ(app.pending(), 1u);
    // Just short of 2.0 nothing more runs; a task is due from its exact time on.
    app.drain(1.99);
    EXPECT_EQ(ran.size(), 4u);
    app.drain(2.0);
    EXPECT_EQ(ran.back(), "at 2");
    EXPECT_EQ(app.pending(), 0u);
}

TEST(AdEvent, ScopedSubscriptionsGoWithTheirHandleAndChangesDuringARaiseWaitForTheNext) {
    ads::Event<int> event;
    std::vector<std::string> got;
    event.subscribe([&](int v) { got.push_back("kept " + std::to_string(v)); });
    auto scoped = event.subscribeScoped([&](int v) { got.push_back("scoped " + std::to_string(v)); });
    ads::Event<int>::Subscription late;
    // This handler is subscribed third, so in the first raise "scoped 1" has been recorded before
    // the reset takes that handler away.
    event.subscribe([&](int) {
        scoped.reset();  // removed during the raise: not called any more, even in this raise
        // The active() test keeps the second raise from replacing the subscription made in the
        // first.
        if (!late.active()) late = event.subscribeScoped([&](int v) { got.push_back("late " + std::to_string(v)); });
    });
    event.raise(1);
    // "late" was added during this raise and is missing from it; it is first called in the next
    // one.
    EXPECT_EQ(got, (std::vector<std::string>{"kept 1", "scoped 1"}));
    got.clear();
    event.raise(2);
    EXPECT_EQ(got, (std::vector<std::string>{"kept 2", "late 2"}));
    late.reset();
    // What remains is the "kept" handler and the one that did the changing.
    EXPECT_EQ(event.subscriberCount(), 2u);
    {
        // A subscription that outlives its event is harmless.
        ads::Event<> gone;
        late = ads::Event<int>::Subscription();
        auto s = std::make_unique<ads::Event<>::Subscription>(gone.subscribeScoped([] {}));
        ads::Event<>::Subscription moved = std::move(*s);
        // The move handed the registration to `moved`, so destroying the emptied original must not
        // unsubscribe: the count stays at 1.
        s.reset();
        EXPECT_EQ(gone.subscriberCount(), 1u);
    }
}

// One row for each mode: what a load answers, and what the device and network B say in that mode.
struct ModeCase {
    TestAdMode mode;
    std::string event;    // what an interstitial's load answers
    std::string message;  // the failure's message
    bool reachable;
    bool bReady;
};

TEST(TestNetworks, EachModeAnswersALoadAfterTheDelayThroughTheQueue) {
    const std::vector<ModeCase> table = {
        {TestAdMode::Fill, "loaded", "<absent>", true, true},
        {TestAdMode::NoFill, "failed-to-load", "no fill", true, false},
        {TestAdMode::Offline, "failed-to-load", "network error: the device is offline", false, false},
    };
    for (const ModeCase& c : table) {
        SCOPED_TRACE(std::string(testAdModeName(c.mode)));
        // Only the mode is given, so the delay keeps its default of 1 second.
        Nets n(TestAdOptions{c.mode});
        EXPECT_EQ(n.world.app().internetReachable(), c.reachable);
        // Asked for before the first frame, so in Fill mode network B is ready from frame 61, well
        // before the checks at frame 70.
        n.b().initialize("game-id");
        // Moving off time 0 shows that the delay counts from the moment of the load and not from
        // the start of the world.
        n.step(10);  // frame 10, t = 0.15
        auto ad = n.a().createInterstitial("unit-i");
        std::vector<std::string> heard;
        ad->loaded.subscribe([&] { heard.push_back("loaded in frame " + std::to_string(n.world.frame())); });
        ad->failedToLoad.subscribe([&](const std::string& m) {
            heard.push_back("failed in frame " + std::to_string(n.world.frame()) + ": " + m);
        });
        ad->load(Nets::request());
        EXPECT_TRUE(heard.empty());  // never inside the call
        const NetLog::Line* load = n.net.last("op", "load");
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->get("extras"), "max_ad_content_rating=T");
        EXPECT_EQ(load->get("ad"), "interstitial 1");

        // Due at 0.15 + 1 = 1.15 s: frame 70 is at 1.15.
        n.step(59);
        // Now at frame 69, which is 68 / 60 = 1.133 s and still short of 1.15.
        EXPECT_TRUE(heard.empty());
        EXPECT_FALSE(ad->isLoaded());
        n.step();
        ASSERT_EQ(heard.size(), 1u);
        const std::string expected = c.event == "loaded" ? "loaded in frame 70" : "failed in frame 70: " + c.message;
        EXPECT_EQ(heard[0], expected);
        EXPECT_EQ(ad->isLoaded(), c.event == "loaded");
        const NetLog::Line* answer = n.net.last("event", c.event);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->frame, 70u);
        // For a successful load this compares with "<absent>": the loaded event carries no message
        // at all.
        EXPECT_EQ(answer->get("message"), c.message);
        // Network B is ready a delay after initialise, only when it fills.
        EXPECT_EQ(n.b().isReady(), c.bReady);
        EXPECT_EQ(n.b().isReady(TestAdNetworks::kRewardedPlacement), c.bReady);
        // An unknown placement is not ready even when the network fills.
        EXPECT_FALSE(n.b().isReady("somethingElse"));
    }
}

TEST(TestNetworks, WithNoDelayTheAnswerStillComesInTheNextFrame) {
    TestAdOptions o;
    o.delay = 0.0;
    Nets n(o);
    n.step();
    bool loaded = false;
    n.a().rewardedVideo().loaded.subscribe([&] { loaded = true; });
    n.a().rewardedVideo().load(Nets::request(), "unit-r");
    EXPECT_FALSE(loaded);
    // The load was made after frame 1 and is due at that same time, but that frame's drain is
    // over, so frame 2 answers it.
    n.step();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(n.net.last("event", "loaded")->frame, 2u);
}

TEST(TestNetworks, ALoadAskedForWhileLoadingIsNotAskedAgain) {
    Nets n(TestAdOptions{TestAdMode::NoFill});
    int failures = 0;
    auto& video = n.a().rewardedVideo();
    // Scoped because the handler refers to a local counter, while the rewarded video belongs to
    // the networks and lives longer.
    auto sub = video.failedToLoad.subscribeScoped([&](const std::string&) { ++failures; });
    video.load(Nets::request(), "unit-r");
    n.step(30);
    // Asked at 29 / 60 s, halfway through the first load. Had it been taken up, its own failure
    // would have come in frame 90.
    video.load(Nets::request(), "unit-r");
    EXPECT_EQ(n.net.lines.back().get("result"), "already loading");
    // Runs to frame 130, past both possible answers, so a count of 1 proves that the second
    // request was dropped.
    n.step(100);
    EXPECT_EQ(failures, 1);
    // A failure ends the loading state just as a success does, so this request goes out and its
    // line has no "result".
    video.load(Nets::request(), "unit-r");  // done loading: asked again
    EXPECT_FALSE(n.net.lines.back().has("result"));
    EXPECT_EQ(n.net.lines.back().get("unit"), "unit-r");
}

TEST(TestNetworks, AnInterstitialIsShownOnceAndClosesByItselfWithoutAScreen) {
    Nets n;
    n.step();
    auto ad = n.a().createInterstitial("unit-i");
    std::vector<std::string> heard;
    ad->opening.subscribe([&] { heard.push_back("opening " + std::to_string(n.world.frame())); });
    ad->closed.subscribe([&] { heard.push_back("closed " + std::to_string(n.world.frame())); });
    ad->show();  // not loaded yet
    EXPECT_EQ(n.net.lines.back().get("result"), "not loaded");
    ad->load(Nets::request());
    // The load was made in frame 1 at time 0, so its answer comes at 1 s, in frame 61.
    n.step(60);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();  // in frame 61
    // show() uses up the load at once, before the opening event has been raised.
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_FALSE(n.net.lines.back().has("result"));
    EXPECT_TRUE(heard.empty());
    n.step(121);  // to frame 182: 2 s after the show
    // Opening comes through the plain queue in the next frame. Closing is due at 1 + 2 = 3 s,
    // which is frame 181; the last step goes one frame past it.
    EXPECT_EQ(heard, (std::vector<std::string>{"opening 62", "closed 181"}));
    // Closing does not bring the load back; another show needs another load.
    ad->show();
    EXPECT_EQ(n.net.lines.back().get("result"), "not loaded");
}

TEST(TestNetworks, BannersGoOnTheScreenWhenLoadedUnlessHidden) {
    Nets n;
    FakeScreen screen;
    n.networks->setScreen(&screen);
    auto hidden = n.a().createBanner("unit-b", BannerSize::Standard, BannerPlace::TopLeft);
    hidden->load(Nets::request());
    // Hidden while still loading: the load goes on and is answered, but the banner must not appear
    // by itself.
    hidden->hide();
    auto shown = n.a().createBanner("unit-b", BannerSize::Smart, BannerPlace::Bottom);
    shown->load(Nets::request());
    EXPECT_EQ(n.net.lines[3].get("size"), "smart");
    EXPECT_EQ(n.net.lines[3].get("place"), "bottom");
    n.step(61);
    EXPECT_EQ(screen.calls, std::vector<std::string>{"banner bottom smart"});
    EXPECT_EQ(n.net.last("ad", "banner 1")->get("visible"), "false");
    EXPECT_EQ(n.net.last("ad", "banner 2")->get("visible"), "true");
    // The screen holds one banner, so hiding another one is traced but must not take down the one
    // on show.
    hidden->hide();  // not the one on the screen
    EXPECT_EQ(screen.calls.size(), 1u);
    shown->hide();
    // This banner finished loading while hidden, so show() puts it up within the call, with no new
    // load and no frame in between.
    hidden->show();
    EXPECT_EQ(screen.calls,
              (std::vector<std::string>{"banner bottom smart", "hide banner", "banner top-left standard"}));
}

TEST(TestNetworks, WithAScreenAdvertsWaitForThePlayerToCloseThem) {
    Nets n;
    FakeScreen screen;
    n.networks->setScreen(&screen);
    n.b().initialize("game-id");
    auto ad = n.a().createInterstitial("unit-i");
    ad->load(Nets::request());
    n.a().rewardedVideo().load(Nets::request(), "unit-r");
    // At frame 61 the interstitial, the rewarded video and network B are all ready together.
    n.step(61);
    std::vector<std::string> heard;
    ad->closed.subscribe([&] { heard.push_back("interstitial closed"); });
    auto& video = n.a().rewardedVideo();
    auto s1 = video.rewarded.subscribeScoped([&] { heard.push_back("rewarded"); });
    auto s2 = video.closed.subscribeScoped([&] { heard.push_back("video closed"); });

    ad->show();
    // Ten seconds, far beyond the 2 seconds after which an advert closes when there is no screen.
    n.step(600);
    EXPECT_TRUE(heard.empty());  // still up
    screen.closeInterstitial();
    EXPECT_TRUE(heard.empty());  // reported through the queue
    n.step();
    EXPECT_EQ(heard, std::vector<std::string>{"interstitial closed"});

    video.show();
    // Closed in the same frame as the show. The opening task was queued first, so the closing
    // events still follow it when the next frame drains the queue.
    screen.closeVideo(true);
    n.step();
    // The reward is reported before the close, so a game that reacts to the close already knows of
    // it.
    EXPECT_EQ(heard, (std::vector<std::string>{"interstitial closed", "rewarded", "video closed"}));

    // Network B: a video closed before its end is skipped.
    ShowResult result = ShowResult::Finished;
    n.b().show(std::string(TestAdNetworks::kRewardedPlacement), [&](ShowResult r) { result = r; });
    // The configured result is Finished, but the player closed early and that wins. `result`
    // starts as Finished, so the Skipped checked below can only come from the callback.
    screen.closeVideo(false);
    n.step();
    EXPECT_EQ(result, ShowResult::Skipped);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"interstitial", "rewarded video 5", "rewarded video 5"}));
    // The last video has just ended and its successor takes another second to fetch. This show
    // fails and puts nothing on the screen, which the check of the last call relies on.
    n.b().show();  // not ready again yet
    // The fetch takes 60 frames; the extra one leaves a margin.
    n.step(61);
    ASSERT_TRUE(n.b().isReady());
    n.b().show();
    EXPECT_EQ(screen.calls.back(), "video 5");  // the default placement is no rewarded video
}

// One configured result, the word reported for it and the frame in which it arrives.
struct ResultCase {
    ShowResult configured;
    std::string reported;
    std::uint64_t frame;  // of the result, for a show in frame 61
};

TEST(TestNetworks, NetworkBReportsItsConfiguredResultAndIsReadyAgainADelayAfter) {
    const std::vector<ResultCase> table = {
        {ShowResult::Finished, "finished", 181},  // after the 2 s a headless video lasts
        {ShowResult::Skipped, "skipped", 181},
        {ShowResult::Failed, "failed", 62},  // nothing shown: in the next frame
    };
    for (const ResultCase& c : table) {
        SCOPED_TRACE(c.reported);
        TestAdOptions o;
        o.videoResult = c.configured;
        Nets n(o);
        n.b().initialize("game-id");
        n.step(60);
        // Frame 60 is at 59 / 60 s, one frame before the fetch is due.
        EXPECT_FALSE(n.b().isReady());
        n.step();  // frame 61, t = 1
        ASSERT_TRUE(n.b().isReady());
        std::vector<std::string> results;
        n.b().show(std::string(TestAdNetworks::kRewardedPlacement), [&](ShowResult r) {
            results.push_back(std::string(ads::showResultName(r)) + " " + std::to_string(n.world.frame()));
        });
        EXPECT_TRUE(results.empty());
        // A show configured to fail never takes the ready video, so only in that case is network B
        // still ready straight after.
        EXPECT_EQ(n.b().isReady(), c.configured == ShowResult::Failed);  // a shown video is not ready
        // Runs to frame 191, ten past the latest expected result, so a second call of the callback
        // would have a chance to show.
        n.step(130);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.reported + " " + std::to_string(c.frame));
        EXPECT_EQ(n.net.last("event", "result")->get("result"), c.reported);
        // A video that ended in frame 181 has its successor in frame 241; this goes to frame 251.
        n.step(60);
        EXPECT_TRUE(n.b().isReady());
    }
}

TEST(TestNetworks, ShowingAPlacementThatIsNotReadyFails) {
    Nets n(TestAdOptions{TestAdMode::NoFill});
    n.b().initialize("game-id");
    // More than three seconds, so a missing video is due to the mode and not to a fetch still
    // under way.
    n.step(200);
    std::vector<ShowResult> results;
    n.b().show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    // The trace says at once why the show is refused, while the callback hears Failed only in the
    // next frame.
    EXPECT_EQ(n.net.lines.back().get("result"), "not ready");
    n.step();
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
}

TEST(TestNetworks, TheModeCanChangeWhileTheGameRuns) {
    Nets n;
    n.b().initialize("game-id");
    n.step(61);
    ASSERT_TRUE(n.b().isReady());
    n.networks->setMode(TestAdMode::Offline);
    EXPECT_FALSE(n.world.app().internetReachable());
    // setMode() leaves a fetched video alone; going offline only stops new ones.
    EXPECT_TRUE(n.b().isReady());  // what it has fetched stays
    auto ad = n.a().createInterstitial("unit-i");
    ad->load(Nets::request());
    n.step(61);
    EXPECT_EQ(n.net.lines.back().get("message"), "network error: the device is offline");
    // Plays the video fetched earlier, although the device is offline. It ends two seconds later,
    // and the fetch that would follow is refused by the mode.
    n.b().show();
    n.step(200);
    EXPECT_FALSE(n.b().isReady());  // none fetched again while offline
    // Nothing is waiting in the queue for network B by now, so it is the mode change itself that
    // must start the next fetch.
    n.networks->setMode(TestAdMode::Fill);
    EXPECT_TRUE(n.world.app().internetReachable());
    n.step(61);
    EXPECT_TRUE(n.b().isReady());
}

TEST(TestNetworks, EveryOperationIsANetEventWithItsArguments) {
    Nets n;
    n.a().initialize("app-id");
    n.b().initialize("game-id");
    auto banner = n.a().createBanner("unit-b", BannerSize::Standard, BannerPlace::TopLeft);
    banner->load(Nets::request());
    banner->hide();
    // Never loaded, but it takes number 2 from the count it shares with banners. The rewarded
    // video has a fixed name and no number.
    auto ad = n.a().createInterstitial("unit-i");
    n.a().rewardedVideo().load(ads::AdRequest::Builder().build(), "unit-r");
    n.step(61);
    n.a().rewardedVideo().show();
    n.step(121);
    // Three answers are due at the same time in frame 61 and come in the order they were asked
    // for: network B, the banner, the rewarded video. The hidden banner still reports that it
    // loaded.
    EXPECT_EQ(
        n.net.summary(),
        (std::vector<std::string>{"A op initialize", "B op initialize", "A op create-banner banner 1",
                                  "A op load banner 1", "A op hide banner 1", "A op create-interstitial interstitial 2",
                                  "A op load rewarded", "B event ready", "A event loaded banner 1",
                                  "A event loaded rewarded", "A op show rewarded", "A event opening rewarded",
                                  "A event started rewarded", "A event rewarded rewarded", "A event closed rewarded"}));
    EXPECT_EQ(n.net.lines[0].get("app"), "app-id");
    EXPECT_EQ(n.net.lines[1].get("game"), "game-id");
    EXPECT_EQ(n.net.lines[2].get("unit"), "unit-b");
    EXPECT_EQ(n.net.lines[5].get("unit"), "unit-i");
    // The empty text has a non-null pointer, so the field is kept; get() would say "<absent>" if
    // it had been dropped.
    EXPECT_EQ(n.net.lines[6].get("extras"), "");  // a request without extras says so
    EXPECT_EQ(n.net.lines[6].get("unit"), "unit-r");
}

}  // namespace
}  // namespace engine
