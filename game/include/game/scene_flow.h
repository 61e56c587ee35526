#pragma once

// What every scene script does alike, written once and driven
// by one table row per scene:
//
//   - the three-step opening of the start sequence: the row's ad calls, the
//     2:3 camera aspect, "load" = 0, the loading overlay (child 1 of the
//     script's object) hidden, then the scene's own set-up; 1 s later the
//     caption "text" slides in and the row's voice line plays; 3 s later the
//     caption slides out, then the scene's own step-3 work;
//   - the per-frame check: the "load" test (interstitial? then "load" = 0 and
//     a load for each target of the row whose choice flag is set) and then,
//     in the same frame, the back-key test (interstitial? then the back
//     target);
//   - the scene-change sequences, as lists of steps;
//   - the loading bar behaviour `loading`.
//
// The per-scene differences are data (sceneFlowTable()); a scene script class
// derives from SceneScript, names its row and adds its fields, handlers and
// own set-up.

#include <span>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/registry.h"
#include "engine/sequence.h"
#include "game/game_manager.h"

namespace game {

class SceneScript;

// The camera aspect every start sequence sets (2:3, portrait).
inline constexpr float kPortraitAspect = 0.6666667f;

enum class StartAd : unsigned char { BannerTopLeft, Interstitial };

// A load the "load" test issues: unconditionally (flag == nullptr) or only
// while that choice flag of the GameManager is set.
struct LoadTarget {
    bool GameManager::*flag = nullptr;
    std::string_view scene;
};

// One step of a scene-change sequence.
struct ChangeStep {
    enum class Kind : unsigned char {
        Wait,          // wait `seconds`
        Interstitial,  // QuillonAds::Show_Interstatial
        ShowOverlay,   // activate the loading overlay (child 1 of the script's object)
        SetFlag,       // set `flag` of the GameManager
        Load,          // load `scene`
        Chime,         // the scene's chime (SceneScript::playChime)
    };
    Kind kind = Kind::Wait;
    double seconds = 0.0;
    bool GameManager::*flag = nullptr;
    std::string_view scene;
};

// A scene-change sequence by its name (the name it is started by).
struct SceneChange {
    std::string_view name;
    std::span<const ChangeStep> steps;
};

// One scene's row of the scene tables.
struct SceneFlowRow {
    std::string_view scene;                   // the scene and its script's type name
    std::span<const StartAd> startAds;        // step 1 of the start sequence
    std::string_view voiceLine;               // named object played in step 2
    bool loadInterstitial = false;            // "load" = 1: interstitial first
    std::span<const LoadTarget> loadTargets;  // "load" = 1: the loads, in order
    bool backKey = false;                     // false: no back-key test (the title)
    bool backInterstitial = false;
    std::string_view backTarget;
    std::span<const SceneChange> changes;  // the scene-change sequences
};

// The rows of all ten scenes.
std::span<const SceneFlowRow> sceneFlowTable();
// The row of a scene; throws std::out_of_range for a scene not in the table.
const SceneFlowRow& sceneFlow(std::string_view scene);

// Base of the scene scripts.
class SceneScript : public engine::Behaviour {
public:
    explicit SceneScript(std::string_view scene);

    const SceneFlowRow& flow() const { return *row_; }

    // Starts the start sequence ("Start").
    void start() override;
    // The per-frame check, then perFrame().
    void update() override;

    // The loading overlay: child index 1 of this script's object.
    engine::GameObject& loadingOverlay() const;
    void showLoadingOverlay() const;

protected:
    // The scene's own work at the end of step 1 (before the 1 s wait).
    virtual void setUp() {}
    // The scene's own work at the end of step 3.
    virtual void captionOut() {}
    // The scene's own per-frame work after the two tests.
    virtual void perFrame() {}
    // The Chime step of a scene-change sequence (the title's `scmp`).
    virtual void playChime();

    // The scene-change sequence of this scene's row named `name`.
    engine::Sequence sceneChange(std::string_view name);

private:
    engine::Sequence opening();  // the start sequence
    engine::Sequence runSteps(std::span<const ChangeStep> steps);
    void perFrameCheck();

    const SceneFlowRow* row_;
};

// Ties a scene script class to its class description (as
// engine::ScriptBehaviour does for plain behaviours).
template <class Derived>
class SceneScriptOf : public SceneScript {
public:
    using SceneScript::SceneScript;
    const engine::BehaviourClass* behaviourClass() const override { return &Derived::describe(); }
};

// The loading bar, on the "bar" image of every loading overlay. No
// fields. When it first starts (its overlay shown): fill of "bar" = 0,
// "load" = 0. Every frame: +0.005 to the fill while below 1, then "load" = 1
// if the fill is at least 1 (every frame while full). From empty, a 32-bit
// fill is full on the 201st frame.
class loading final : public engine::ScriptBehaviour<loading> {
public:
    static const engine::BehaviourClass& describe();
    static constexpr float kStep = 0.005f;
    void start() override;
    void update() override;
};

}  // namespace game
