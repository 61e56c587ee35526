// The common scene behaviour: the table rows, the loading bar, the
// "load" flag at a scene's entry, the stored keys.

#include <gtest/gtest.h>

#include <set>

#include "engine/components.h"
#include "game/menus.h"
#include "game/scene_flow.h"
#include "harness.h"

namespace game {
namespace {

using testing::Game;

TEST(SceneFlowTable, HasTheTenScenesWithTheirValues) {
    std::vector<std::string_view> scenes;
    for (const SceneFlowRow& row : sceneFlowTable()) scenes.push_back(row.scene);
    EXPECT_EQ(scenes, (std::vector<std::string_view>{"MainScene", "SelectionScene", "SpaScene", "MakeupScene",
                                                     "DressupScene", "HairSelectionScene", "HairStyleScene1",
                                                     "HairStyleScene2", "HairStyleScene3", "HairStyleScene4"}));
    const SceneFlowRow& main = sceneFlow("MainScene");
    EXPECT_FALSE(main.backKey);
    EXPECT_FALSE(main.loadInterstitial);
    ASSERT_EQ(main.loadTargets.size(), 1u);
    EXPECT_EQ(main.loadTargets[0].scene, "SelectionScene");
    EXPECT_EQ(main.voiceLine, "wlcm_snd");

    const SceneFlowRow& makeup = sceneFlow("MakeupScene");
    ASSERT_EQ(makeup.startAds.size(), 2u);
    EXPECT_EQ(makeup.startAds[0], StartAd::Interstitial);
    EXPECT_EQ(makeup.startAds[1], StartAd::BannerTopLeft);
    EXPECT_EQ(sceneFlow("SpaScene").startAds.size(), 1u);
    EXPECT_TRUE(sceneFlow("HairStyleScene1").backInterstitial);
    EXPECT_FALSE(sceneFlow("HairStyleScene2").backInterstitial);
    EXPECT_EQ(sceneFlow("HairStyleScene3").loadTargets[0].scene, "SelectionScene");
    EXPECT_EQ(sceneFlow("HairStyleScene2").loadTargets[0].scene, "HairSelectionScene");

    const SceneFlowRow& selection = sceneFlow("SelectionScene");
    ASSERT_EQ(selection.loadTargets.size(), 4u);
    EXPECT_EQ(selection.loadTargets[0].flag, &GameManager::enterscen1);
    EXPECT_EQ(selection.loadTargets[3].scene, "HairSelectionScene");
    EXPECT_THROW(sceneFlow("NoScene"), std::out_of_range);
}

TEST(SceneFlowTable, SceneChangeSequencesByName) {
    auto names = [](std::string_view scene) {
        std::vector<std::string_view> out;
        for (const SceneChange& c : sceneFlow(scene).changes) out.push_back(c.name);
        return out;
    };
    EXPECT_EQ(names("MainScene"), std::vector<std::string_view>{"playwork"});
    EXPECT_EQ(names("SelectionScene"), (std::vector<std::string_view>{"btnwork1", "btnwork2", "btnwork3", "btnwork4"}));
    EXPECT_EQ(names("HairSelectionScene"), (std::vector<std::string_view>{"work1", "work2", "work3", "work4"}));
    EXPECT_EQ(names("DressupScene"), std::vector<std::string_view>{"homebtnwork"});
    EXPECT_EQ(names("MakeupScene"), (std::vector<std::string_view>{"levelchng1", "levelchng2"}));
    EXPECT_EQ(names("HairStyleScene4"), std::vector<std::string_view>{"levelchng"});
    const auto& homebtnwork = sceneFlow("DressupScene").changes[0].steps;
    ASSERT_EQ(homebtnwork.size(), 3u);
    EXPECT_EQ(homebtnwork[0].kind, ChangeStep::Kind::Wait);
    EXPECT_DOUBLE_EQ(homebtnwork[0].seconds, 1.2);
    EXPECT_EQ(homebtnwork[1].kind, ChangeStep::Kind::Interstitial);
    EXPECT_EQ(homebtnwork[2].kind, ChangeStep::Kind::ShowOverlay);
}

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
    game.get("mainscene").getBehaviour<MainScene>().playButton();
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
