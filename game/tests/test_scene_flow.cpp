// The common scene behaviour: the loading bar, the "load" flag at a
// scene's entry, the stored keys.

#include <gtest/gtest.h>

#include <set>

#include "engine/components.h"
#include "game/scene_flow.h"
#include "harness.h"
#include "menus/main_scene.h"

namespace game {
namespace {

using testing::Game;

TEST(LoadingBar, FillsIn201FramesAndWritesLoadEveryFrameWhileFull) {
    Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    game.frames(5);
    engine::GameObject& overlay = game.get("selectionscene").child(1);
    engine::Image& bar = overlay.child(1).get<engine::Image>();
    bar.setFillAmount(0.5f);  // anything: the bar empties itself when it starts
    game.world().store().set("load", 1);
    // Disable the scene script so that nothing acts on the flag.
    game.get("selectionscene").behaviours()[0]->setEnabled(false);
    overlay.setActive(true);
    const std::uint64_t first = game.frame();  // starts (fill 0, "load" 0), then its first step
    EXPECT_FLOAT_EQ(bar.fillAmount(), loading::kStep);
    auto firstStores = game.rec.inFrame(first, true);
    ASSERT_FALSE(firstStores.empty());
    EXPECT_EQ(firstStores.front(), "store load 0");
    for (int i = 2; i <= 200; ++i) game.frame();
    EXPECT_LT(bar.fillAmount(), 1.0f);
    EXPECT_EQ(game.load(), 0);
    const std::uint64_t full = game.frame();  // the 201st
    EXPECT_EQ(full, first + 200);
    EXPECT_EQ(bar.fillAmount(), 1.0f);
    EXPECT_EQ(game.rec.inFrame(full, true), std::vector<std::string>{"store load 1"});
    // Every later frame writes 1 again, also after something wrote 0.
    game.frame();
    EXPECT_EQ(game.rec.inFrame(full + 1, true), std::vector<std::string>{"store load 1"});
    game.world().store().set("load", 0);
    game.frame();
    EXPECT_EQ(game.load(), 1);
}

TEST(LoadingBar, TheFillTimeFollowsTheFrameRate) {
    // At 30 frames a second the title takes twice as long to leave: 6.7 s of fill.
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    auto frame30 = [&] {
        game.world().runFrame(static_cast<double>(game.world().frame()) / 30.0);
        return game.world().frame();
    };
    frame30();
    game.get("mainscene").getBehaviour<menus::MainScene>().playButton();
    const std::uint64_t pressed = game.world().frame();
    while (game.rec.count("scene-request", "SelectionScene") == 0 && game.world().frame() < 2000) frame30();
    // 2 s = 60 frames of wait, then 202 frames of fill and check.
    EXPECT_EQ(game.rec.firstFrame("scene-request", "SelectionScene"), pressed + 60 + 202);
}

TEST(SceneEntry, ASceneEnteredWithLoadAtOneDoesNotMoveOn) {
    for (const char* scene : {"MainScene", "SelectionScene", "HairSelectionScene"}) {
        SCOPED_TRACE(scene);
        Game game;
        game.world().store().set("load", 1);
        GameManager::Instance().enterscen1 = true;
        GameManager::Instance().hairenterscen1 = true;
        ASSERT_TRUE(game.start(scene));
        game.frames(120);
        EXPECT_EQ(game.rec.count("scene-request"), 1u);  // only the first load
        EXPECT_EQ(game.world().sceneName(), scene);
        EXPECT_EQ(game.load(), 0);
    }
}

TEST(StoredKeys, TheMenusUseOnlyTheLoadKey) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    game.tap("playbtn");
    game.untilFrame(400);
    ASSERT_EQ(game.world().sceneName(), "SelectionScene");
    game.tapBound("hairstylebtn");
    game.frames(400);
    ASSERT_EQ(game.world().sceneName(), "HairSelectionScene");
    game.tapBound("hair1");
    game.frames(300);
    std::set<std::string> keys;
    for (const auto& e : game.rec.of("store")) keys.insert(e.name);
    EXPECT_EQ(keys, std::set<std::string>{"load"});
}

}  // namespace
}  // namespace game
