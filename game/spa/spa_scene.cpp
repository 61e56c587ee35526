#include "spa/spa_scene.h"

#include <string>

#include "engine/error.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/effects.h"
#include "game/game_manager.h"
#include "game/glow.h"
#include "game/grid_deck.h"
#include "game/list_index.h"
#include "game/tweens.h"
#include "spa/drag.h"
#include "spa/sensors.h"

namespace game::spa {

namespace {

// Rotations of the shampoo bottle: 200 degrees a second, linear.
engine::TweenOptions tipping() { return linearAt(200.0f); }

engine::TweenTarget rotationZ(float z) { return {std::nullopt, std::nullopt, z}; }

// The colour grid and its colours.
constexpr GridSlide kColourGrid{"hair_grid", {0.0f, -414.0f}, "contanier", {2860.0f, -10.0f}};

}  // namespace

const SceneFlow SpaScene::kFlow{
    .startAds = {StartAd::Interstitial},
    .voiceLine = "its spa time_snd",
    .onLoad = {.interstitial = true, .targets = {{.scene = "SelectionScene"}}},
    .onBack = {.target = "SelectionScene"},
    .leaves = {{.sequence = "levelchng1", .scene = "SelectionScene"}},
};

const engine::BehaviourClass& SpaScene::describe() {
    static const engine::BehaviourClass cls = describeLeaves(engine::ClassBuilder<SpaScene>("SpaScene")
                                                                 .field("bottle", &SpaScene::bottle)
                                                                 .field("cond_prt", &SpaScene::cond_prt)
                                                                 .field("clicksnd", &SpaScene::clicksnd)
                                                                 .field("brushUse", &SpaScene::brushUse)
                                                                 .field("hairuse", &SpaScene::hairuse)
                                                                 .field("brushCh1", &SpaScene::brushCh1)
                                                                 .field("hairs", &SpaScene::hairs)
                                                                 .handler("colr_btn", &SpaScene::colr_btn)
                                                                 .handler("colr_btn1", &SpaScene::colr_btn1)
                                                                 .handler("next_btn", &SpaScene::next_btn)
                                                                 .sequence("bottelwork", &SpaScene::bottelwork)
                                                                 .sequence("workshampo", &SpaScene::workshampo)
                                                                 .sequence("showerwork", &SpaScene::showerwork)
                                                                 .sequence("condinrwork", &SpaScene::condinrwork)
                                                                 .sequence("partiwork", &SpaScene::partiwork)
                                                                 .sequence("drywork", &SpaScene::drywork)
                                                                 .sequence("movefunc", &SpaScene::movefunc),
                                                             kFlow)
                                                  .build();
    return cls;
}

namespace {

// The behaviour B on the object, or nullptr with one error line: a station
// whose tool or sensor is missing cannot close.
template <class B>
B* partOf(engine::Behaviour& scene, engine::GameObject* o, std::string_view name) {
    B* b = o != nullptr ? o->findBehaviour<B>() : nullptr;
    if (b == nullptr)
        scene.log().error("SpaScene: no " + std::string(B::describe().typeName) + " on " + std::string(name) +
                          "; its station cannot close");
    return b;
}
template <class B>
B* partOfScene(engine::Behaviour& scene, std::string_view name) {
    return partOf<B>(scene, scene.find(name), "an active object named \"" + std::string(name) + "\"");
}

}  // namespace

void SpaScene::awake() {
    if (auto* s = partOf<Bottlecollider>(*this, bottle.get(), "the bottle"))
        connect(s->DoneEvent, *this, &SpaScene::bottlemove);
    if (auto* d = partOfScene<Drag>(*this, "Shampoo")) connect(d->InZoneEvent, *this, &SpaScene::move1);
    if (auto* s = partOfScene<shampocollider>(*this, "hand")) connect(s->DoneEvent, *this, &SpaScene::move2);
    if (auto* s = partOfScene<showerparticlecollision>(*this, "shower_particl"))
        connect(s->DoneEvent, *this, &SpaScene::shower_move);
    if (auto* d = partOfScene<Drag>(*this, "Conditioner")) connect(d->InZoneEvent, *this, &SpaScene::condi_move);
}

// Step 1 of the start, after the common part: the water station is open,
// the shampoo, the conditioner and the colour button are not; the spa's
// flags are cleared. The drying flag is cleared here too (it is cleared
// again when the caption leaves): left set by a visit that ended while the
// drops were fading, it would otherwise run the fade over the water marks
// and open the colour station 5 s into the new visit.
void SpaScene::setUp() {
    engine::World& w = world();
    bottle->get<engine::BoxCollider>().enabled = true;
    setColliderEnabled(w, "Shampoo", false);
    setColliderEnabled(w, "Conditioner", false);
    setButtonEnabled(w, "colorbtn", false);
    GameManager& gm = GameManager::Instance();
    gm.wateralpha = false;
    gm.colralpha1 = gm.colralpha2 = gm.colralpha3 = gm.colralpha4 = false;
    gm.colralpha5 = gm.colralpha6 = gm.colralpha7 = false;
    gm.waterdropalpha = false;
}

void SpaScene::captionOut() { GameManager::Instance().waterdropalpha = false; }

void SpaScene::perFrame() { dryingFade(); }

// While waterdropalpha is set, every frame: each wet drop 0.1 more
// transparent (unclamped); when all five are at 0 or below, the drying is
// done: "alpha_chkkk", the flag cleared, dry_move, and every tween of the
// dryer (its release pulse) paused.
void SpaScene::dryingFade() {
    GameManager& gm = GameManager::Instance();
    if (!gm.waterdropalpha) return;
    engine::World& w = world();
    bool faded = true;
    for (std::string_view drop : kWetDrops) faded = stepOpacity(w.get(drop), -kFadeStep) <= 0.0f && faded;
    if (!faded) return;
    log().info("alpha_chkkk");
    gm.waterdropalpha = false;
    dry_move();
    w.tweens().pause(w.get("dryer"));
}

void SpaScene::move2() {
    run(showerwork(), "showerwork");
    log().info("funchck");
}

// The water station is done: the bottle goes aside, the shampoo opens.
engine::Sequence SpaScene::bottelwork() {
    co_await engine::seconds(2);
    engine::World& w = world();
    w.tweens().moveTo(*bottle, engine::TweenTarget::xy(-2.83f, 0.04f), linearOver(1.0f));
    setShown(w, "spary", false);
    playSuccessSparkle(w);
    co_await engine::seconds(1);
    setGlowShown(w.get("ShampooGlow"), true);
    setColliderEnabled(w, "Shampoo", true);
    setShown(w, "indication", true);
}

// The shampoo is on the head: the bottle tips over, pours three dollops,
// rights itself and goes aside; the hand comes in.
engine::Sequence SpaScene::workshampo() {
    co_await engine::seconds(2);
    world().tweens().rotateTo(world().get("Shampoo"), rotationZ(-90.0f), tipping());
    playSound(world(), "Water Drop_snd");
    co_await engine::seconds(1);
    setShown(world(), "shampo1", true);
    co_await engine::seconds(1);
    setShown(world(), "shampo2", true);
    co_await engine::seconds(1);
    setShown(world(), "shampo3", true);
    world().tweens().rotateTo(world().get("Shampoo"), rotationZ(0.0f), tipping());
    co_await engine::seconds(2);
    stopSound(world(), "Water Drop_snd");
    world().tweens().moveTo(world().get("Shampoo"), engine::TweenTarget::xy(-2.81f, -1.38f), linearOver(1.0f));
    playSuccessSparkle(world());
    co_await engine::seconds(1);
    world().tweens().moveTo(world().get("hand"), engine::TweenTarget::xy(-1.6f, 2.7f), linearOver(1.0f));
}

// The lather is done: the hand leaves, the water marks go, the bubbles
// become solid for the shower's particles and the shower opens.
engine::Sequence SpaScene::showerwork() {
    log().info("funchk2");
    co_await engine::seconds(2);
    engine::World& w = world();
    w.tweens().moveTo(w.get("hand"), engine::TweenTarget::xy(-4.35f, 2.7f), linearOver(1.0f));
    playSuccessSparkle(w);
    co_await engine::seconds(1);
    setGlowShown(w.get("showerGlow"), true);
    setColliderEnabled(w, "shower", true);
    // The first active "drp1" ... "drp18" are the water marks, authored
    // before the wet drops of the same names; from now on "drp1" to "drp5"
    // find the drops.
    for (int i = 1; i <= 18; ++i) {
        log().info("funchk3");
        w.get("drp" + std::to_string(i)).setActive(false);
    }
    for (int i = 1; i <= 35; ++i) {
        log().info("coliderchck");
        engine::BoxCollider& collider = w.get("buble" + std::to_string(i)).get<engine::BoxCollider>();
        collider.enabled = true;
        collider.isTrigger = false;
    }
}

// The shower is done: the conditioner opens.
engine::Sequence SpaScene::condinrwork() {
    co_await engine::seconds(2);
    engine::World& w = world();
    setColliderEnabled(w, "shower", false);
    playSuccessSparkle(w);
    setGlowShown(w.get("showerGlow"), false);
    setGlowShown(w.get("ConditionerGlow"), true);
    setColliderEnabled(w, "Conditioner", true);
}

// The conditioner is on: 5 s later it is locked and stops, 2 s after that
// the drying opens and the drops start to fade.
engine::Sequence SpaScene::partiwork() {
    co_await engine::seconds(5);
    engine::World& w = world();
    object().removeBehaviour<Drag>();
    setColliderEnabled(w, "Conditioner", false);
    scaleBack(w.get("Conditioner"));
    cond_prt->stop();
    playSuccessSparkle(w);
    co_await engine::seconds(2);
    setGlowShown(w.get("dryerGlow"), true);
    setColliderEnabled(w, "dryer", true);
    GameManager::Instance().waterdropalpha = true;
}

// The second scale request replaces the first, which differs from it: the
// button squashes between 1 and 0.8.
void pulseColourButton(engine::GameObject& button) {
    engine::TweenService& tweens = button.world().tweens();
    tweens.scaleTo(button, engine::TweenTarget{1.2f, 1.2f, 1.0f}, linearPingPong(0.5f));
    tweens.scaleTo(button, engine::TweenTarget{1.0f, 0.8f, 1.0f}, linearPingPong(0.5f));
}

// The drops have faded: 5 s later the dryer is locked and the colour button
// starts to pulse and becomes live.
engine::Sequence SpaScene::drywork() {
    co_await engine::seconds(5);
    engine::World& w = world();
    object().removeBehaviour<Drag>();
    setColliderEnabled(w, "dryer", false);
    playSuccessSparkle(w);
    engine::GameObject& button = w.get("colorbtn");
    pulseColourButton(button);
    button.get<engine::Button>().enabled = true;
}

// The colour button: the grid slides in, its colours follow a second later.
void SpaScene::colr_btn() {
    engine::World& w = world();
    log().info("btnchk");
    clicksnd->play();
    scaleBack(w.get("colorbtn"));
    slideGridIn(w, kColourGrid);
    run(movefunc(), "movefunc");
}

engine::Sequence SpaScene::movefunc() { return slideContent(world(), kColourGrid); }

// A colour: the brush and the hair take its sprites, the next button
// shows, the brush comes in armed. A colour index outside the sprite lists
// is a fault of the scene (one error line; nothing changes but the click).
void SpaScene::colr_btn1(int colr_butn) {
    clicksnd->play();
    if (!choiceInList(*this, "colr_btn1", colr_butn, "brushUse", brushUse) ||
        !choiceInList(*this, "colr_btn1", colr_butn, "hairuse", hairuse))
        return;
    const size_t i = static_cast<size_t>(colr_butn);
    brushCh1->get<engine::SpriteRenderer>().sprite = brushUse[i];
    hairs->get<engine::SpriteRenderer>().sprite = hairuse[i];
    engine::World& w = world();
    w.get("nextbtn").get<engine::Image>().enabled = true;
    w.tweens().moveTo(w.get("bushes"), engine::TweenTarget::xy(1.29f, -1.7f), linearOver(1.0f, true));
    GameManager::Instance().colralpha1 = true;
}

void SpaScene::next_btn() {
    leave();
    clicksnd->play();
}

}  // namespace game::spa
