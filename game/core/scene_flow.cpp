/*
 * Runs a scene from its flow table: the opening ads, caption and voice line, the ways out, and
 * where the load flag and the back key lead. start() launches opening() as a sequence, while
 * update() does the common checks and then the scene's own perFrame(). The loading bar and the
 * scene script meet in one store entry, kLoadKey: loading writes 1 when the bar is full, and
 * perFrameCheck() answers by resetting it and loading the targets.
 */
#include "game/scene_flow.h"

#include "engine/components.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/ads.h"
#include "game/list_index.h"

namespace game {

namespace {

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

// --- SceneScript --------------------------------------------------------------------

engine::GameObject& SceneScript::loadingOverlay() const { return object().child(1); }

// The overlay is found by position, as child(1) of the script's object, so the order of the
// children in the scene matters.
void SceneScript::showLoadingOverlay() const { loadingOverlay().setActive(true); }

void SceneScript::start() { run(opening(), "Start"); }

void SceneScript::leave(std::size_t index) {
    const Leave& way = entryOf(flow_->leaves, static_cast<int>(index), "the scene's ways out");
    run(leaving(way), way.sequence);
}

// `way` refers into flow_->leaves and is read again after the wait, so that table must outlive the
// sequence.
engine::Sequence SceneScript::leaving(const Leave& way) {
    if (way.interstitial) QuillonAds::Show_Interstatial(world());
    co_await engine::seconds(way.wait);
    world().loadScene(way.scene);
}

engine::Sequence SceneScript::opening() {
    engine::World& w = world();
    // Step 1.
    for (StartAd ad : flow_->startAds) {
        if (ad == StartAd::BannerTopLeft)
            QuillonAds::ShowBanner(w, BannerPosition::TopLeft);
        else
            QuillonAds::Show_Interstatial(w);
    }
    w.camera().aspect = kPortraitAspect;
    // Cleared before the first wait, so that a 1 left by an earlier loading bar does not trigger a
    // scene change here.
    w.store().set(kLoadKey, 0);
    loadingOverlay().setActive(false);
    setUp();
    co_await engine::seconds(1);
    // Step 2.
    moveCaption(w, kCaptionIn);
    w.get(flow_->voiceLine).get<engine::AudioSource>().play();
    // The caption moves in from second 1 to 2, rests until second 4 and then moves out.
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
        if (flow_->onLoad.interstitial) QuillonAds::Show_Interstatial(w);
        // Reset before the loading, or the next update would find the 1 and load again.
        w.store().set(kLoadKey, 0);
        const GameManager& gm = GameManager::Instance();
        // A target without a flag is loaded unconditionally, one with a flag only if that
        // GameManager member is true. The loop does not stop at the first match.
        for (const LoadTarget& target : flow_->onLoad.targets)
            if (target.flag == nullptr || gm.*target.flag) w.loadScene(target.scene);
    }
    if (w.input().backKeyHeld()) goBack();
}

void SceneScript::goBack() {
    // An empty target marks a scene with no way back; neither the ad nor a scene change follows.
    if (flow_->onBack.target.empty()) return;
    engine::World& w = world();
    if (flow_->onBack.interstitial) QuillonAds::Show_Interstatial(w);
    w.loadScene(flow_->onBack.target);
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
    // Read again after the step, so the flag is raised in the same update that fills the bar. The
    // bar counts updates, not the progress of any loading.
    if (bar.fillAmount() >= 1.0f) world().store().set(kLoadKey, 1);
}

}  // namespace game
