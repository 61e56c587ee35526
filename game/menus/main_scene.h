#pragma once

// The title scene script: the play, rate and more-games buttons, the eye
// and the sparkles. What it shares with every scene script (start-sequence
// opening, per-frame check, loading overlay) is in SceneScript, driven by
// its kFlow.

#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game::menus {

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

}  // namespace game::menus
