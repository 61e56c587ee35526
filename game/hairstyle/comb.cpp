/*
 * Counts the guide dots a comb touches and reports the end of a stroke at the third. Each sensor
 * takes its tags, counter and log lines from a table row chosen by scene number when it is
 * constructed. A matching contact switches its dot off and raises a counter kept in GameManager;
 * the third one clears that counter, disables the comb's collider and raises ThirdDotEvent. The
 * comb drags supply only a class description each.
 */
#include "hairstyle/comb.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "engine/world.h"

namespace game::hairstyle {

// --- the comb drags -------------------------------------------------------------

const engine::BehaviourClass& Draghairstyle1::describe() {
    static const engine::BehaviourClass cls = describeAs("Draghairstyle1");
    return cls;
}
const engine::BehaviourClass& Draghairstyle2::describe() {
    static const engine::BehaviourClass cls = describeAs("Draghairstyle2");
    return cls;
}
const engine::BehaviourClass& Draghairstyle3::describe() {
    static const engine::BehaviourClass cls = describeAs("Draghairstyle3");
    return cls;
}
const engine::BehaviourClass& Draghairstyle4::describe() {
    static const engine::BehaviourClass cls = describeAs("Draghairstyle4");
    return cls;
}

// --- the guide-dot sensors -------------------------------------------------------

namespace {

using GM = GameManager;

// Position is the key: dotSensorMember reads row scene - 1 and does not compare the scene field,
// so the rows must stay in scene order.
const std::array<DotSensorMember, 4> kSensors{{
    {1, "dot_tag1", "dotstag1", &GM::dotchk1, "chk1", "chk2", "chk3", "chk4"},
    {2, "dot_tag2", "dotstag2", &GM::dotchk2, "scene2chk1", "scene2chk2", "scene2chk3", "scene2chk4"},
    {3, "dot_tag3", "dotstag3", &GM::dotchk3, "scene3chk1", "scene3chk2", "scene3chk3", "scene3chk4"},
    {4, "dot_tag4", "dotstag4", &GM::dotchk4, "scenechk1", "scenechk2", "scenechk3", "scenechk4"},
}};

}  // namespace

const DotSensorMember& dotSensorMember(int scene) {
    // The range is tested while the number is still signed; scene 0 would otherwise turn into a
    // huge index in the cast below.
    if (scene < 1 || scene > static_cast<int>(kSensors.size()))
        throw std::out_of_range("no guide-dot sensor for scene " + std::to_string(scene));
    return kSensors[static_cast<size_t>(scene - 1)];
}

void DotSensor::start() { log().info(member_->logStart); }

void DotSensor::onTriggerEnter(engine::BoxCollider& other) {
    log().info(member_->logContact);
    engine::GameObject& dot = other.object();
    // Both sides must carry this scene's tags; any other contact is logged and changes nothing.
    if (!object().compareTag(member_->combTag) || !dot.compareTag(member_->dotTag)) return;
    log().info(member_->logMatch);

    // A dot without a picture still counts.
    if (engine::SpriteRenderer* picture = dot.find<engine::SpriteRenderer>()) picture->enabled = true;
    other.enabled = false;  // each dot counts once
    // A reference into GameManager, so the count is shared by all sensors of the scene and the
    // reset below reaches it too.
    int& touched = GameManager::Instance().*member_->counter;
    ++touched;
    if (touched != 3) return;

    log().info(member_->logThird);
    // A spa drag the comb carries goes with the stroke; the collider goes
    // off: no more contacts, no more presses.
    removeSpaDrag(object());
    object().get<engine::BoxCollider>().enabled = false;
    // Back to 0 before the step begins, so a scene that cannot begin it
    // (its script missing) does not leave the count stuck past 3.
    touched = 0;
    // Raised last, so subscribers find the count at 0 and this comb's collider already off.
    ThirdDotEvent.raise();
}

const engine::BehaviourClass& dot1collider::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<dot1collider>("dot1collider").build();
    return cls;
}
const engine::BehaviourClass& dot2collider::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<dot2collider>("dot2collider").build();
    return cls;
}
const engine::BehaviourClass& dot3collider::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<dot3collider>("dot3collider").build();
    return cls;
}
const engine::BehaviourClass& dot4collider::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<dot4collider>("dot4collider").build();
    return cls;
}

}  // namespace game::hairstyle
