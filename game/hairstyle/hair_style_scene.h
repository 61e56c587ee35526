#pragma once

// The four guided hairstyle scenes' scripts (their comb drags and guide-dot
// sensors are in comb.h).
//
// A hairstyle is a fixed list of steps (step_tables.h, read from the
// content's step file). Each
// step shows one step guide: an arrow, three guide dots and a comb. The
// child drags the comb along the arrow (Draghairstyle<N>); every dot it
// touches lights up and is counted once, and the third one (dot<N>collider)
// calls dot1fun of the scene script, which plays the step: "comb1" glides or
// "arrow_1" turns, the step's sound plays, and when the tween completes work1
// shows the next hair stage, hides the guide, sparkles and, 2 s later, shows
// the next guide or, after the last step, the clip button.
//
// The four scene scripts are one implementation (HairStyleSceneBase)
// parameterised by a row of data (HairStyleMember); the four named classes
// only differ in that row, their flow settings and the names of their
// fields. Likewise the drags and the sensors.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/sequence.h"
#include "engine/tween.h"
#include "game/game_manager.h"
#include "game/scene_flow.h"
#include "hairstyle/step_tables.h"

namespace game::hairstyle {

// What tells the four hairstyle scenes apart.
struct HairStyleMember {
    int scene = 1;                   // 1 to 4: its step table and object names
    int steps = 0;                   // its number of steps (its step table holds one row each)
    std::optional<int> earlyClipAt;  // dot1fun shows the clip button from this step on
    bool clipButtonStays = false;    // clip_btn logs "btnchk" instead of disabling the button
    bool logsBareStep = false;       // dot1fun logs the bare step number before "Aa<step>"
    std::string_view workLog;        // work1's first line
    std::string_view doneLog;        // work1's line after the last step
    bool numberedFields = false;     // field names carry the scene's number (hairCh2 ...)
};

// The members' rows, scene 1 first.
const HairStyleMember& hairStyleMember(int scene);

class HairStyleSceneBase : public SceneScript {
public:
    // The scene author's fields (their names in the scene file are the
    // member's: hairCh or hairCh2, and so on).
    engine::Ref<engine::GameObject> clipbtns;             // the clip button, shown when the style is done
    engine::Ref<engine::GameObject> clipCh;               // the clip on the character (renderer off until chosen)
    engine::Ref<engine::GameObject> nxt;                  // the next button, shown once a clip is chosen
    engine::Ref<engine::GameObject> hairCh;               // the character's hair picture
    std::vector<engine::Sprite> clipChar;                 // clip picture per clip index
    std::vector<engine::Sprite> hairChar;                 // hair stage k + 1 is shown after step k
    std::vector<engine::Ref<engine::GameObject>> arrows;  // step guide k is entry k (entry 0 unused)
    int arrow_count = 0;                                  // the current step; 0 at scene start
    engine::Ref<engine::AudioSource> clicksnd;

    const HairStyleMember& member() const { return *member_; }
    int steps() const { return member_->steps; }
    int hairCount() const { return hair_count_; }

    // Begins the next step (the third guide dot of a stroke).
    void dot1fun();
    // The clip button: slides the clip grid in.
    void clip_btn();
    // A clip choice: puts clip `index` on the character.
    void clip_btn1(int index);
    // The next button: leaves for the activity selection.
    void next_btn();

    // The step sound of step k; work1; the clip content's slide. The exit,
    // levelchng, is the flow settings' leave.
    engine::Sequence sound(int step);
    engine::Sequence work1();
    // Waits for a step's motion, then runs work1 (the run is named "work1").
    engine::Sequence afterMotion(engine::TweenDone motion);
    engine::Sequence movefunc();

    // Finds this scene's step table (one error line when the step file
    // cannot be used: the steps then move only the counters) and subscribes
    // dot1fun to the guide-dot sensors of this scene's combs (one a step
    // guide, a child of it).
    void awake() override;

protected:
    HairStyleSceneBase(const SceneFlow& flow, const HairStyleMember& member) : SceneScript(flow), member_(&member) {}

    void setUp() override;

    // The class description of member `Member`, with its field names.
    template <class Member>
    static engine::BehaviourClass describeAs(const char* typeName);

private:
    // A field's name in this member's scene file (arrows or arrows2 ...).
    std::string fieldName(std::string_view base) const;

    const HairStyleMember* member_;
    const StepTables* tables_ = nullptr;  // the world's, for as long as it lives; null: no step file
    int hair_count_ = 1;                  // the hair stage; always arrow_count + 1
};

template <class Derived, int Scene>
class HairStyleSceneOf : public HairStyleSceneBase {
public:
    static constexpr int kMember = Scene;
    HairStyleSceneOf() : HairStyleSceneBase(Derived::kFlow, hairStyleMember(Scene)) {}
    const engine::BehaviourClass* behaviourClass() const override { return &Derived::describe(); }
};

class HairStyleScene1 final : public HairStyleSceneOf<HairStyleScene1, 1> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;
};
class HairStyleScene2 final : public HairStyleSceneOf<HairStyleScene2, 2> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;
};
class HairStyleScene3 final : public HairStyleSceneOf<HairStyleScene3, 3> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;
};
class HairStyleScene4 final : public HairStyleSceneOf<HairStyleScene4, 4> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;
};

}  // namespace game::hairstyle
