#pragma once

// The menu scene scripts. What they share with every scene script
// (start-sequence opening, per-frame check, loading overlay) is in
// SceneScript, driven by each class's kFlow.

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
    static const SceneFlow kFlow;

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
    // Wait 2 s; play `scmp`; show the loading overlay.
    engine::Sequence playwork();

protected:
    void setUp() override;
};

// The activity selection.
class SelectionScene final : public SceneScriptOf<SelectionScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;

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
    // btnwork1 to btnwork4: wait 2 s; show the loading overlay; set the
    // choice flag (enterscen1 to enterscen4).
    engine::Sequence btnwork(bool GameManager::*flag);

protected:
    void setUp() override;

private:
    void choose(std::string_view sequence);
};

// The hairstyle selection.
class HairSelectionScene final : public SceneScriptOf<HairSelectionScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;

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
    // work1 to work4: wait 1 s; show the loading overlay; set the choice flag
    // (hairenterscen1 to hairenterscen4); show an interstitial.
    engine::Sequence work(bool GameManager::*flag);

protected:
    void setUp() override;
    void captionOut() override;

private:
    void choose(std::string_view sequence);
};

}  // namespace game
