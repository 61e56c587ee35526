/*
 * Plays the steps of four hairstyle scenes with one base class, a member row per scene holding
 * what differs. awake fetches the step tables and connects the comb sensors under the step guides
 * to dot1fun. Each finished stroke then advances the counters and starts two sequences side by
 * side: the motion followed by work1, and the step's sound. work1 changes the hair and swaps the
 * guides until the last step, when it shows the clip button. From there the clip grid, a clip
 * choice and the next button lead out of the scene.
 */
#include "hairstyle/hair_style_scene.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/tween.h"
#include "engine/world.h"
#include "game/ads.h"
#include "game/effects.h"
#include "game/grid_deck.h"
#include "game/list_index.h"
#include "game/photo_camera.h"
#include "game/tweens.h"
#include "hairstyle/comb.h"
#include "hairstyle/step_tables.h"

namespace game::hairstyle {

namespace {

// scene, steps, early clip button from step, clip button stays, bare step
// number logged, work1's two lines, numbered field names.
const std::array<HairStyleMember, kHairStyles> kMembers{{
    {1, 23, std::nullopt, true, true, "moveeeess", "yahooooooooo", false},
    {2, 35, 35, false, false, "moveeeess2", "yahooooooooo2", true},
    {3, 30, std::nullopt, false, false, "moveeeess3", "yahooooooooo3", true},
    {4, 29, 29, false, false, "moveeeess4", "yahooooooooo4", true},
}};

// Named objects every hairstyle scene has.
constexpr std::string_view kComb = "comb1";
constexpr std::string_view kArrow = "arrow_1";
// The clip grid and its clips.
constexpr GridSlide kClipGrid{"clip_grid", {0.0f, -436.0f}, "contanier", {3703.0f, -62.0f}};

// A step's glide: 1.7 s, linear; a turn: to z = -360 at 500 degrees a second.
constexpr float kGlideTime = 1.7f;
constexpr float kTurnTo = -360.0f;
// A full 360 degrees at this speed lasts 360 / 500 = 0.72 s, while a glide takes 1.7 s whatever
// its distance.
constexpr float kTurnSpeed = 500.0f;

// "sound1" ... "sound35": the names the step sounds are registered under.
std::string_view soundName(int step) {
    // The strings are static because callers receive only a view of them, which has to stay valid
    // after this function returns.
    static const std::array<std::string, 36> kNames = [] {
        std::array<std::string, 36> names;
        // Slot 0 stays empty so that a step number is its own index; 36 slots cover steps 1 to 35,
        // the length of scene 2, the longest.
        for (size_t k = 1; k < names.size(); ++k) names[k] = "sound" + std::to_string(k);
        return names;
    }();
    return entryOf(kNames, step, "the step sounds");
}

}  // namespace

const HairStyleMember& hairStyleMember(int scene) {
    // Rows are found by position, scene 1 at index 0, so the table must stay in scene order. Any
    // number outside 1 to 4 throws.
    if (scene < 1 || scene > static_cast<int>(kMembers.size()))
        throw std::out_of_range("no hairstyle scene " + std::to_string(scene));
    return kMembers[static_cast<size_t>(scene - 1)];
}

// --- flow settings -----------------------------------------------------------------

// The next button's way out: an interstitial, 2 s, the activity selection.
const Leave kLevelChange{.sequence = "levelchng", .scene = "SelectionScene", .interstitial = true};

// The four flows read kLevelChange while they are initialised, so it has to be defined above them.
// Only this scene sets an interstitial on the way back.
const SceneFlow HairStyleScene1::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "lets_snd",
    .onLoad = {.targets = {{nullptr, "HairSelectionScene"}}},
    .onBack = {.interstitial = true, .target = "HairSelectionScene"},
    .leaves = {kLevelChange},
};
const SceneFlow HairStyleScene2::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "lets_snd",
    .onLoad = {.targets = {{nullptr, "HairSelectionScene"}}},
    .onBack = {.target = "HairSelectionScene"},
    .leaves = {kLevelChange},
};
// Scenes 3 and 4 load SelectionScene where scenes 1 and 2 load HairSelectionScene; going back
// leads to HairSelectionScene in all four.
const SceneFlow HairStyleScene3::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "lets_snd",
    .onLoad = {.targets = {{nullptr, "SelectionScene"}}},
    .onBack = {.target = "HairSelectionScene"},
    .leaves = {kLevelChange},
};
const SceneFlow HairStyleScene4::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "lets_snd",
    .onLoad = {.targets = {{nullptr, "SelectionScene"}}},
    .onBack = {.target = "HairSelectionScene"},
    .leaves = {kLevelChange},
};

// --- class descriptions --------------------------------------------------------

template <class Member>
engine::BehaviourClass HairStyleSceneBase::describeAs(const char* typeName) {
    using Base = HairStyleSceneBase;
    using M = Member;
    const HairStyleMember& row = hairStyleMember(M::kMember);
    // The suffix for field names: empty in scene 1, which gives "hairCh", and "2" in scene 2,
    // which gives "hairCh2". The clip fields, nxt and clicksnd carry no suffix in any scene.
    const std::string n = row.numberedFields ? std::to_string(row.scene) : std::string();
    engine::ClassBuilder<M> b(typeName);
    // Pointers to the base's members, as members of M (the builder deduces
    // component kinds from them).
    const auto hair = [&] { b.field("hairCh" + n, static_cast<engine::Ref<engine::GameObject> M::*>(&Base::hairCh)); };
    const auto hairList = [&] {
        b.field("hairChar" + n, static_cast<std::vector<engine::Sprite> M::*>(&Base::hairChar));
    };
    const auto clips = [&] {
        b.field("clipbtns", static_cast<engine::Ref<engine::GameObject> M::*>(&Base::clipbtns));
        b.field("clipCh", static_cast<engine::Ref<engine::GameObject> M::*>(&Base::clipCh));
        b.field("nxt", static_cast<engine::Ref<engine::GameObject> M::*>(&Base::nxt));
    };
    const auto clipList = [&] { b.field("clipChar", static_cast<std::vector<engine::Sprite> M::*>(&Base::clipChar)); };
    // The declared order: scene 1 clip objects first; the others the hair
    // picture first and the hair list before the clip list.
    if (row.numberedFields) {
        hair();
        clips();
        hairList();
        clipList();
    } else {
        clips();
        hair();
        clipList();
        hairList();
    }
    b.field("arrows" + n, static_cast<std::vector<engine::Ref<engine::GameObject>> M::*>(&Base::arrows));
    b.field("arrow_count" + n, static_cast<int M::*>(&Base::arrow_count));
    b.field("clicksnd", static_cast<engine::Ref<engine::AudioSource> M::*>(&Base::clicksnd));

    b.handler("dot1fun", static_cast<void (M::*)()>(&Base::dot1fun));
    b.handler("clip_btn", static_cast<void (M::*)()>(&Base::clip_btn));
    b.handler("clip_btn1", static_cast<void (M::*)(int)>(&Base::clip_btn1));
    b.handler("next_btn", static_cast<void (M::*)()>(&Base::next_btn));
    // One sequence per step, so scene 1 registers sound1 to sound23. The lambda copies k, since
    // the loop variable is gone when the sequence is started. The names must match those of
    // soundName, which dot1fun passes to run.
    for (int k = 1; k <= row.steps; ++k) b.sequence("sound" + std::to_string(k), [k](M& m) { return m.sound(k); });
    b.sequence("work1", [](M& m) { return m.work1(); });
    b.sequence("movefunc", [](M& m) { return m.movefunc(); });
    return describeLeaves(b, Member::kFlow).build();
}

const engine::BehaviourClass& HairStyleScene1::describe() {
    static const engine::BehaviourClass cls = describeAs<HairStyleScene1>("HairStyleScene1");
    return cls;
}
const engine::BehaviourClass& HairStyleScene2::describe() {
    static const engine::BehaviourClass cls = describeAs<HairStyleScene2>("HairStyleScene2");
    return cls;
}
const engine::BehaviourClass& HairStyleScene3::describe() {
    static const engine::BehaviourClass cls = describeAs<HairStyleScene3>("HairStyleScene3");
    return cls;
}
const engine::BehaviourClass& HairStyleScene4::describe() {
    static const engine::BehaviourClass cls = describeAs<HairStyleScene4>("HairStyleScene4");
    return cls;
}

// --- the scene -----------------------------------------------------------------

void HairStyleSceneBase::awake() {
    const LoadedStepTables& loaded = loadedStepTables(world());
    // A pointer into the loaded tables, not a copy. Null means they could not be loaded; dot1fun
    // and sound both test for it.
    tables_ = loaded.tables ? &*loaded.tables : nullptr;
    if (tables_ == nullptr)
        log().error(std::string(behaviourClass()->typeName) + ": " + loaded.error + "; no step can be played");
    int combs = 0;
    for (const engine::Ref<engine::GameObject>& guide : arrows) {
        engine::GameObject* g = guide.get();
        if (g == nullptr) continue;
        // A guide may carry its own comb, so every matching sensor is connected to the same
        // dot1fun; which step a stroke belongs to follows from arrow_count alone. Sensors made for
        // another scene number are passed over.
        for (engine::GameObject* part : g->children())
            if (DotSensor* sensor = part->findBehaviour<DotSensor>();
                sensor && sensor->member().scene == member_->scene) {
                connect(sensor->ThirdDotEvent, *this, &HairStyleSceneBase::dot1fun);
                ++combs;
            }
    }
    // Logged rather than thrown, so the scene still opens.
    if (combs == 0)
        log().error(std::string(behaviourClass()->typeName) +
                    ": no step guide has a comb with this scene's guide-dot sensor; no step can begin");
}

// Step 1 of the start, after the common part: the step counter from 0, the
// clip and next buttons rock (both still hidden).
void HairStyleSceneBase::setUp() {
    // arrow_count is also a described field; whatever value it was given before is overwritten
    // here.
    arrow_count = 0;
    rock(*clipbtns, -5.0f, 20.0f);
    rock(*nxt, -5.0f, 20.0f);
}

void HairStyleSceneBase::dot1fun() {
    // The first stroke makes arrow_count 1, so steps count from 1. Both counters move before any
    // early return below; arrow_count picks the step and the guide, hair_count_ the hair sprite.
    ++arrow_count;
    ++hair_count_;
    const std::string step = std::to_string(arrow_count);
    if (member_->logsBareStep) log().info(step);
    log().info("Aa" + step);
    // Scenes 2 and 4 have their limit at their last step (35 and 29), so there the clip button
    // appears as that step begins instead of at the end of work1. Scenes 1 and 3 have no limit and
    // wait for work1.
    if (member_->earlyClipAt && arrow_count >= *member_->earlyClipAt) clipbtns->setActive(true);

    if (tables_ == nullptr) return;  // no step file: only the counters move
    const StepTable& table = tables_->table(member_->scene);
    const StepRow* row = table.row(arrow_count);
    if (row == nullptr) return;  // past the last step: only the counters move
    log().info(table.label(arrow_count));

    engine::World& w = world();
    // One motion per step: a glide moves the comb to the row's x and y, any other kind turns the
    // arrow about z and leaves x and y unset.
    const engine::TweenDone motion =
        row->kind == StepKind::Glide
            ? w.tweens().moveTo(w.get(kComb), engine::TweenTarget::xy(row->x, row->y), linearOver(kGlideTime, true))
            : w.tweens().rotateTo(w.get(kArrow), engine::TweenTarget{std::nullopt, std::nullopt, kTurnTo},
                                  linearAt(kTurnSpeed, true));
    // work1 begins when the motion completes, in the tween pass of that frame.
    run(afterMotion(motion), "work1");
    // Runs beside the motion, not after it. For a glide, counted from the third dot: the sound
    // comes at 2 s, the new hair at 1.7 + 1.2 = 2.9 s and the next guide at 4.9 s.
    run(sound(arrow_count), soundName(arrow_count));
}

// Joins the wait and work1 into one sequence, so that dot1fun can start both with a single run and
// return at once.
engine::Sequence HairStyleSceneBase::afterMotion(engine::TweenDone motion) {
    co_await motion;
    co_await work1();
}

engine::Sequence HairStyleSceneBase::sound(int step) {
    // The step comes in as an argument, so a counter that moves on during this wait does not
    // change which sound plays.
    co_await engine::seconds(2);
    engine::World& w = world();
    playSound(w, kSparkleSound);
    // dot1fun returns before starting a sound when there are no tables; this check matters when
    // the sequence is started by its registered name.
    if (tables_ == nullptr) throw engine::ContentError("no step file: no step sound");
    playSound(w, tables_->sound(step, steps()));
    // The particles mark the last step only, for example step 23 in scene 1.
    if (step == steps()) w.get(kSparkleParticles).get<engine::ParticleSystem>().play();
}

// Gives entryOf the same name that describeAs registered, such as "arrows3" in scene 3, so a
// message about a bad index names the field as the scene has it.
std::string HairStyleSceneBase::fieldName(std::string_view base) const {
    return std::string(base) + (member_->numberedFields ? std::to_string(member_->scene) : std::string());
}

// The counters are read as each part runs, not when the step began.
engine::Sequence HairStyleSceneBase::work1() {
    log().info(member_->workLog);
    co_await engine::seconds(1.2);
    hairCh->get<engine::SpriteRenderer>().sprite = entryOf(hairChar, hair_count_, fieldName("hairChar"));
    // Guides are indexed by step number directly: step 1 hides arrows[1] and, 2 s later, shows
    // arrows[2]. Entry 0 is not touched here.
    entryOf(arrows, arrow_count, fieldName("arrows"))->setActive(false);
    playSuccessSparkle(world());
    co_await engine::seconds(2);
    // The last step has no next guide: in scene 1, 23 < 23 fails and the clip button is shown.
    // Where dot1fun has shown it already, this leaves it active.
    if (arrow_count < steps()) {
        entryOf(arrows, arrow_count + 1, fieldName("arrows"))->setActive(true);
    } else {
        log().info(member_->doneLog);
        clipbtns->setActive(true);
    }
}

void HairStyleSceneBase::clip_btn() {
    // Scene 1 keeps its button working, so its grid can be called in again; the other scenes
    // disable the Button component after one press, while the object itself stays active.
    if (member_->clipButtonStays)
        log().info("btnchk");
    else
        clipbtns->get<engine::Button>().enabled = false;
    slideGridIn(world(), kClipGrid);
    run(movefunc(), "movefunc");
    clicksnd->play();
}

// Not a coroutine itself: it hands back the sequence made by slideContent, and run drives that one
// directly.
engine::Sequence HairStyleSceneBase::movefunc() { return slideContent(world(), kClipGrid); }

void HairStyleSceneBase::clip_btn1(int index) {
    // A choice without a picture still lets the child go on.
    if (choiceInList(*this, "clip_btn1", index, "clipChar", clipChar)) {
        engine::SpriteRenderer& clip = clipCh->get<engine::SpriteRenderer>();
        clip.sprite = clipChar[static_cast<size_t>(index)];
        // The renderer is switched on together with the new sprite, so the clip shows even if its
        // picture was disabled until now. A later choice simply replaces the sprite.
        clip.enabled = true;
    }
    // From here on everything happens for a refused index too, so the way out opens after any clip
    // press.
    nxt->setActive(true);
    clicksnd->play();
    world().get(kSparkleParticles).get<engine::ParticleSystem>().play();
    showPhotoCamera(world());  // the look is done
}

void HairStyleSceneBase::next_btn() {
    // Each flow above lists kLevelChange as its single leave, so the call names none.
    leave();
    clicksnd->play();
}

}  // namespace game::hairstyle
