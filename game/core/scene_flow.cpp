#include "game/scene_flow.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/components.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/ads.h"

namespace game {

// --- the scene tables -------------------------------------------------------

namespace {

using K = ChangeStep::Kind;
using GM = GameManager;

constexpr ChangeStep wait(double s) { return {K::Wait, s, nullptr, {}}; }
constexpr ChangeStep interstitial() { return {K::Interstitial, 0.0, nullptr, {}}; }
constexpr ChangeStep overlay() { return {K::ShowOverlay, 0.0, nullptr, {}}; }
constexpr ChangeStep setFlag(bool GM::*flag) { return {K::SetFlag, 0.0, flag, {}}; }
constexpr ChangeStep load(std::string_view scene) { return {K::Load, 0.0, nullptr, scene}; }
constexpr ChangeStep chime() { return {K::Chime, 0.0, nullptr, {}}; }

// Step 1 ad calls.
constexpr std::array kBanner{StartAd::BannerTopLeft};
constexpr std::array kInterstitialOnly{StartAd::Interstitial};
constexpr std::array kInterstitialThenBanner{StartAd::Interstitial, StartAd::BannerTopLeft};

// "load" = 1 targets.
constexpr std::array kToSelection{LoadTarget{nullptr, "SelectionScene"}};
constexpr std::array kToHairSelection{LoadTarget{nullptr, "HairSelectionScene"}};
constexpr std::array kSelectionChoices{
    LoadTarget{&GM::enterscen1, "SpaScene"},
    LoadTarget{&GM::enterscen2, "MakeupScene"},
    LoadTarget{&GM::enterscen3, "DressupScene"},
    LoadTarget{&GM::enterscen4, "HairSelectionScene"},
};
constexpr std::array kHairChoices{
    LoadTarget{&GM::hairenterscen1, "HairStyleScene1"},
    LoadTarget{&GM::hairenterscen2, "HairStyleScene2"},
    LoadTarget{&GM::hairenterscen3, "HairStyleScene3"},
    LoadTarget{&GM::hairenterscen4, "HairStyleScene4"},
};

// Scene-change sequences.
constexpr std::array kPlaywork{wait(2), chime(), overlay()};
constexpr std::array kBtnwork1{wait(2), overlay(), setFlag(&GM::enterscen1)};
constexpr std::array kBtnwork2{wait(2), overlay(), setFlag(&GM::enterscen2)};
constexpr std::array kBtnwork3{wait(2), overlay(), setFlag(&GM::enterscen3)};
constexpr std::array kBtnwork4{wait(2), overlay(), setFlag(&GM::enterscen4)};
constexpr std::array kWork1{wait(1), overlay(), setFlag(&GM::hairenterscen1), interstitial()};
constexpr std::array kWork2{wait(1), overlay(), setFlag(&GM::hairenterscen2), interstitial()};
constexpr std::array kWork3{wait(1), overlay(), setFlag(&GM::hairenterscen3), interstitial()};
constexpr std::array kWork4{wait(1), overlay(), setFlag(&GM::hairenterscen4), interstitial()};
constexpr std::array kHomebtnwork{wait(1.2), interstitial(), overlay()};
constexpr std::array kLevelchng1{wait(2), load("SelectionScene")};
constexpr std::array kLevelchng2{interstitial(), wait(2), load("HairSelectionScene")};
constexpr std::array kLevelchng{interstitial(), wait(2), load("SelectionScene")};

constexpr std::array kMainChanges{SceneChange{"playwork", kPlaywork}};
constexpr std::array kSelectionChanges{
    SceneChange{"btnwork1", kBtnwork1},
    SceneChange{"btnwork2", kBtnwork2},
    SceneChange{"btnwork3", kBtnwork3},
    SceneChange{"btnwork4", kBtnwork4},
};
constexpr std::array kHairSelectionChanges{
    SceneChange{"work1", kWork1},
    SceneChange{"work2", kWork2},
    SceneChange{"work3", kWork3},
    SceneChange{"work4", kWork4},
};
constexpr std::array kDressupChanges{SceneChange{"homebtnwork", kHomebtnwork}};
constexpr std::array kSpaChanges{SceneChange{"levelchng1", kLevelchng1}};
constexpr std::array kMakeupChanges{SceneChange{"levelchng1", kLevelchng1}, SceneChange{"levelchng2", kLevelchng2}};
constexpr std::array kHairStyleChanges{SceneChange{"levelchng", kLevelchng}};

// scene, start ads, voice line, "load": interstitial, targets; back key: tested, interstitial, target; sequences.
const std::array<SceneFlowRow, 10> kRows{{
    {"MainScene", kBanner, "wlcm_snd", false, kToSelection, false, false, {}, kMainChanges},
    {"SelectionScene", kBanner, "select_snd", true, kSelectionChoices, true, true, "MainScene", kSelectionChanges},
    {"SpaScene", kInterstitialOnly, "its spa time_snd", true, kToSelection, true, false, "SelectionScene", kSpaChanges},
    {"MakeupScene", kInterstitialThenBanner, "experience_snd", false, kToSelection, true, false, "SelectionScene",
     kMakeupChanges},
    {"DressupScene", kBanner, "its dressup_snd", true, kToSelection, true, true, "SelectionScene", kDressupChanges},
    {"HairSelectionScene", kBanner, "select_snd", false, kHairChoices, true, false, "SelectionScene",
     kHairSelectionChanges},
    {"HairStyleScene1", kBanner, "lets_snd", false, kToHairSelection, true, true, "HairSelectionScene",
     kHairStyleChanges},
    {"HairStyleScene2", kBanner, "lets_snd", false, kToHairSelection, true, false, "HairSelectionScene",
     kHairStyleChanges},
    {"HairStyleScene3", kBanner, "lets_snd", false, kToSelection, true, false, "HairSelectionScene", kHairStyleChanges},
    {"HairStyleScene4", kBanner, "lets_snd", false, kToSelection, true, false, "HairSelectionScene", kHairStyleChanges},
}};

// The caption's two places (local coordinates).
constexpr engine::Vec3 kCaptionIn{0.0f, 0.0f, 0.0f};
constexpr engine::Vec3 kCaptionOut{9.37f, 0.63f, 0.0f};

void moveCaption(engine::World& world, engine::Vec3 to) {
    engine::TweenOptions options;
    options.time = 1.0f;  // over 1 s, with the service's default easing
    options.local = true;
    world.tweens().moveTo(world.get("text"), engine::TweenTarget::xyz(to), options);
}

}  // namespace

std::span<const SceneFlowRow> sceneFlowTable() { return kRows; }

const SceneFlowRow& sceneFlow(std::string_view scene) {
    for (const SceneFlowRow& row : kRows)
        if (row.scene == scene) return row;
    throw std::out_of_range("no scene flow row for scene \"" + std::string(scene) + "\"");
}

// --- SceneScript --------------------------------------------------------------------

SceneScript::SceneScript(std::string_view scene) : row_(&sceneFlow(scene)) {}

engine::GameObject& SceneScript::loadingOverlay() const { return object().child(1); }

void SceneScript::showLoadingOverlay() const { loadingOverlay().setActive(true); }

void SceneScript::start() { run(opening(), "Start"); }

engine::Sequence SceneScript::opening() {
    engine::World& w = world();
    // Step 1.
    for (StartAd ad : row_->startAds) {
        if (ad == StartAd::BannerTopLeft)
            QuillonAds::ShowBanner(w, BannerPosition::TopLeft);
        else
            QuillonAds::Show_Interstatial(w);
    }
    w.camera().aspect = kPortraitAspect;
    w.store().set(kLoadKey, 0);
    loadingOverlay().setActive(false);
    setUp();
    co_await engine::seconds(1);
    // Step 2.
    moveCaption(w, kCaptionIn);
    w.get(row_->voiceLine).get<engine::AudioSource>().play();
    co_await engine::seconds(3);
    // Step 3.
    moveCaption(w, kCaptionOut);
    captionOut();
}

void SceneScript::update() {
    perFrameCheck();
    perFrame();
}

void SceneScript::perFrameCheck() {
    engine::World& w = world();
    if (w.store().get(kLoadKey) == 1) {
        if (row_->loadInterstitial) QuillonAds::Show_Interstatial(w);
        w.store().set(kLoadKey, 0);
        const GameManager& gm = GameManager::Instance();
        for (const LoadTarget& target : row_->loadTargets)
            if (target.flag == nullptr || gm.*target.flag) w.loadScene(target.scene);
    }
    if (row_->backKey && w.input().backKeyHeld()) {
        if (row_->backInterstitial) QuillonAds::Show_Interstatial(w);
        w.loadScene(row_->backTarget);
    }
}

void SceneScript::playChime() { log().error(std::string(typeName()) + " has no chime for its scene-change sequence"); }

engine::Sequence SceneScript::sceneChange(std::string_view name) {
    for (const SceneChange& change : row_->changes)
        if (change.name == name) return runSteps(change.steps);
    throw std::logic_error("no scene-change sequence \"" + std::string(name) + "\" for scene \"" +
                           std::string(row_->scene) + "\"");
}

engine::Sequence SceneScript::runSteps(std::span<const ChangeStep> steps) {
    for (const ChangeStep& step : steps) {
        switch (step.kind) {
            case K::Wait:
                co_await engine::seconds(step.seconds);
                break;
            case K::Interstitial:
                QuillonAds::Show_Interstatial(world());
                break;
            case K::ShowOverlay:
                showLoadingOverlay();
                break;
            case K::SetFlag:
                GameManager::Instance().*step.flag = true;
                break;
            case K::Load:
                world().loadScene(step.scene);
                break;
            case K::Chime:
                playChime();
                break;
        }
    }
}

// --- loading ----------------------------------------------------------------------------

const engine::BehaviourClass& loading::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<loading>("loading").build();
    return cls;
}

void loading::start() {
    world().get("bar").get<engine::Image>().setFillAmount(0.0f);
    world().store().set(kLoadKey, 0);
}

void loading::update() {
    engine::Image& bar = world().get("bar").get<engine::Image>();
    if (bar.fillAmount() < 1.0f) bar.setFillAmount(bar.fillAmount() + kStep);
    if (bar.fillAmount() >= 1.0f) world().store().set(kLoadKey, 1);
}

}  // namespace game
