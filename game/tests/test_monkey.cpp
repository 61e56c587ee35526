// The monkey: the real game played in-process by a seeded stream of random
// input (taps and long presses at random points and on the buttons that are
// showing, drags, back-key holds of any length, idle stretches), frame after
// frame at 60 fps. Nothing a child does may crash the game: no exception gets
// out of a frame, a scene that exists is always loaded, "load" stays 0 or 1,
// and the only error lines are the expected ones for the scenes not built
// yet. When the game quits (the exit prompt's "no"), it is launched again on
// the same data directory, as a child would reopen it.
//
// A failure names the seed and the monkey's frame; the run is exact on the
// simulated clock, so the same seed plays the same game again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/session.h"
#include "common/targets.h"
#include "engine/components.h"
#include "engine/log.h"
#include "engine/observer.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "harness.h"
#include "testkit/temp_dir.h"

namespace game {
namespace {

constexpr int kFps = 60;
constexpr std::array<std::string_view, 11> kBuiltScenes{
    "MainScene",       "SelectionScene",  "SpaScene",        "HairSelectionScene", "MakeupScene", "DressupScene",
    "HairStyleScene1", "HairStyleScene2", "HairStyleScene3", "HairStyleScene4",    "AlbumScene"};

bool isBuiltScene(std::string_view name) {
    return std::find(kBuiltScenes.begin(), kBuiltScenes.end(), name) != kBuiltScenes.end();
}

// `scene "X" not found (...)` for a scene X that has no file yet; the menus
// lead there already.
bool isExpectedError(std::string_view message) {
    constexpr std::string_view kHead = "scene \"";
    constexpr std::string_view kTail = "\" not found (";
    if (!message.starts_with(kHead)) return false;
    const size_t end = message.find(kTail, kHead.size());
    if (end == std::string_view::npos) return false;
    const std::string_view scene = message.substr(kHead.size(), end - kHead.size());
    return !scene.empty() && !isBuiltScene(scene);
}

// What the monkey saw, for the checks and for telling how far it got.
struct Watch : engine::LogSink, engine::WorldObserver {
    std::uint64_t frame = 0;  // the monkey's frame being run
    std::vector<std::string> unexpected;
    std::uint64_t firstUnexpectedFrame = 0;
    int expectedErrors = 0;
    int loads = 0;
    std::array<int, kBuiltScenes.size()> visits{};
    int clicks = 0;
    int quits = 0;
    std::vector<std::string> history;  // "frame scene" of every load

    void write(engine::LogLevel level, std::string_view message) override {
        if (level != engine::LogLevel::Error) return;
        if (isExpectedError(message)) {
            ++expectedErrors;
            return;
        }
        if (unexpected.empty()) firstUnexpectedFrame = frame;
        unexpected.emplace_back(message);
    }
    void onSceneLoaded(std::string_view name) override {
        ++loads;
        history.push_back(std::to_string(frame) + " " + std::string(name));
        for (size_t i = 0; i < kBuiltScenes.size(); ++i)
            if (kBuiltScenes[i] == name) ++visits[i];
    }
    void onSound(const engine::GameObject& object, bool play) override {
        if (play && object.name() == "clicksnd") ++clicks;
    }
    void onQuit() override { ++quits; }
};

// One press-to-release gesture, or an idle stretch, played a frame at a time.
struct Gesture {
    enum class Kind { Idle, Hold, Drag } kind = Kind::Idle;
    engine::Vec2 from{};
    engine::Vec2 to{};
    int frames = 1;  // frames with the pointer down (Idle: frames up)
    int done = 0;
};

// The seeded input stream. The pointer plays one gesture after another; the
// back key is pressed and let go on its own, so it can be held in the middle
// of a tap, a drag or a scene change.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ull + 0x6D6F6E6B6579ull) {}

    // Sets the input for the next frame.
    void beforeFrame(engine::World& world) {
        engine::Input& input = world.input();
        if (gesture_.done >= length(gesture_)) gesture_ = next(world);
        play(input, gesture_);
        ++gesture_.done;

        if (backLeft_ > 0) {
            --backLeft_;
        } else if (rng_.unit() < kBackChance) {
            backLeft_ = pick(1, 90);
        }
        input.setBackKey(backLeft_ > 0);
    }

    // A new launch: nothing held.
    void relaunch() {
        gesture_ = {};
        backLeft_ = 0;
    }

private:
    static constexpr float kBackChance = 1.0f / 500.0f;

    // The frames a gesture takes: its frames down, then the frame of the release.
    static int length(const Gesture& g) { return g.kind == Gesture::Kind::Idle ? g.frames : g.frames + 1; }

    static void play(engine::Input& input, const Gesture& g) {
        if (g.kind == Gesture::Kind::Idle) {
            input.setPointer(false, input.pointerPosition());
            return;
        }
        if (g.done >= g.frames) {  // the release, where the pointer is
            input.setPointer(false, input.pointerPosition());
            return;
        }
        engine::Vec2 at = g.from;
        if (g.kind == Gesture::Kind::Drag && g.frames > 1) {
            const float k = static_cast<float>(g.done) / static_cast<float>(g.frames - 1);
            at = engine::Vec2{g.from.x + (g.to.x - g.from.x) * k, g.from.y + (g.to.y - g.from.y) * k};
        }
        input.setPointer(true, at);
    }

    int pick(int lo, int hi) { return lo + static_cast<int>(rng_.next() % static_cast<std::uint64_t>(hi - lo + 1)); }

    // Anywhere on the screen, the black bars included, and a little beyond.
    engine::Vec2 anyPoint(engine::World& world) {
        const float w = static_cast<float>(world.camera().screenWidth());
        const float h = static_cast<float>(world.camera().screenHeight());
        return engine::Vec2{rng_.range(-0.05f * w, 1.05f * w), rng_.range(-0.05f * h, 1.05f * h)};
    }

    // The centre of a button that is showing (enabled or not), nudged a
    // little; anywhere when none is.
    engine::Vec2 buttonPoint(engine::World& world) {
        buttons_.clear();
        world.forEachObject([&](engine::GameObject& o) {
            if (o.activeInHierarchy() && !o.destroyRequested() && o.find<engine::Button>() != nullptr)
                buttons_.push_back(&o);
        });
        if (buttons_.empty()) return anyPoint(world);
        engine::GameObject& button = *buttons_[rng_.next() % buttons_.size()];
        const engine::Vec2 centre = apps::screenCentre(world, button);
        return engine::Vec2{centre.x + rng_.range(-6.0f, 6.0f), centre.y + rng_.range(-6.0f, 6.0f)};
    }

    engine::Vec2 somePoint(engine::World& world) { return rng_.unit() < 0.6f ? buttonPoint(world) : anyPoint(world); }

    Gesture next(engine::World& world) {
        Gesture g;
        const float roll = rng_.unit();
        if (roll < 0.45f) {  // a tap on a button: quick, or a long press
            g.kind = Gesture::Kind::Hold;
            g.from = buttonPoint(world);
            g.frames = rng_.unit() < 0.8f ? pick(1, 6) : pick(7, 90);
        } else if (roll < 0.60f) {  // a tap anywhere
            g.kind = Gesture::Kind::Hold;
            g.from = anyPoint(world);
            g.frames = pick(1, 30);
        } else if (roll < 0.80f) {  // a drag, from or onto a button, or across the screen
            g.kind = Gesture::Kind::Drag;
            g.from = somePoint(world);
            g.to = somePoint(world);
            g.frames = pick(2, 60);
        } else {  // a pause: short, or long enough for a loading bar to fill
            g.kind = Gesture::Kind::Idle;
            g.frames = rng_.unit() < 0.6f ? pick(1, 40) : pick(60, 360);
        }
        g.to = g.kind == Gesture::Kind::Drag ? g.to : g.from;
        return g;
    }

    engine::Random rng_;
    Gesture gesture_{};
    int backLeft_ = 0;
    std::vector<engine::GameObject*> buttons_;
};

// A data directory kept across the launches of one run. The store syncs every
// change to disk, and a monkey stuck on a loading bar that leads to a missing
// scene changes "load" twice a frame; memory-backed /dev/shm, where there is
// one, keeps that cheap.
class DataDirectory : public testkit::TempDir {
public:
    DataDirectory() : testkit::TempDir("salon-monkey", memoryBacked()) {}

private:
    static std::filesystem::path memoryBacked() {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                             : std::filesystem::path();
    }
};

struct MonkeyCase {
    std::uint64_t seed;
    std::string_view firstScene;
    int screenWidth;
    int screenHeight;
    std::string_view ads = "none";  // the test ad networks' mode
};

// Portrait at the view's own 2:3, a tall phone and a landscape window (both
// letterboxed); with no ad networks, and with the test networks in each mode.
constexpr std::array kCases{
    MonkeyCase{1, "MainScene", 720, 1080},
    MonkeyCase{2, "SelectionScene", 1080, 2340},
    MonkeyCase{3, "HairSelectionScene", 1280, 720},
    MonkeyCase{5, "MainScene", 1080, 2340, "fill"},
    MonkeyCase{8, "SelectionScene", 720, 1080, "nofill"},
    MonkeyCase{13, "HairSelectionScene", 720, 1080, "offline"},
    MonkeyCase{21, "MainScene", 1280, 720},
    MonkeyCase{34, "SelectionScene", 1280, 720},
    MonkeyCase{55, "HairSelectionScene", 1080, 2340},
    MonkeyCase{89, "MainScene", 720, 1080, "fill"},
    MonkeyCase{144, "SelectionScene", 1080, 2340},
    MonkeyCase{233, "HairSelectionScene", 720, 1080},
    MonkeyCase{377, "SpaScene", 720, 1080},
    MonkeyCase{610, "SpaScene", 1080, 2340},
};

// gtest names the case by its seed; this is for the failure message.
void PrintTo(const MonkeyCase& c, std::ostream* out) {
    *out << "seed " << c.seed << ", " << c.firstScene << " first, screen " << c.screenWidth << "x" << c.screenHeight
         << ", ads " << c.ads;
}

constexpr int kFrames = 4000;  // a minute of play and more, a seed

// What one run came to; `failure` is empty when every check held.
struct MonkeyResult {
    std::string failure;
    Watch watch;
    std::string lastScene;
};

// A fresh process would start with the choice flags clear; the GameManager
// here lives as long as the test binary.
void clearChoiceFlags() {
    GameManager& gm = GameManager::Instance();
    for (bool GameManager::*flag :
         {&GameManager::enterscen1, &GameManager::enterscen2, &GameManager::enterscen3, &GameManager::enterscen4,
          &GameManager::hairenterscen1, &GameManager::hairenterscen2, &GameManager::hairenterscen3,
          &GameManager::hairenterscen4})
        gm.*flag = false;
}

MonkeyResult playMonkey(const MonkeyCase& c, int frames) {
    MonkeyResult result;
    Watch& watch = result.watch;
    DataDirectory data;
    auto where = [&](std::string_view what) {
        std::ostringstream out;
        out << "seed " << c.seed << ", frame " << watch.frame << ": " << what;
        return out.str();
    };

    Monkey monkey(c.seed);
    std::unique_ptr<apps::Session> session;
    auto launch = [&](std::string_view scene) {
        if (session) {
            session->world().log().removeSink(&watch);
            session->world().removeObserver(&watch);
        }
        session.reset();
        clearChoiceFlags();
        apps::SessionOptions options = testing::testOptions(std::string(c.ads));
        options.dataDirectory = data.path();
        options.seed = c.seed;
        options.screenWidth = c.screenWidth;
        options.screenHeight = c.screenHeight;
        session = std::make_unique<apps::Session>(options);
        session->world().log().addSink(&watch);
        session->world().addObserver(&watch);
        monkey.relaunch();
        return session->start(std::string(scene));
    };

    if (!launch(c.firstScene)) result.failure = where("the first scene did not load");
    for (int f = 1; f <= frames && result.failure.empty(); ++f) {
        watch.frame = static_cast<std::uint64_t>(f);
        engine::World& world = session->world();
        monkey.beforeFrame(world);
        try {
            world.runFrame(static_cast<double>(world.frame()) / kFps);
        } catch (const std::exception& e) {
            result.failure = where(std::string("an exception escaped the frame: ") + e.what());
            break;
        } catch (...) {
            result.failure = where("an exception of unknown type escaped the frame");
            break;
        }
        if (!watch.unexpected.empty()) {
            result.failure = where("an unexpected error line: " + watch.unexpected.front());
            break;
        }
        if (!isBuiltScene(world.sceneName())) {
            result.failure = where("the loaded scene is \"" + world.sceneName() + "\"");
            break;
        }
        const int load = world.store().get(kLoadKey);
        if (load != 0 && load != 1) {
            result.failure = where("\"load\" holds " + std::to_string(load));
            break;
        }
        if (world.app().quitRequested() && !launch("MainScene"))
            result.failure = where("the game did not start again after it quit");
    }
    if (session) {
        result.lastScene = session->world().sceneName();
        session->world().log().removeSink(&watch);
        session->world().removeObserver(&watch);
    }
    session.reset();
    clearChoiceFlags();  // the tests after this one find them as a fresh game does
    return result;
}

class MonkeyPlay : public ::testing::TestWithParam<MonkeyCase> {};

TEST_P(MonkeyPlay, TapsDragsAndTheBackKeyNeverBreakTheGame) {
    const MonkeyCase& c = GetParam();
    const MonkeyResult r = playMonkey(c, kFrames);
    ASSERT_TRUE(r.failure.empty()) << r.failure << " (replay: --gtest_filter=*MonkeyPlay*/seed" << c.seed << ")";
    EXPECT_TRUE(isBuiltScene(r.lastScene)) << "seed " << c.seed << ": ends in \"" << r.lastScene << "\"";
    // It did play: it hit buttons and moved between scenes.
    EXPECT_GT(r.watch.clicks, 0) << "seed " << c.seed;
    EXPECT_GT(r.watch.loads, 1) << "seed " << c.seed;
    std::ostringstream seen;
    seen << "seed " << c.seed << ": " << r.watch.loads << " loads (";
    for (size_t i = 0; i < kBuiltScenes.size(); ++i)
        seen << (i ? ", " : "") << kBuiltScenes[i] << " " << r.watch.visits[i];
    seen << "), " << r.watch.clicks << " clicks, " << r.watch.quits << " quits, " << r.watch.expectedErrors
         << " missing-scene errors";
    RecordProperty("played", seen.str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyPlay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MonkeyCase>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

// The same seed plays the same game: a failure found once can be replayed.
TEST(Monkey, ASeedReplaysExactly) {
    const MonkeyCase c = kCases[1];
    const MonkeyResult a = playMonkey(c, 900);
    const MonkeyResult b = playMonkey(c, 900);
    ASSERT_TRUE(a.failure.empty()) << a.failure;
    ASSERT_TRUE(b.failure.empty()) << b.failure;
    EXPECT_EQ(a.watch.history, b.watch.history);
    EXPECT_GT(a.watch.history.size(), 1u);
    EXPECT_EQ(a.watch.clicks, b.watch.clicks);
    EXPECT_EQ(a.watch.expectedErrors, b.watch.expectedErrors);
    EXPECT_EQ(a.lastScene, b.lastScene);
}

TEST(Monkey, OnlyMissingScenesAreExpectedErrors) {
    EXPECT_TRUE(isExpectedError("scene \"NoSuchScene\" not found (no file content/scenes/NoSuchScene.json)"));
    EXPECT_FALSE(isExpectedError("scene \"MainScene\" not found (no file content/scenes/MainScene.json)"));
    EXPECT_FALSE(isExpectedError("scene \"\" not found (no file x)"));
    EXPECT_FALSE(isExpectedError("error in scene \"MainScene\": MainScene on \"mainscene\", update: oops"));
}

}  // namespace
}  // namespace game
