#pragma once

// The menu scene scripts. What they share with
// every scene script (start-sequence opening, per-frame check, loading
// overlay, scene-change sequences) is in SceneScript and its table row.

#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game {

// The title.
class MainScene final : public SceneScriptOf<MainScene> {
public:
    static const engine::BehaviourClass& describe();
    MainScene() : SceneScriptOf("MainScene") {}

    // Fields, in declared order.
    engine::Ref<engine::GameObject> title;
    engine::Ref<engine::GameObject> play;
    engine::Ref<engine::GameObject> rate;
    engine::Ref<engine::GameObject> more;
    engine::Ref<engine::GameObject> eye;
    engine::Ref<engine::ParticleSystem> title_p;
    engine::Ref<engine::ParticleSystem> more_p;
    engine::Ref<engine::ParticleSystem> rate_p;
    engine::Ref<engine::ParticleSystem> play_p;
    engine::Ref<engine::ParticleSystem> bg_p;
    engine::Ref<engine::AudioSource> scmp;
    engine::Ref<engine::AudioSource> clicksnd;

    void playButton();
    void rateButton();
    void moreFunButton();
    engine::Sequence eyework();
    engine::Sequence playwork() { return sceneChange("playwork"); }

protected:
    void setUp() override;
    void playChime() override;
};

// The activity selection.
class SelectionScene final : public SceneScriptOf<SelectionScene> {
public:
    static const engine::BehaviourClass& describe();
    SelectionScene() : SceneScriptOf("SelectionScene") {}

    engine::Ref<engine::GameObject> title;
    engine::Ref<engine::GameObject> spa;
    engine::Ref<engine::GameObject> makeup;
    engine::Ref<engine::GameObject> dressup;
    engine::Ref<engine::GameObject> hairstyle;
    engine::Ref<engine::AudioSource> clicksnd;

    void spabtn() { choose("btnwork1"); }
    void makeupbtn() { choose("btnwork2"); }
    void dressupbtn() { choose("btnwork3"); }
    void hairstylebtn() { choose("btnwork4"); }
    engine::Sequence btnwork1() { return sceneChange("btnwork1"); }
    engine::Sequence btnwork2() { return sceneChange("btnwork2"); }
    engine::Sequence btnwork3() { return sceneChange("btnwork3"); }
    engine::Sequence btnwork4() { return sceneChange("btnwork4"); }

protected:
    void setUp() override;

private:
    void choose(std::string_view sequence);
};

// The hairstyle selection.
class HairSelectionScene final : public SceneScriptOf<HairSelectionScene> {
public:
    static const engine::BehaviourClass& describe();
    HairSelectionScene() : SceneScriptOf("HairSelectionScene") {}

    engine::Ref<engine::GameObject> hairbtn1;
    engine::Ref<engine::GameObject> hairbtn2;
    engine::Ref<engine::GameObject> hairbtn3;
    engine::Ref<engine::GameObject> hairbtn4;
    engine::Ref<engine::AudioSource> clicksnd;
    engine::Ref<engine::ParticleSystem> bg_p;

    void hair1() { choose("work1"); }
    void hair2() { choose("work2"); }
    void hair3() { choose("work3"); }
    void hair4() { choose("work4"); }
    engine::Sequence work1() { return sceneChange("work1"); }
    engine::Sequence work2() { return sceneChange("work2"); }
    engine::Sequence work3() { return sceneChange("work3"); }
    engine::Sequence work4() { return sceneChange("work4"); }

protected:
    void setUp() override;
    void captionOut() override;

private:
    void choose(std::string_view sequence);
};

}  // namespace game
