#pragma once

// The spa's three contact sensors: each turns contacts with marks on the
// girl into progress of one station. A contact changes the mark's opacity by
// a step (tint reset to white, alpha not clamped); a finished mark is counted
// in a counter of the GameManager (reset when the sensor starts) and its
// collider disabled, so it counts once; the contact that makes the counter
// exactly equal to the threshold closes the station: the sensor raises its
// DoneEvent, which the spa scene subscribes to.
//
//   sensor                   on (own tag)             partner's tag  step   finished at  counter       threshold  calls
//   Bottlecollider           water bottle (bottle_tag)  water_mask   +0.5   alpha >= 1   waterdrops    18 bottlemove
//   shampocollider           hand (hand_tag)           shampo_mask   +0.5   alpha >= 1   buble         35         move2
//   showerparticlecollision  the shower's particles    shampo_mask   -0.05  alpha <= 0   buble_remove  35 shower_move
//
// The hand also makes the three poured dollops "shampo1" to "shampo3" 0.5
// more transparent at every contact, and its station closes only if they are
// gone at the 35th bubble; every particle hit makes the five wet drops "drp1"
// to "drp5" 0.05 more opaque.

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/registry.h"
#include "game/drag_pattern.h"

namespace game::spa {

class Bottlecollider final : public engine::ScriptBehaviour<Bottlecollider> {
public:
    static const engine::BehaviourClass& describe();
    static constexpr int kMarks = 18;
    static constexpr float kStep = 0.5f;

    // The station is done (the spa scene: bottlemove, move2, shower_move).
    NotificationList DoneEvent;

    void start() override;
    void onTriggerEnter(engine::BoxCollider& other) override;
};

class shampocollider final : public engine::ScriptBehaviour<shampocollider> {
public:
    static const engine::BehaviourClass& describe();
    static constexpr int kBubbles = 35;
    static constexpr float kStep = 0.5f;
    static constexpr float kShampooStep = -0.5f;

    // The station is done (the spa scene: bottlemove, move2, shower_move).
    NotificationList DoneEvent;

    void start() override;
    void onTriggerEnter(engine::BoxCollider& other) override;
};

class showerparticlecollision final : public engine::ScriptBehaviour<showerparticlecollision> {
public:
    static const engine::BehaviourClass& describe();
    static constexpr int kBubbles = 35;
    static constexpr float kStep = -0.05f;
    static constexpr float kWetStep = 0.05f;

    // The station is done (the spa scene: bottlemove, move2, shower_move).
    NotificationList DoneEvent;

    void start() override;
    void onParticleCollision(engine::GameObject& other) override;
};

}  // namespace game::spa
