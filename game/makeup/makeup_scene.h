#pragma once

// The make-up scene's script `MakeupScene`.
//
// The child goes through seven categories in a fixed order (lens, blush, eye
// shade, hair, eyeliner, mascara, lipstick). A category button slides its
// choice grid in; a choice dresses the character, slides every grid out and,
// for the five painted categories, flies the tool beside the face and arms
// its paint flags. Painting (Dragmakeup) raises the overlays' opacity frame by
// frame; when both sides are done the tool flies off and the scene hands on.

#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game::makeup {

struct CategoryRow;
struct ChoiceRow;

class MakeupScene final : public SceneScriptOf<MakeupScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;

    // Fields, in declared order. A sprite list is indexed by the choice index
    // its grid's buttons pass.
    std::vector<engine::Sprite> lenseChar;
    std::vector<engine::Sprite> blushonChar1;
    std::vector<engine::Sprite> blushonChar2;
    std::vector<engine::Sprite> brushUse;
    std::vector<engine::Sprite> shadeChar1;
    std::vector<engine::Sprite> shadeChar2;
    std::vector<engine::Sprite> shadeUse;
    std::vector<engine::Sprite> hairChar;
    std::vector<engine::Sprite> linerChar1;
    std::vector<engine::Sprite> linerChar2;
    std::vector<engine::Sprite> linerUse;
    std::vector<engine::Sprite> maskraChar1;
    std::vector<engine::Sprite> maskraChar2;
    std::vector<engine::Sprite> maskraUse;
    engine::Ref<engine::GameObject> lenseCh;
    engine::Ref<engine::GameObject> blushonCh1;
    engine::Ref<engine::GameObject> blushonCh2;
    engine::Ref<engine::GameObject> brushes;
    engine::Ref<engine::GameObject> shadeCh1;
    engine::Ref<engine::GameObject> shadeCh2;
    engine::Ref<engine::GameObject> shades;
    engine::Ref<engine::GameObject> hairCh;
    engine::Ref<engine::GameObject> linerCh1;
    engine::Ref<engine::GameObject> linerCh2;
    engine::Ref<engine::GameObject> linerss;
    engine::Ref<engine::GameObject> maskraCh1;
    engine::Ref<engine::GameObject> maskraCh2;
    engine::Ref<engine::GameObject> maskarss;
    std::vector<engine::Sprite> lipChar1;
    std::vector<engine::Sprite> lipUse;
    engine::Ref<engine::GameObject> lipCh1;
    engine::Ref<engine::GameObject> lipsticks;
    engine::Ref<engine::AudioSource> clicksnd;
    std::vector<engine::Ref<engine::GameObject>> _Grid;  // NOLINT(bugprone-reserved-identifier): the scene files' name

    // The seven category buttons: each opens its grid, once.
    void lensbtn();
    void blush_btn();
    void shade_btn();
    void hair_btn();
    void liner_btn();
    void maskra_btn();
    void lip_btn();

    // The seven choice handlers, each taking the 0-based choice index.
    void lense_btn1(int index);
    void blushon_btn1(int index);
    void shade_btn1(int index);
    void hair_btn1(int index);
    void liner_btn1(int index);
    void maskra_btn1(int index);
    void lip_btn1(int index);

    // Hand-on after a painted category (its tool's FinishedEvent): the
    // sparkle, then the next category's button pulses and is enabled.
    void btnscale3();
    void btnscale4();
    void btnscale5();
    void btnscale6();

    // Slides the grid of that index in and the other six out.
    void MoveGrid(int index);

    // Their leaves (flow settings): levelchng1, wait 2 s and load
    // "SelectionScene"; levelchng2, an interstitial, wait 2 s and load
    // "HairSelectionScene".
    void next_btn();
    void back_btn();

    // Grid positions, in the grids' local coordinates.
    static constexpr float kGridOpenX = 249.0f;
    static constexpr float kGridOutX = 479.0f;
    static constexpr engine::Vec2 kGridParked{402.0f, 86.0f};

    // Subscribes the hand-ons to the painting tools' FinishedEvent.
    void awake() override;

protected:
    void setUp() override;

private:
    void openCategory(const CategoryRow& row);
    void applyChoice(const ChoiceRow& row, int index);
    void handOn(std::string_view button);
    // The grids 0 to 6 of _Grid; a missing or empty entry is left out with
    // one error line naming what `what` was doing.
    std::vector<engine::GameObject*> sevenGrids(std::string_view what);
};

}  // namespace game::makeup
