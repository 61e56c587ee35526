#pragma once

// What every scene script does alike, written once and driven by the
// script's flow settings (SceneFlow, the class's own kFlow):
//
//   - the three-step opening of the start sequence: the ad calls, the 2:3
//     camera aspect, "load" = 0, the loading overlay (child 1 of the script's
//     object) hidden, then the scene's own set-up; 1 s later the caption
//     "text" slides in and the voice line plays; 3 s later the caption slides
//     out, then the scene's own step-3 work;
//   - the per-frame check: the "load" test (interstitial? then "load" = 0 and
//     a load for each target whose choice flag is set) and then, in the same
//     frame, the back-key test (interstitial? then the back target);
//   - the loading bar behaviour `loading`.
//
// A scene script derives from SceneScriptOf<Itself>, defines
// `static const SceneFlow kFlow` with designated initialisers, and adds its
// fields, handlers, own set-up and scene-change sequences (ordinary
// coroutines). See "How to add a scene" in docs/architecture.md.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/registry.h"
#include "engine/sequence.h"
#include "game/game_manager.h"

namespace game {

// The camera aspect every start sequence sets (2:3, portrait).
inline constexpr float kPortraitAspect = 0.6666667f;

enum class StartAd : unsigned char { BannerTopLeft, Interstitial };

// A load the "load" test issues: unconditionally (no flag) or only while
// that choice flag of the GameManager is set.
struct LoadTarget {
    bool GameManager::*flag = nullptr;
    std::string_view scene;
};

// What the per-frame check does when "load" is 1.
struct OnLoad {
    bool interstitial = false;        // show an interstitial first
    std::vector<LoadTarget> targets;  // then the loads, in this order
};

// What the per-frame check does while the back key is held.
struct OnBack {
    bool interstitial = false;  // show an interstitial first
    std::string_view target;    // then load this; empty: no back-key test (the title)
};

// A scene-change sequence that waits and loads the next scene directly:
// an interstitial first or not, the wait, the load. Registered under its
// name (describeLeaves) and started by SceneScript::leave.
struct Leave {
    std::string_view sequence;  // its name ("levelchng1")
    std::string_view scene;     // the scene it loads
    bool interstitial = false;  // shown before the wait
    double wait = 2.0;          // seconds
};

// A scene script's flow settings. The scene's name is the script's type name.
struct SceneFlow {
    std::vector<StartAd> startAds;  // step 1 of the start sequence, in order
    std::string_view voiceLine;     // the named object whose audio plays in step 2
    OnLoad onLoad;
    OnBack onBack;
    std::vector<Leave> leaves{};  // the scene's own ways out, by index
};

// Base of the scene scripts.
class SceneScript : public engine::Behaviour {
public:
    explicit SceneScript(const SceneFlow& flow) : flow_(&flow) {}

    const SceneFlow& flow() const { return *flow_; }

    // Starts the start sequence ("Start").
    void start() override;
    // The per-frame check, then perFrame().
    void update() override;

    // The loading overlay: child index 1 of this script's object.
    engine::GameObject& loadingOverlay() const;
    void showLoadingOverlay() const;

    // Starts the flow settings' leaves[index] (a run under its name).
    void leave(std::size_t index = 0);
    // The sequence of a Leave: an interstitial, the wait, the load.
    engine::Sequence leaving(const Leave& way);

    // Adds the flow settings' leaves to a class description, by their names.
    template <class T>
    static engine::ClassBuilder<T>& describeLeaves(engine::ClassBuilder<T>& builder, const SceneFlow& flow) {
        for (const Leave& way : flow.leaves)
            builder.sequence(std::string(way.sequence), [&way](T& t) { return t.leaving(way); });
        return builder;
    }
    // What the back key does in this scene (its interstitial, then its back
    // target); nothing in a scene whose back key only the exit prompt takes.
    void goBack();

protected:
    // The scene's own work at the end of step 1 (before the 1 s wait).
    virtual void setUp() {}
    // The scene's own work at the end of step 3.
    virtual void captionOut() {}
    // The scene's own per-frame work after the two tests.
    virtual void perFrame() {}

private:
    engine::Sequence opening();  // the start sequence
    void perFrameCheck();

    const SceneFlow* flow_;
};

// Ties a scene script class to its class description and its flow settings
// (Derived::describe() and Derived::kFlow).
template <class Derived>
class SceneScriptOf : public SceneScript {
public:
    SceneScriptOf() : SceneScript(Derived::kFlow) {}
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
