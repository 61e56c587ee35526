// Reward-locked buttons on a menu-like fixture grid (game/tests/fixtures/
// scenes/RewardGrid.json: six choices, two locked by Quillon_Rewarded_Canvas
// as "bow", one by Quillon_Rewarded_Canvas as "choice2", one by
// Quil_Lon_Canvas as "choice4"), reached from the real title so the ad
// manager has set the networks up, with the test networks.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/test_networks.h"
#include "ads_trail.h"
#include "engine/components.h"
#include "engine/world.h"
#include "fixture_content.h"
#include "game/game_manager.h"
#include "game/reward_lock.h"
#include "harness.h"
#include "testkit/temp_dir.h"

namespace game {
namespace {

using testing::FixtureContent;
using testing::Game;
using testing::logFrames;

constexpr const char* kVideo = "ads/video.svg";
constexpr const char* kLock = "ads/lock.svg";

// The title, then the grid: the grid's locks start in frame 12, network B is
// ready from frame 61 (1 s after the title set it up), network A's rewarded
// video, asked for by the grid's locks at frame 12, from frame 72.
constexpr std::uint64_t kBReady = 61;
constexpr std::uint64_t kALoaded = 72;

struct Grid {
    explicit Grid(const FixtureContent& content, std::string mode = "fill", std::filesystem::path data = {},
                  engine::ads::ShowResult result = engine::ads::ShowResult::Finished)
        : game(options(content, std::move(mode), std::move(data), result)) {}
    static apps::SessionOptions options(const FixtureContent& content, std::string mode, std::filesystem::path data,
                                        engine::ads::ShowResult result) {
        apps::SessionOptions o = content.options(std::move(mode));
        o.dataDirectory = std::move(data);
        o.videoResult = result;
        return o;
    }
    bool open(const std::string& scene = "RewardGrid") {
        if (!game.start("MainScene")) return false;
        game.frames(10);
        game.world().loadScene(scene);
        game.frame();
        return game.world().sceneName() == scene;
    }
    engine::GameObject& button(const std::string& reference) {
        if (reference == "bow-a" || reference == "bow-b") {
            engine::GameObject* found = game.bound("choose", reference == "bow-a" ? 5 : 6);
            EXPECT_NE(found, nullptr);
            return *found;
        }
        return game.get(reference);
    }
    bool interactable(const std::string& reference) { return button(reference).get<engine::Button>().interactable; }
    RewardLock* lock(const std::string& reference) {
        for (engine::Behaviour* b : button(reference).behaviours())
            if (auto* l = dynamic_cast<RewardLock*>(b); l != nullptr && !l->removed()) return l;
        return nullptr;
    }
    // The picture of the lock's icon (empty when the icon is gone).
    std::string icon(const std::string& reference) {
        engine::GameObject& b = button(reference);
        for (size_t i = 0; i < b.childCount(); ++i) {
            engine::GameObject& c = b.child(i);
            if (c.name() == "videoicon" && !c.destroyRequested()) {
                const engine::Sprite s = c.get<engine::Image>().sprite;
                return s != nullptr ? s->name : "(none)";
            }
        }
        return "";
    }
    std::uint64_t tap(const std::string& reference) { return game.tap(button(reference)); }
    int stored(const std::string& key) { return game.world().store().get(key); }
    bool unlocked(const std::string& reference) {
        return lock(reference) == nullptr && icon(reference).empty() && interactable(reference);
    }

    Game game;
};

TEST(RewardLock, ALockedButtonCanBePressedOnlyWhileAVideoIsAvailable) {
    FixtureContent content;
    Grid grid(content);
    ASSERT_TRUE(grid.open());
    grid.game.frame();
    for (const char* b : {"choice2", "choice4", "bow-a", "bow-b"}) {
        SCOPED_TRACE(b);
        ASSERT_NE(grid.lock(b), nullptr);
        EXPECT_FALSE(grid.interactable(b));
        EXPECT_EQ(grid.icon(b), kLock);
    }
    EXPECT_TRUE(grid.interactable("choice1"));  // choices without a lock are left alone
    // A tap on a locked button does nothing at all: no choice, no advert.
    const std::uint64_t tap = grid.tap("choice2");
    EXPECT_FALSE(grid.game.rec.logged("chose 2"));
    EXPECT_TRUE(testing::adsTrail(grid.game.rec, tap - 1, tap).empty());

    grid.game.untilFrame(kBReady);  // network B's placement is ready: every lock
    for (const char* b : {"choice2", "choice4", "bow-a"}) {
        SCOPED_TRACE(b);
        EXPECT_TRUE(grid.interactable(b));
        EXPECT_EQ(grid.icon(b), kVideo);
    }
}

TEST(RewardLock, NetworkAsVideoUnlocksAtOnceWhenItIsShownAndForGood) {
    FixtureContent content;
    Grid grid(content);
    ASSERT_TRUE(grid.open());
    grid.game.untilFrame(kALoaded);
    // Three locks of network A started: each asked for the one shared video.
    EXPECT_EQ(grid.game.rec.count("net", "load", "rewarded"), 3u);
    EXPECT_EQ(grid.game.rec.firstFrame("net", "load", "rewarded"), 12u);
    const std::uint64_t tap = grid.tap("choice2");
    EXPECT_EQ(testing::adsTrail(grid.game.rec, tap), std::vector<std::string>{"A show rewarded"});
    EXPECT_EQ(grid.game.rec.inFrame(tap, true),
              (std::vector<std::string>{"log chose 2 info", "net show rewarded", "store choice2 1"}));
    EXPECT_EQ(grid.stored("choice2"), 1);
    EXPECT_TRUE(grid.unlocked("choice2"));
    grid.game.frames(200);
    EXPECT_TRUE(grid.unlocked("choice2"));
    // From now on the button is only the scene's choice.
    const std::uint64_t again = grid.tap("choice2");
    EXPECT_EQ(grid.game.rec.inFrame(again, true), std::vector<std::string>{"log chose 2 info"});
    // The shared video was shown: the other locks of the scene fall back to network B.
    const std::uint64_t other = grid.tap("bow-a");
    EXPECT_EQ(testing::adsTrail(grid.game.rec, other), std::vector<std::string>{"B show rewardedVideo"});
}

struct ResultCase {
    engine::ads::ShowResult result;
    std::string line;
    std::string level;
    bool unlocks;
};

TEST(RewardLock, NetworkBUnlocksOnAFinishedVideoOnlyAndLogsEachResult) {
    const std::vector<ResultCase> table = {
        {engine::ads::ShowResult::Finished, std::string(RewardLock::kFinishedLine), "info", true},
        {engine::ads::ShowResult::Skipped, std::string(RewardLock::kSkippedLine), "warning", false},
        {engine::ads::ShowResult::Failed, std::string(RewardLock::kFailedLine), "error", false},
    };
    FixtureContent content;
    for (const ResultCase& c : table) {
        for (const char* button : {"choice4", "choice2"}) {  // Quil_Lon_Canvas; Quillon_Rewarded_Canvas before A loads
            SCOPED_TRACE(c.level + std::string(" on ") + button);
            Grid grid(content, "fill", {}, c.result);
            ASSERT_TRUE(grid.open());
            grid.game.untilFrame(kBReady + 1);
            const std::uint64_t tap = grid.tap(button);
            EXPECT_EQ(testing::adsTrail(grid.game.rec, tap), std::vector<std::string>{"B show rewardedVideo"});
            EXPECT_TRUE(grid.lock(button) != nullptr);
            grid.game.frames(200);
            EXPECT_EQ(grid.game.rec.count("log", c.line, c.level), 1u);
            EXPECT_EQ(grid.stored(button), c.unlocks ? 1 : 0);
            EXPECT_EQ(grid.unlocked(button), c.unlocks);
            if (!c.unlocks) {
                // Still locked, and it can be tried again once a video is available.
                EXPECT_EQ(grid.icon(button), grid.interactable(button) ? kVideo : kLock);
                EXPECT_NE(grid.lock(button), nullptr);
            }
        }
    }
}

TEST(RewardLock, AnUnlockHoldsInTheNextRunAndInAnotherSceneAndForEveryButtonOfTheName) {
    FixtureContent content;
    const testkit::TempDir tmp("salon-locks");
    const std::filesystem::path data = tmp / "data";
    {
        Grid grid(content, "fill", data);
        ASSERT_TRUE(grid.open());
        grid.game.untilFrame(kALoaded);
        grid.tap("choice2");  // network A's video
        grid.tap("bow-a");    // network B's video: finished 2 s later
        grid.game.frames(130);
        EXPECT_TRUE(grid.unlocked("choice2"));
        EXPECT_TRUE(grid.unlocked("bow-a"));
        EXPECT_NE(grid.lock("bow-b"), nullptr);  // its lock started before; it shares the key from now on
    }
    {
        // The next run, with the same data directory, offline: no advert needed.
        Grid grid(content, "offline", data);
        ASSERT_TRUE(grid.open());
        grid.game.frame();
        for (const char* b : {"choice2", "bow-a", "bow-b"}) {
            SCOPED_TRACE(b);
            EXPECT_TRUE(grid.unlocked(b));
        }
        EXPECT_NE(grid.lock("choice4"), nullptr);
        EXPECT_FALSE(grid.interactable("choice4"));
        const std::uint64_t tap = grid.tap("bow-b");
        EXPECT_EQ(grid.game.rec.inFrame(tap, true), std::vector<std::string>{"log chose 6 info"});
        // Another scene: its "choice2" (here a Quil_Lon_Canvas) starts unlocked too.
        grid.game.world().loadScene("RewardGrid2");
        grid.game.frames(2);
        EXPECT_TRUE(grid.unlocked("choice2"));
        EXPECT_NE(grid.lock("choice4"), nullptr);
    }
}

TEST(RewardLock, AVideoWhoseButtonIsGoneStillUnlocksItsNameWhenFinishedOnly) {
    const std::vector<ResultCase> table = {
        {engine::ads::ShowResult::Finished, std::string(RewardLock::kFinishedLine), "info", true},
        {engine::ads::ShowResult::Skipped, std::string(RewardLock::kSkippedLine), "warning", false},
        {engine::ads::ShowResult::Failed, std::string(RewardLock::kFailedLine), "error", false},
    };
    FixtureContent content;
    for (const ResultCase& c : table) {
        SCOPED_TRACE(c.level);
        Grid grid(content, "fill", {}, c.result);
        ASSERT_TRUE(grid.open());
        grid.game.untilFrame(kBReady + 1);
        grid.tap("choice4");
        grid.game.world().loadScene("SelectionScene");  // gone while the video plays
        grid.game.frames(200);
        EXPECT_EQ(grid.game.rec.count("log", c.line, c.level), 1u);
        EXPECT_EQ(grid.stored("choice4"), c.unlocks ? 1 : 0);
        grid.game.world().loadScene("RewardGrid");
        grid.game.frames(2);
        EXPECT_EQ(grid.unlocked("choice4"), c.unlocks);
    }
}

TEST(RewardLock, OfflineNetworkAIsAskedAgainAfterEveryFailureOneLoadAtATime) {
    FixtureContent content;
    Grid grid(content, "offline");
    ASSERT_TRUE(grid.open());
    grid.game.untilFrame(12 + 60 * 5);
    const std::string line =
        "HandleRewardBasedVideoFailedToLoad event received with message: network error: the device is offline";
    // Each failure reaches the three locks of network A; each asks again at
    // once, and the network takes the first of them: one load a second.
    const auto failures = logFrames(grid.game.rec, line);
    ASSERT_EQ(failures.size(), 15u);
    EXPECT_EQ(failures.front(), kALoaded);
    EXPECT_EQ(failures.back(), kALoaded + 240);
    std::vector<std::uint64_t> started;
    for (const auto& e : grid.game.rec.of("net", "load", "rewarded"))
        if (!e.has("result")) started.push_back(e.frame);
    EXPECT_EQ(started, (std::vector<std::uint64_t>{12, 72, 132, 192, 252, 312}));
    for (const char* b : {"choice2", "choice4", "bow-a"}) EXPECT_FALSE(grid.interactable(b)) << b;
}

TEST(RewardLock, ALockTakenOffItsButtonLeavesNoListenerBehind) {
    FixtureContent content;
    Grid grid(content);
    ASSERT_TRUE(grid.open());
    grid.game.untilFrame(kALoaded);
    engine::GameObject& button = grid.button("choice2");
    button.removeBehaviour(*grid.lock("choice2"));
    grid.game.frames(2);                                          // freed
    EXPECT_EQ(button.get<engine::Button>().listenerCount(), 1u);  // the scene's own binding
    const std::uint64_t tap = grid.tap("choice2");
    EXPECT_EQ(grid.game.rec.inFrame(tap, true), std::vector<std::string>{"log chose 2 info"});
}

TEST(RewardLock, WithoutAdNetworksTheButtonsStayLocked) {
    FixtureContent content;
    Grid grid(content, "none");
    ASSERT_TRUE(grid.open());
    grid.game.frames(300);
    for (const char* b : {"choice2", "choice4", "bow-a"}) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(grid.interactable(b));
        EXPECT_EQ(grid.icon(b), kLock);
    }
    EXPECT_EQ(grid.game.rec.count("net"), 0u);
}

TEST(RewardLock, ALockWithoutAnIconSaysSoOnceAndStillLocks) {
    // A small scene built here: a button with a lock whose icon was not set.
    FixtureContent content;
    Game game(content.options());
    ASSERT_TRUE(game.start("MainScene"));
    engine::World& w = game.world();
    engine::GameObject& b = w.createObject("plainlock");
    b.add<engine::Image>().size = {100, 100};
    b.add<engine::Button>();
    b.addBehaviour<Quil_Lon_Canvas>();
    game.frames(80);
    const std::string error =
        "Quil_Lon_Canvas on \"plainlock\": videoIcon is not set to an object with an image; the "
        "button shows no icon";
    EXPECT_EQ(game.rec.count("log", error, "error"), 1u);
    EXPECT_TRUE(b.get<engine::Button>().interactable);  // network B is ready
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The dress-up's reward-locked choices on the real scene: the last dress and
// the last purse (network A first), the last shoes (network B).
TEST(RewardLockInTheDressup, AnUnlockedChoiceStartsUnlockedInTheNextRunAndTheOthersStayLocked) {
    const testkit::TempDir tmp("salon-dressup-locks");
    const std::filesystem::path data = tmp / "data";
    auto options = [&](const std::string& mode) {
        apps::SessionOptions o = testing::testOptions(mode);
        o.dataDirectory = data;
        return o;
    };
    {
        Game game(options("fill"));
        ASSERT_TRUE(game.start("MainScene"));
        game.frames(5);
        game.world().loadScene("DressupScene");
        game.frames(120);
        for (const char* b : {"s_choice6", "p_choice6"}) {
            SCOPED_TRACE(b);
            EXPECT_NE(game.get(b).findBehaviour<RewardLock>(), nullptr);
            EXPECT_TRUE(game.get(b).get<engine::Button>().interactable);
        }
        game.tap("shoebtn");
        game.frames(61);
        const std::uint64_t tap = game.tap("s_choice6");
        EXPECT_EQ(game.rec.firstFrame("net", "show", "rewardedVideo"), tap);
        EXPECT_NE(game.get("char_shoes").get<engine::SpriteRenderer>().sprite, nullptr);  // the choice acts at once
        game.frames(130);
        EXPECT_EQ(game.world().store().get("s_choice6"), 1);
        EXPECT_EQ(game.get("s_choice6").findBehaviour<RewardLock>(), nullptr);
    }
    {
        Game game(options("offline"));
        ASSERT_TRUE(game.start("MainScene"));
        game.frames(5);
        game.world().loadScene("DressupScene");
        game.frames(3);
        EXPECT_EQ(game.get("s_choice6").findBehaviour<RewardLock>(), nullptr);
        EXPECT_TRUE(game.get("s_choice6").get<engine::Button>().interactable);
        EXPECT_NE(game.get("p_choice6").findBehaviour<RewardLock>(), nullptr);
        EXPECT_FALSE(game.get("p_choice6").get<engine::Button>().interactable);  // no video offline
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The make-up's reward-locked choices on the real scene: the fourth blush and
// the fourth mascara (network A first), the fourth eye shade (network B).
TEST(RewardLockInTheMakeup, ALockedChoiceIsChosenAndUnlockedWithItsVideo) {
    Game game(testing::testOptions("fill"));
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(5);
    game.world().loadScene("MakeupScene");
    game.frames(200);  // past network B's video standing in for the start's interstitial
    for (const char* b : {"blushchoice4", "shadechoice4", "maskrachoice4"}) {
        SCOPED_TRACE(b);
        EXPECT_NE(game.get(b).findBehaviour<RewardLock>(), nullptr);
        EXPECT_TRUE(game.get(b).get<engine::Button>().interactable);
    }
    game.tapBound("lensbtn");
    game.frames(61);
    game.tapBound("lense_btn1", 0);
    game.frames(61);
    game.tapBound("blush_btn");
    game.frames(61);
    const std::uint64_t tap = game.tap("blushchoice4");
    EXPECT_EQ(game.rec.firstFrame("net", "show", "rewarded"), tap);
    EXPECT_TRUE(GameManager::Instance().blushalpha1);  // the choice armed the brush
    EXPECT_EQ(game.world().store().get("blushchoice4"), 1);
    game.frame();
    EXPECT_EQ(game.get("blushchoice4").findBehaviour<RewardLock>(), nullptr);
}

// A lock never stands in the way: every locked choice has a choice beside it,
// bound to the same handler, that is not locked.
TEST(RewardLockInTheGame, EveryLockedChoiceHasAnOpenChoiceOfTheSameKindBesideIt) {
    size_t locks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SALON_CONTENT_DIR) / "scenes")) {
        const std::string scene = entry.path().stem().string();
        SCOPED_TRACE(scene);
        Game game;
        ASSERT_TRUE(game.start(scene));
        game.world().forEachObject([&](engine::GameObject& o) {
            if (o.findBehaviour<RewardLock>() == nullptr) return;
            ++locks;
            const auto& bindings = o.get<engine::Button>().bindings;
            ASSERT_EQ(bindings.size(), 1u) << o.name();
            size_t open = 0;
            for (engine::GameObject* sibling : o.parent()->children()) {
                const auto* button = sibling->find<engine::Button>();
                if (sibling == &o || button == nullptr || sibling->findBehaviour<RewardLock>() != nullptr) continue;
                for (const auto& b : button->bindings) open += b.handler == bindings[0].handler ? 1 : 0;
            }
            EXPECT_GT(open, 0u) << "\"" << o.name() << "\" is the only " << bindings[0].handler << " choice";
        });
    }
    EXPECT_EQ(locks, 6u);  // three in the dress-up, three in the make-up
}

}  // namespace
}  // namespace game
