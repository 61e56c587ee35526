/*
 * Answers a press on a tool that cannot be used yet with a sound and a wiggle. The behaviour sits
 * either on a button itself or on a child of the tool, and live() and answersFor() tell the two
 * cases apart by looking for a Button. update() notes in wasLive_ the first time the tool is live,
 * and presses get no answer from then on.
 */
#include "game/not_yet.h"

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/tweens.h"

namespace game {

const engine::BehaviourClass& NotYetLive::describe() {
    static const engine::BehaviourClass cls =
        engine::ClassBuilder<NotYetLive>("NotYetLive").field("sound", &NotYetLive::sound).build();
    return cls;
}

engine::GameObject* NotYetLive::answersFor() {
    return object().find<engine::Button>() != nullptr ? &object() : object().parent();
}

bool NotYetLive::live() {
    if (const auto* button = object().find<engine::Button>()) return button->enabled && button->interactable;
    const engine::GameObject* tool = object().parent();
    const engine::BoxCollider* collider = tool != nullptr ? tool->find<engine::BoxCollider>() : nullptr;
    // A tool without a collider, or no parent at all, counts as live, so no "not yet" is given for
    // it.
    return collider == nullptr || collider->enabled;
}

void NotYetLive::update() {
    wasLive_ = wasLive_ || live();
    if (object().find<engine::Button>() != nullptr) return;
    // The child's own collider catches presses only until the tool has been live once; after that
    // it must not take presses meant for the tool.
    if (engine::BoxCollider* own = object().find<engine::BoxCollider>()) own->enabled = !wasLive_;
}

void NotYetLive::onPointerDown() {
    if (wasLive_ || live()) return;
    if (sound) sound->play();
    // The sound repeats on each press, but a second wiggle must not run over the first.
    if (!wiggling_) run(wiggle(), "wiggle");
}

// A quick turn either way and back, about a third of a second.
engine::Sequence NotYetLive::wiggle() {
    wiggling_ = true;
    engine::Ref<engine::GameObject> tool = answersFor()->ref();
    engine::TweenService& tweens = world().tweens();
    constexpr float kTurns[] = {9.0f, -9.0f, 6.0f, 0.0f};
    for (const float z : kTurns) {
        tweens.rotateTo(*tool, engine::TweenTarget{std::nullopt, std::nullopt, z}, linearOver(0.08f, true));
        // Waits as long as one turn takes, so each starts from the end of the last: four turns of
        // 0.08 s make 0.32 s.
        co_await engine::seconds(0.08);
    }
    wiggling_ = false;
}

}  // namespace game
