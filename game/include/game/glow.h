#pragma once

// Glow pulses: one implementation, parameterised by the
// component whose sprite is swapped, and two named classes.
//
// When the behaviour starts it captures the sprite its object shows in
// `_CurrentSprite` and starts StartGlow directly: wait 0.3 s; show
// `_GlowSecondEffect`; wait 0.3 s; show `_CurrentSprite`; start a new
// StartGlow; end. Disabling the behaviour or the picture's component does not
// stop it; deactivating the object ends it for good (the engine ends the
// object's sequences).

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/registry.h"
#include "engine/sequence.h"

namespace game {

template <class Picture>
class GlowPulse : public engine::Behaviour {
public:
    // The names the scene files use.
    engine::Sprite _GlowSecondEffect = nullptr;  // NOLINT(bugprone-reserved-identifier): set in the scene
    engine::Sprite _CurrentSprite = nullptr;     // NOLINT(bugprone-reserved-identifier): captured at start

    void start() override {
        _CurrentSprite = object().template get<Picture>().sprite;
        startGlow();
    }

    engine::Sequence StartGlow() {
        co_await engine::seconds(kHalfPeriod);
        object().template get<Picture>().sprite = _GlowSecondEffect;
        co_await engine::seconds(kHalfPeriod);
        object().template get<Picture>().sprite = _CurrentSprite;
        startGlow();
    }

    static constexpr double kHalfPeriod = 0.3;

protected:
    // The class description both members share, under their own names.
    template <class Member>
    static engine::BehaviourClass describeAs(const char* typeName) {
        return engine::ClassBuilder<Member>(typeName)
            .field("_GlowSecondEffect", &Member::_GlowSecondEffect)
            .field("_CurrentSprite", &Member::_CurrentSprite)
            .build();
    }

private:
    // Starts a new run of StartGlow directly (not by name).
    void startGlow() { run(StartGlow(), "StartGlow"); }
};

// Swaps the sprite of its object's UI image.
class Orvel_GlowEffect final : public GlowPulse<engine::Image> {
public:
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }
};

// Swaps the sprite of its object's sprite renderer.
class Orvel_Glow_ForSprite final : public GlowPulse<engine::SpriteRenderer> {
public:
    static const engine::BehaviourClass& describe();
    const engine::BehaviourClass* behaviourClass() const override { return &describe(); }
};

// A glow object: its sprite and its glow pulse (Orvel_Glow_ForSprite), both
// enabled or both disabled.
void setGlowShown(engine::GameObject& glow, bool shown);

}  // namespace game
