/*
 * Turns contacts of the spa's tools with tagged marks into station progress. A contact steps the
 * mark's opacity, and a mark that reaches its limit goes through countFinished, which adds it to a
 * GameManager counter and disables its collider. When the counter hits the station's number, the
 * sensor raises DoneEvent, which the scene answers by starting the next station. The counters live
 * in the shared GameManager, so start() has to clear them before the first contact.
 */
#include "spa/sensors.h"

#include "engine/world.h"
#include "game/effects.h"
#include "game/game_manager.h"
#include "spa/drag.h"
#include "spa/spa_scene.h"

namespace game::spa {

namespace {

constexpr std::string_view kPressSound = "Clik_snd";
constexpr std::string_view kShampoo[] = {"shampo1", "shampo2", "shampo3"};

// A finished mark: counted, its collider disabled (it counts once), the
// station's working sound played and the tool's press click stopped.
void countFinished(engine::World& world, int& counter, engine::BoxCollider& mark, std::string_view sound) {
    ++counter;
    mark.enabled = false;
    playSound(world, sound);
    stopSound(world, kPressSound);
}

}  // namespace

const engine::BehaviourClass& Bottlecollider::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<Bottlecollider>("Bottlecollider").build();
    return cls;
}

void Bottlecollider::start() {
    log().info("maskingggg");
    // A count left from an earlier visit would close the station early: with 5 left over, 13 new
    // marks would already make 18.
    GameManager::Instance().waterdrops = 0;
}

void Bottlecollider::onTriggerEnter(engine::BoxCollider& other) {
    if (!object().compareTag("bottle_tag") || !other.object().compareTag("water_mask")) return;
    engine::World& w = world();
    GameManager& gm = GameManager::Instance();
    log().info("working well");
    // A mark that starts at alpha 0 is at 0.5 after one contact and returns here; the second
    // brings it to 1 and it is counted.
    if (stepOpacity(other.object(), kStep) < 1.0f) return;
    log().info("maskingggg11111");
    countFinished(w, gm.waterdrops, other, "Spray_snd");
    if (gm.waterdrops != kMarks || gm.wateralpha) return;
    // The water station is done, while the bottle is still held: it
    // loses its drag, so it stays where it is until the scene moves it.
    log().info("done2222");
    gm.wateralpha = false;
    object().removeBehaviour<Drag>();
    object().get<engine::BoxCollider>().enabled = false;
    DoneEvent.raise();
    // countFinished has just started this sound for the last mark, so it is stopped again as the
    // station closes.
    stopSound(w, "Spray_snd");
}

const engine::BehaviourClass& shampocollider::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<shampocollider>("shampocollider").build();
    return cls;
}

void shampocollider::start() {
    log().info("shampoomaskkk");
    GameManager::Instance().buble = 0;
}

void shampocollider::onTriggerEnter(engine::BoxCollider& other) {
    if (!object().compareTag("hand_tag") || !other.object().compareTag("shampo_mask")) return;
    engine::World& w = world();
    GameManager& gm = GameManager::Instance();
    log().info("working well");
    const float bubble = stepOpacity(other.object(), kStep);
    // The dollops are stepped before the bubble is checked, so a contact that does not finish its
    // bubble uses them up too: from alpha 1 they are gone after two contacts.
    for (std::string_view dollop : kShampoo) stepOpacity(w.get(dollop), kShampooStep);
    if (bubble < 1.0f) return;
    countFinished(w, gm.buble, other, "shampoobubbles_snd");
    if (gm.buble != kBubbles || gm.shampoalpha) return;
    gm.shampoalpha = false;
    // Only with the poured shampoo used up does the lather station close.
    for (std::string_view dollop : kShampoo)
        if (spriteAlpha(w.get(dollop)) > 0.0f) return;
    object().removeBehaviour<Drag>();
    stopSound(w, "shampoobubbles_snd");
    DoneEvent.raise();
    object().get<engine::BoxCollider>().enabled = false;
}

const engine::BehaviourClass& showerparticlecollision::describe() {
    static const engine::BehaviourClass cls =
        engine::ClassBuilder<showerparticlecollision>("showerparticlecollision").build();
    return cls;
}

void showerparticlecollision::start() {
    log().info("showewrchk");
    GameManager::Instance().buble_remove = 0;
}

// The bubbles can be hit once the scene's showerwork has enabled their colliders and made them
// solid instead of triggers.
void showerparticlecollision::onParticleCollision(engine::GameObject& other) {
    log().info("showewrchk22");
    if (!other.compareTag("shampo_mask")) return;
    engine::World& w = world();
    GameManager& gm = GameManager::Instance();
    log().info("bubblllll");
    const float bubble = stepOpacity(other, kStep);
    // The wet drops share their names with the water marks and are found by name, so showerwork
    // must have deactivated the marks first; otherwise the marks would be stepped instead.
    for (std::string_view drop : kWetDrops) stepOpacity(w.get(drop), kWetStep);
    if (bubble > 0.0f) return;
    countFinished(w, gm.buble_remove, other.get<engine::BoxCollider>(), "shower_snd");
    object().removeBehaviour<Drag>();
    if (gm.buble_remove != kBubbles) return;
    DoneEvent.raise();
    stopSound(w, "shower_snd");
}

}  // namespace game::spa
