// Scene loads: deferred to the end of the frame, last request wins, a missing
// scene keeps the current one, kept-alive objects survive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::WorldHarness;

// Writes both callbacks into one list, so a single comparison checks which events came and in what
// order. The tests declare it after the harness and it dies first, so they remove it from the
// world before they end.
struct SceneEvents : WorldObserver {
    std::vector<std::string> events;
    void onSceneRequested(std::string_view name) override { events.push_back("requested " + std::string(name)); }
    void onSceneLoaded(std::string_view name) override { events.push_back("loaded " + std::string(name)); }
};

// Its sequence never ends by itself, so the number of live sequences tells which Loopers have
// started and still exist.
class Looper : public Behaviour {
public:
    void start() override {
        // The lambda captures nothing and takes the Looper as a parameter. The closure is a
        // temporary that is gone after this statement, while parameters live in the coroutine's
        // own frame; a captured this would dangle at the first resume.
        run(
            [](Looper&) -> Sequence {
                for (;;) co_await seconds(0.5);
            }(*this),
            "loop");
    }
    void update() override { ++updates; }
    int updates = 0;
};

// Asks for its loads from inside an update, where a load done at once would destroy the object
// whose code is running. The list is cleared afterwards, so a batch is asked for once and not
// again on the next frame.
class LoadsOnUpdate : public Behaviour {
public:
    std::vector<std::string> loads;
    std::string* sceneAfterAsking = nullptr;
    void update() override {
        for (const auto& name : loads) world().loadScene(name);
        // Goes out through a pointer to the test's own string, because this behaviour may be
        // destroyed by the load before the test reads the result.
        if (!loads.empty() && sceneAfterAsking != nullptr) *sceneAfterAsking = world().sceneName();
        loads.clear();
    }
};

// A loaded scene brings one Looper and one looping tween, so the tests can read the sequence and
// tween counts as a number of scenes, plus whatever they add themselves.
void addScenes(WorldHarness& h) {
    for (const char* name : {"MainScene", "SelectionScene", "SpaScene"}) {
        // Capturing the pointer by value is enough: it points at a string literal, which outlives
        // the loop and the harness.
        h.scenes.add(name, [name](World& w) {
            GameObject& root = w.createObject(std::string(name) + "-root");
            w.createObject("text", &root);
            root.addBehaviour<Looper>();
            TweenOptions opts;
            opts.loop = LoopMode::PingPong;
            w.tweens().moveTo(root, TweenTarget::xy(1, 1), opts);
        });
    }
}

TEST(WorldScenes, LoadSceneNowBuildsTheScene) {
    WorldHarness h;
    addScenes(h);
    SceneEvents ev;
    h.world.addObserver(&ev);
    // No step follows: the request, the build and both events happen inside this call.
    EXPECT_EQ(h.world.loadSceneNow("MainScene"), SceneProvider::Failure::None);
    EXPECT_EQ(h.world.sceneName(), "MainScene");
    EXPECT_NE(h.world.find("MainScene-root"), nullptr);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"requested MainScene", "loaded MainScene"}));
    h.world.removeObserver(&ev);
}

TEST(WorldScenes, LoadTakesEffectAtTheEndOfTheFrameAndReplacesTheScene) {
    WorldHarness h;
    addScenes(h);
    h.world.loadSceneNow("MainScene");
    GameObject& keeper = h.world.createObject("music");
    keeper.keepAcrossLoads();
    Looper& kept = keeper.addBehaviour<Looper>();
    GameObject* oldRoot = h.world.find("MainScene-root");
    // After the load oldRoot dangles; the Ref can still be asked whether the object exists.
    Ref<GameObject> oldRef = oldRoot->ref();
    h.step(2);
    // Two sequences: the Looper on MainScene-root and the one on the kept object. The single tween
    // is the root's, as the keeper has none.
    EXPECT_EQ(h.world.sequences().liveCount(), 2u);
    EXPECT_EQ(h.world.tweens().activeCount(), 1u);

    SceneEvents ev;
    h.world.addObserver(&ev);
    // The loader sits on the old root and is destroyed by the very load it asks for, so this
    // reference must not be used after the next step.
    auto& loader = oldRoot->addBehaviour<LoadsOnUpdate>();
    loader.loads = {"SelectionScene"};
    std::string sceneAfterAsking;
    loader.sceneAfterAsking = &sceneAfterAsking;
    h.step();                                  // asks in its update; the load happens at the end of this frame
    EXPECT_EQ(sceneAfterAsking, "MainScene");  // not at once
    EXPECT_EQ(h.world.sceneName(), "SelectionScene");
    EXPECT_FALSE(oldRef.valid());
    EXPECT_EQ(h.world.find("MainScene-root"), nullptr);
    EXPECT_NE(h.world.find("SelectionScene-root"), nullptr);
    EXPECT_EQ(h.world.find("music"), &keeper);
    // The old scene's sequence and tween are gone; the kept object's run lives on.
    EXPECT_EQ(h.world.sequences().liveCountOf(kept), 1u);
    // The new scene's Looper has been built but not started, so only the kept run counts. Its
    // tween was made while the scene was being built and is counted already.
    EXPECT_EQ(h.world.sequences().liveCount(), 1u);
    EXPECT_EQ(h.world.tweens().activeCount(), 1u);  // the new scene's
    EXPECT_EQ(ev.events, (std::vector<std::string>{"requested SelectionScene", "loaded SelectionScene"}));
    // Exactly one more update in the next frame: the kept object is neither skipped nor updated
    // twice after the load.
    const int before = kept.updates;
    h.step();
    EXPECT_EQ(kept.updates, before + 1);
    EXPECT_EQ(h.world.sequences().liveCount(), 2u);  // the new scene's Looper started
    h.world.removeObserver(&ev);
}

TEST(WorldScenes, TwoLoadsInOneFrameTheLastWinsWithAWarning) {
    WorldHarness h;
    addScenes(h);
    h.world.loadSceneNow("SelectionScene");
    SceneEvents ev;
    h.world.addObserver(&ev);
    auto& loader = h.world.createObject("flow").addBehaviour<LoadsOnUpdate>();
    // Both requests reach the observer in the order asked, but only the last scene is ever built.
    // The second step would show a request left over from the first frame as an extra event.
    loader.loads = {"SpaScene", "MainScene"};
    h.step(2);
    EXPECT_EQ(h.world.sceneName(), "MainScene");
    EXPECT_EQ(h.scenes.instantiated("SpaScene"), 0);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"requested SpaScene", "requested MainScene", "loaded MainScene"}));
    ASSERT_EQ(h.countLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(
        h.log.contains("several scene loads were asked for in frame 1: loading \"MainScene\", dropping \"SpaScene\""));
    h.world.removeObserver(&ev);
}

TEST(WorldScenes, ThreeLoadsNameBothDropped) {
    WorldHarness h;
    addScenes(h);
    h.world.loadSceneNow("MainScene");
    // Asked from outside any update, before the first step, and still reported as frame 1. The
    // dropped names come in the order asked, and MainScene is listed although it is the scene in
    // use.
    h.world.loadScene("SpaScene");
    h.world.loadScene("MainScene");
    h.world.loadScene("SelectionScene");
    h.step();
    EXPECT_EQ(h.world.sceneName(), "SelectionScene");
    EXPECT_TRUE(
        h.log.contains("several scene loads were asked for in frame 1: loading \"SelectionScene\", dropping "
                       "\"SpaScene\", \"MainScene\""));
}

TEST(WorldScenes, AMissingSceneLogsAnErrorAndKeepsTheCurrentOne) {
    WorldHarness h;
    addScenes(h);
    h.world.loadSceneNow("MainScene");
    GameObject* root = h.world.find("MainScene-root");
    h.world.loadScene("NoSuchScene");
    h.step();
    EXPECT_EQ(h.world.sceneName(), "MainScene");
    // Comparing the address shows that the root is the same object, not one built again under the
    // same name.
    EXPECT_EQ(h.world.find("MainScene-root"), root);
    EXPECT_EQ(h.world.lastLoadFailure(), SceneProvider::Failure::NotFound);
    ASSERT_EQ(h.countLevel(LogLevel::Error), 1);
    EXPECT_EQ(h.log.lines().back().message, "no scene named \"NoSuchScene\"");
    EXPECT_EQ(h.world.sequences().liveCount(), 1u);  // the scene runs on

    // A scene that exists but cannot be read fails as Invalid instead of NotFound, and its text
    // reaches the log. The current scene stays here too.
    h.scenes.addInvalid("Broken", "Broken.json: /objects/0: unknown key \"nmae\"");
    EXPECT_EQ(h.world.loadSceneNow("Broken"), SceneProvider::Failure::Invalid);
    EXPECT_EQ(h.world.sceneName(), "MainScene");
    EXPECT_TRUE(h.log.contains("Broken.json: /objects/0: unknown key \"nmae\""));
    EXPECT_EQ(h.world.loadSceneNow("SpaScene"), SceneProvider::Failure::None);
    // A load that succeeds resets the failure left by the one before.
    EXPECT_EQ(h.world.lastLoadFailure(), SceneProvider::Failure::None);
}

TEST(WorldScenes, WithoutAProviderALoadFails) {
    World world;
    CaptureSink sink;
    world.log().addSink(&sink);
    EXPECT_EQ(world.loadSceneNow("MainScene"), SceneProvider::Failure::NotFound);
    EXPECT_EQ(sink.lines().size(), 1u);
    // The sink is destroyed before the world, so it has to be taken out of the log first.
    world.log().removeSink(&sink);
}

TEST(WorldScenes, BehavioursAddedByTheSceneWakeAfterItIsBuilt) {
    WorldHarness h;
    std::vector<std::string> order;
    struct Waker : Behaviour {
        std::vector<std::string>* order;
        std::string label;
        void awake() override {
            // Every object of the scene exists already.
            order->push_back(label + (world().find("last") != nullptr ? " sees last" : " alone"));
        }
    };
    h.scenes.add("S", [&](World& w) {
        // The awake call waits until the build function is done. That is why order and label can
        // still be set after addBehaviour, and why the object created last is found.
        auto& a = w.createObject("first").addBehaviour<Waker>();
        a.order = &order;
        a.label = "first";
        w.createObject("last");
    });
    h.world.loadSceneNow("S");
    EXPECT_EQ(order, (std::vector<std::string>{"first sees last"}));
}

// One press of the back key acts in one scene: held on over a load, it does
// not count in the new scene until it has been let go.
TEST(WorldScenes, ABackKeyHeldOverALoadCountsAgainOnlyAfterItIsLetGo) {
    testing::WorldHarness h;
    h.scenes.add("A", [](World& w) { w.createObject("a"); });
    Input& in = h.world.input();
    ASSERT_EQ(h.world.loadSceneNow("A"), SceneProvider::Failure::None);
    in.setBackKey(true);
    EXPECT_TRUE(in.backKeyHeld());
    h.step(2);
    EXPECT_TRUE(in.backKeyHeld()) << "within a scene, held is held on every frame";
    h.world.loadScene("A");
    h.step();
    // The step ends with the load, and from then on the key that is still down reads as not held.
    EXPECT_FALSE(in.backKeyHeld());
    // Reporting the key as down again is no new press; only a release in between makes it one.
    in.setBackKey(true);
    h.step(3);
    EXPECT_FALSE(in.backKeyHeld()) << "still the same press";
    in.setBackKey(false);
    h.step();
    in.setBackKey(true);
    EXPECT_TRUE(in.backKeyHeld()) << "a new press";
    // A load that fails keeps the scene, and the press goes on counting.
    h.world.loadScene("Missing");
    h.step();
    EXPECT_TRUE(in.backKeyHeld());
    // Up when the load takes effect: the next press counts at once.
    in.setBackKey(false);
    h.world.loadScene("A");
    h.step();
    in.setBackKey(true);
    EXPECT_TRUE(in.backKeyHeld());
}

}  // namespace
}  // namespace engine
