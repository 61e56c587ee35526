/*
 * Runs the make-up as a chain of seven categories, from lens to lipstick. openCategory answers a
 * category button by bringing in its grid; applyChoice answers a tap in that grid by putting the
 * chosen sprites on the face and, for a painted category, sending its tool in and raising its
 * paint flags. The tool's drag then paints and raises FinishedEvent, which awake ties, lipstick
 * excepted, to handOn for the next button. Lens and hair have no tool, so applyChoice unlocks
 * their successors itself. Constant tables hold what differs between categories, and GameManager
 * holds the flags the tools read.
 */
#include "makeup/makeup_scene.h"

#include <array>
#include <string>

#include "engine/tween.h"
#include "engine/world.h"
#include "game/ads.h"
#include "game/effects.h"
#include "game/game_manager.h"
#include "game/grid_deck.h"
#include "game/list_index.h"
#include "game/tweens.h"
#include "makeup/dragmakeup.h"

namespace game::makeup {

// A category: its button and the index of its grid in _Grid.
struct CategoryRow {
    std::string_view button;
    int grid;
};

// One sprite assignment of a choice: the object shows entry `index` of the list.
struct SpriteSet {
    std::string_view list;  // the list's field name, for error lines
    // Null marks an unused slot of ChoiceRow::sprites, which both loops of applyChoice skip. Being
    // pointers to members, the tables stay constant and are resolved against the running scene
    // with this->*.
    std::vector<engine::Sprite> MakeupScene::*sprites = nullptr;
    engine::Ref<engine::GameObject> MakeupScene::*object = nullptr;
};

// What a choice does after the sparkle, besides the common steps.
enum class AfterChoice : unsigned char {
    None,
    EnableBlush,  // enable the button of "blushbtn", no pulse
    PulseLiner,   // before the sparkle: pulse "linerbtn", enable its button
    ShowNext,     // enable the image of "nextbtn"
};

// One row drives applyChoice for a whole category, with one index into each of its lists. A row
// without a tool needs an `after` that unlocks the next step, since no FinishedEvent will come for
// it.
struct ChoiceRow {
    std::string_view handler;
    int grid;  // its own grid, parked first
    std::array<SpriteSet, 3> sprites;
    engine::Ref<engine::GameObject> MakeupScene::*tool = nullptr;  // flies in beside the face
    engine::Vec2 toolAt{};
    std::array<bool GameManager::*, 2> flags{};
    AfterChoice after = AfterChoice::None;
};

namespace {

using M = MakeupScene;
using GM = GameManager;

// Its size also fixes how many grids sevenGrids returns, so a category added here needs a grid in
// _Grid as well.
constexpr std::array<std::string_view, 7> kCategoryButtons{"lensebtn", "blushbtn",  "eyeshadebtn", "hairbtn",
                                                           "linerbtn", "maskrabtn", "lipstickbtn"};

// In the order of use; the grid index is the grid's place in _Grid.
constexpr CategoryRow kLens{"lensebtn", 0};
constexpr CategoryRow kBlush{"blushbtn", 1};
constexpr CategoryRow kShade{"eyeshadebtn", 2};
// Hair opens grid 4 and the liner after it grid 3: the order of use and the order in _Grid differ
// here, so a grid index must not be derived from the position in this list.
constexpr CategoryRow kHair{"hairbtn", 4};
constexpr CategoryRow kLiner{"linerbtn", 3};
constexpr CategoryRow kMaskra{"maskrabtn", 5};
constexpr CategoryRow kLip{"lipstickbtn", 6};

// Fills one of the three sprite slots; the other two are value-initialised to null. Choice 2 shows
// lenseChar[2] on lenseCh and enables the blush button at once.
const ChoiceRow kLensChoice{
    "lense_btn1", 0, {{{"lenseChar", &M::lenseChar, &M::lenseCh}}}, nullptr, {}, {}, AfterChoice::EnableBlush};
// Choice 1 puts brushUse[1] on the brush, blushonChar1[1] on blushonCh1 and blushonChar2[1] on
// blushonCh2, flies the brush to local (-2.12, -1.96) and raises both blush flags. The eye-shade
// button then waits until the brush raises FinishedEvent.
const ChoiceRow kBlushChoice{"blushon_btn1",
                             1,
                             {{{"brushUse", &M::brushUse, &M::brushes},
                               {"blushonChar1", &M::blushonChar1, &M::blushonCh1},
                               {"blushonChar2", &M::blushonChar2, &M::blushonCh2}}},
                             &M::brushes,
                             {-2.12f, -1.96f},
                             {&GM::blushalpha1, &GM::blushalpha2}};
const ChoiceRow kShadeChoice{"shade_btn1",
                             2,
                             {{{"shadeUse", &M::shadeUse, &M::shades},
                               {"shadeChar1", &M::shadeChar1, &M::shadeCh1},
                               {"shadeChar2", &M::shadeChar2, &M::shadeCh2}}},
                             &M::shades,
                             {-1.64f, -1.96f},
                             {&GM::shadealpha1, &GM::shadealpha2}};
// No tool and no flags, so nothing would raise FinishedEvent for hair; PulseLiner makes the choice
// itself hand on to the liner.
const ChoiceRow kHairChoice{
    "hair_btn1", 4, {{{"hairChar", &M::hairChar, &M::hairCh}}}, nullptr, {}, {}, AfterChoice::PulseLiner};
const ChoiceRow kLinerChoice{"liner_btn1",
                             3,
                             {{{"linerUse", &M::linerUse, &M::linerss},
                               {"linerChar1", &M::linerChar1, &M::linerCh1},
                               {"linerChar2", &M::linerChar2, &M::linerCh2}}},
                             &M::linerss,
                             {2.2f, 0.34f},
                             {&GM::lineralpha1, &GM::lineralpha2}};
const ChoiceRow kMaskraChoice{"maskra_btn1",
                              5,
                              {{{"maskraUse", &M::maskraUse, &M::maskarss},
                                {"maskraChar1", &M::maskraChar1, &M::maskraCh1},
                                {"maskraChar2", &M::maskraChar2, &M::maskraCh2}}},
                              &M::maskarss,
                              {2.2f, 0.34f},
                              {&GM::maskraalpha1, &GM::maskraalpha2}};
// One side to paint, hence two sprite sets and one flag. ShowNext acts at the choice, so the next
// button's image is enabled before the lipstick has been used.
const ChoiceRow kLipChoice{"lip_btn1",
                           6,
                           {{{"lipUse", &M::lipUse, &M::lipsticks}, {"lipChar1", &M::lipChar1, &M::lipCh1}}},
                           &M::lipsticks,
                           {2.31f, -0.95f},
                           {&GM::lipstickalpha, nullptr},
                           AfterChoice::ShowNext};

// Holds each flag that a ChoiceRow can raise: two each for blush, shade, liner and maskra and one
// for the lipstick, nine together. setUp writes through the entries without a null test, so the
// array size has to match the list.
constexpr std::array<bool GM::*, 9> kPaintFlags{&GM::blushalpha1,  &GM::blushalpha2,  &GM::shadealpha1,
                                                &GM::shadealpha2,  &GM::lineralpha1,  &GM::lineralpha2,
                                                &GM::maskraalpha1, &GM::maskraalpha2, &GM::lipstickalpha};

}  // namespace

const SceneFlow MakeupScene::kFlow{
    .startAds = {StartAd::Interstitial, StartAd::BannerTopLeft},
    .voiceLine = "experience_snd",
    .onLoad = {.targets = {{nullptr, "SelectionScene"}}},
    .onBack = {.target = "SelectionScene"},
    .leaves = {{.sequence = "levelchng1", .scene = "SelectionScene"},
               {.sequence = "levelchng2", .scene = "HairSelectionScene", .interstitial = true}},
};

// Built once, on the first call, and then shared. The registered names are strings apart from the
// members, so renaming a member in C++ leaves its field or handler name as it was.
const engine::BehaviourClass& MakeupScene::describe() {
    static const engine::BehaviourClass cls = describeLeaves(engine::ClassBuilder<MakeupScene>("MakeupScene")
                                                                 .field("lenseChar", &M::lenseChar)
                                                                 .field("blushonChar1", &M::blushonChar1)
                                                                 .field("blushonChar2", &M::blushonChar2)
                                                                 .field("brushUse", &M::brushUse)
                                                                 .field("shadeChar1", &M::shadeChar1)
                                                                 .field("shadeChar2", &M::shadeChar2)
                                                                 .field("shadeUse", &M::shadeUse)
                                                                 .field("hairChar", &M::hairChar)
                                                                 .field("linerChar1", &M::linerChar1)
                                                                 .field("linerChar2", &M::linerChar2)
                                                                 .field("linerUse", &M::linerUse)
                                                                 .field("maskraChar1", &M::maskraChar1)
                                                                 .field("maskraChar2", &M::maskraChar2)
                                                                 .field("maskraUse", &M::maskraUse)
                                                                 .field("lenseCh", &M::lenseCh)
                                                                 .field("blushonCh1", &M::blushonCh1)
                                                                 .field("blushonCh2", &M::blushonCh2)
                                                                 .field("brushes", &M::brushes)
                                                                 .field("shadeCh1", &M::shadeCh1)
                                                                 .field("shadeCh2", &M::shadeCh2)
                                                                 .field("shades", &M::shades)
                                                                 .field("hairCh", &M::hairCh)
                                                                 .field("linerCh1", &M::linerCh1)
                                                                 .field("linerCh2", &M::linerCh2)
                                                                 .field("linerss", &M::linerss)
                                                                 .field("maskraCh1", &M::maskraCh1)
                                                                 .field("maskraCh2", &M::maskraCh2)
                                                                 .field("maskarss", &M::maskarss)
                                                                 .field("lipChar1", &M::lipChar1)
                                                                 .field("lipUse", &M::lipUse)
                                                                 .field("lipCh1", &M::lipCh1)
                                                                 .field("lipsticks", &M::lipsticks)
                                                                 .field("clicksnd", &M::clicksnd)
                                                                 .field("_Grid", &M::_Grid)
                                                                 .handler("lensbtn", &M::lensbtn)
                                                                 .handler("blush_btn", &M::blush_btn)
                                                                 .handler("shade_btn", &M::shade_btn)
                                                                 .handler("hair_btn", &M::hair_btn)
                                                                 .handler("liner_btn", &M::liner_btn)
                                                                 .handler("maskra_btn", &M::maskra_btn)
                                                                 .handler("lip_btn", &M::lip_btn)
                                                                 .handler("lense_btn1", &M::lense_btn1)
                                                                 .handler("blushon_btn1", &M::blushon_btn1)
                                                                 .handler("shade_btn1", &M::shade_btn1)
                                                                 .handler("hair_btn1", &M::hair_btn1)
                                                                 .handler("liner_btn1", &M::liner_btn1)
                                                                 .handler("maskra_btn1", &M::maskra_btn1)
                                                                 .handler("lip_btn1", &M::lip_btn1)
                                                                 .handler("btnscale3", &M::btnscale3)
                                                                 .handler("btnscale4", &M::btnscale4)
                                                                 .handler("btnscale5", &M::btnscale5)
                                                                 .handler("btnscale6", &M::btnscale6)
                                                                 .handler("MoveGrid", &M::MoveGrid)
                                                                 .handler("next_btn", &M::next_btn)
                                                                 .handler("back_btn", &M::back_btn),
                                                             kFlow)
                                                  .build();
    return cls;
}

namespace {

// The tool a painted category finishes with, and its hand-on.
struct HandOnRow {
    engine::Ref<engine::GameObject> MakeupScene::*tool;
    std::string_view field;
    void (MakeupScene::*handOn)();
};
// The brush leads on to eye shade, the shades to hair, the liner to maskra and the maskra to
// lipstick. The lipstick is absent because it is the last category, with no further one to unlock.
constexpr std::array<HandOnRow, 4> kHandOns{{{&M::brushes, "brushes", &M::btnscale3},
                                             {&M::shades, "shades", &M::btnscale4},
                                             {&M::linerss, "linerss", &M::btnscale5},
                                             {&M::maskarss, "maskarss", &M::btnscale6}}};

}  // namespace

// A tool that is missing or carries no Dragmakeup is logged and skipped, and the loop goes on, so
// the other tools are still connected; the chain then stops at the affected category.
void MakeupScene::awake() {
    for (const HandOnRow& row : kHandOns) {
        engine::GameObject* tool = (this->*row.tool).get();
        if (Dragmakeup* drag = tool != nullptr ? tool->findBehaviour<Dragmakeup>() : nullptr)
            connect(drag->FinishedEvent, *this, row.handOn);
        else
            log().error("MakeupScene: " + std::string(row.field) + " has no Dragmakeup; its category cannot hand on");
    }
}

// Step 1, after the common part: only the lens button is enabled, and it
// pulses; the paint flags of an earlier visit are cleared.
void MakeupScene::setUp() {
    engine::World& w = world();
    pulse(w.get(kLens.button));
    for (std::string_view button : kCategoryButtons) setButtonEnabled(w, button, button == kLens.button);
    GameManager& gm = GameManager::Instance();
    // The flags live in GameManager rather than in the scene; one left true would let a tool paint
    // before its category had a choice.
    for (bool GM::*flag : kPaintFlags) gm.*flag = false;
}

void MakeupScene::lensbtn() { openCategory(kLens); }
void MakeupScene::blush_btn() { openCategory(kBlush); }
void MakeupScene::shade_btn() { openCategory(kShade); }
void MakeupScene::hair_btn() { openCategory(kHair); }
void MakeupScene::liner_btn() { openCategory(kLiner); }
void MakeupScene::maskra_btn() { openCategory(kMaskra); }
void MakeupScene::lip_btn() { openCategory(kLip); }

void MakeupScene::lense_btn1(int index) { applyChoice(kLensChoice, index); }
void MakeupScene::blushon_btn1(int index) { applyChoice(kBlushChoice, index); }
void MakeupScene::shade_btn1(int index) { applyChoice(kShadeChoice, index); }
void MakeupScene::hair_btn1(int index) { applyChoice(kHairChoice, index); }
void MakeupScene::liner_btn1(int index) { applyChoice(kLinerChoice, index); }
void MakeupScene::maskra_btn1(int index) { applyChoice(kMaskraChoice, index); }
void MakeupScene::lip_btn1(int index) { applyChoice(kLipChoice, index); }

// Reached through FinishedEvent and also registered as handlers. The numbers are no grid indices:
// btnscale3 follows the blush, grid 1, and enables the eye-shade button, grid 2.
void MakeupScene::btnscale3() { handOn("eyeshadebtn"); }
void MakeupScene::btnscale4() { handOn("hairbtn"); }
void MakeupScene::btnscale5() { handOn("maskrabtn"); }
void MakeupScene::btnscale6() { handOn("lipstickbtn"); }

// Disabling the button keeps a category from being reopened after its choice; for a painted one,
// that would raise the flags of a tool that may already have lost its drags. The button stays off
// until a hand-on or setUp enables it.
void MakeupScene::openCategory(const CategoryRow& row) {
    engine::World& w = world();
    engine::GameObject& button = w.get(row.button);
    scaleBack(button);  // replaces the pulse
    button.get<engine::Button>().enabled = false;
    MoveGrid(row.grid);
    clicksnd->play();
}

// Returns seven positions whatever the length of _Grid, with null where a grid is missing, so that
// position k still means grid k. With five filled entries, positions 5 and 6 stay null and the
// error names "5, 6". `what` is the caller's name for the log line.
std::vector<engine::GameObject*> MakeupScene::sevenGrids(std::string_view what) {
    std::vector<engine::GameObject*> grids(kCategoryButtons.size(), nullptr);
    std::string missing;
    for (size_t k = 0; k < grids.size(); ++k) {
        if (k < _Grid.size()) grids[k] = _Grid[k].get();
        if (grids[k] == nullptr) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    }
    if (!missing.empty())
        log().error("MakeupScene: " + std::string(what) + ": _Grid has " + std::to_string(_Grid.size()) +
                    " entries and no grid at " + missing + " (seven are needed); those are left where they are");
    return grids;
}

// A handler of its own besides serving openCategory, so the index need not come from the category
// table and is tested here.
void MakeupScene::MoveGrid(int index) {
    log().info("Grid call");
    engine::World& w = world();
    const std::vector<engine::GameObject*> grids = sevenGrids("MoveGrid");
    // Stays empty when choiceInList refuses the index; showGrid is then still called, with no grid
    // chosen. The cast to an unsigned type comes after the test, so a refused negative index does
    // not turn into a huge position.
    std::optional<std::size_t> chosen;
    if (choiceInList(*this, "MoveGrid", index, "_Grid", grids)) chosen = static_cast<std::size_t>(index);
    showGrid(w, grids, chosen, {kGridOpenX, std::nullopt, std::nullopt}, {kGridOutX, std::nullopt, std::nullopt}, true);
}

// Works in two passes: the first tests the index against each list of the row, the second writes.
// With three lists of which the last is one entry short, a single pass would have changed two
// sprites before failing; here the face, the tool, the flags and the grids stay as they were.
void MakeupScene::applyChoice(const ChoiceRow& row, int index) {
    // A choice whose index some list of its category does not hold changes nothing.
    for (const SpriteSet& set : row.sprites) {
        if (set.sprites == nullptr) continue;
        if (!choiceInList(*this, row.handler, index, set.list, this->*set.sprites)) return;
    }
    engine::World& w = world();
    for (const SpriteSet& set : row.sprites)
        if (set.sprites != nullptr)
            (this->*set.object)->get<engine::SpriteRenderer>().sprite =
                (this->*set.sprites)[static_cast<size_t>(index)];
    if (row.tool != nullptr)
        w.tweens().moveTo(*(this->*row.tool), engine::TweenTarget::xy(row.toolAt.x, row.toolAt.y),
                          linearOver(1.0f, true));
    // Raising the flags is what lets the drag paint: it raises a side's overlay while that side's
    // flag is set, and the flag is cleared when the painting is done.
    GameManager& gm = GameManager::Instance();
    for (bool GM::*flag : row.flags)
        if (flag != nullptr) gm.*flag = true;

    // Every grid to its parked place, this category's own first.
    const engine::TweenTarget parked = engine::TweenTarget::xy(kGridParked.x, kGridParked.y);
    showGrid(w, sevenGrids(row.handler), static_cast<std::size_t>(row.grid), parked, parked);

    if (row.after == AfterChoice::PulseLiner) {
        pulse(w.get(kLiner.button));
        setButtonEnabled(w, kLiner.button, true);
    }
    playSuccessSparkle(world());
    if (row.after == AfterChoice::EnableBlush) setButtonEnabled(w, kBlush.button, true);
    if (row.after == AfterChoice::ShowNext) w.get("nextbtn").get<engine::Image>().enabled = true;
}

// Last step of a painted category, run when its tool raises FinishedEvent. A finished brush calls
// btnscale3, which hands on to "eyeshadebtn". The pulse started here has no end of its own and
// relies on openCategory calling scaleBack when the button is tapped.
void MakeupScene::handOn(std::string_view button) {
    playSuccessSparkle(world());
    pulse(world().get(button));
    setButtonEnabled(world(), button, true);
}

void MakeupScene::next_btn() {
    leave(0);
    clicksnd->play();
}

void MakeupScene::back_btn() {
    leave(1);
    clicksnd->play();
}

}  // namespace game::makeup
