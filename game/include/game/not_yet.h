#pragma once

// "Not yet": a tool that is not live yet (its collider is off until its
// station opens) still answers a press, with a small wiggle and a soft sound,
// and stays where it is. The behaviour sits on a child of the tool with a
// collider of the tool's size, a little behind it (local z 1), so a live tool
// is always the one the pointer finds. The child's collider is on while the
// tool's is off; once the tool has been live it never answers again (a tool
// that is done is not "not yet").
//
// On a button (a canvas element with a button of its own, such as the spa's
// colour button, which does not react until its station opens) it sits on
// the button itself: the press reaches it while the button is disabled or
// not interactable, and the button wiggles. Once the button has reacted it
// never answers again.

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/registry.h"
#include "engine/sequence.h"

namespace game {

class NotYetLive final : public engine::ScriptBehaviour<NotYetLive> {
public:
    static const engine::BehaviourClass& describe();

    engine::Ref<engine::AudioSource> sound;  // the soft sound of a press too early

    void update() override;
    bool wantsPointer() const override { return true; }
    void onPointerDown() override;

private:
    engine::Sequence wiggle();
    engine::GameObject* answersFor();  // the button it sits on, or else the tool it is a child of
    bool live();
    bool wasLive_ = false;
    bool wiggling_ = false;
};

}  // namespace game
