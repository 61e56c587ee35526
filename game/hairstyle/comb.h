#pragma once

// The comb drags of the four hairstyle scenes (Draghairstyle<N>) and the
// guide-dot sensors on their combs (dot<N>collider): one implementation each,
// under four names.

#include <string_view>

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "game/drag_pattern.h"
#include "game/game_manager.h"
#include "hairstyle/hair_style_scene.h"

namespace game::hairstyle {

// --- the comb ----------------------------------------------------------------------

// The comb drag: the shared drag pattern, nothing added. The comb follows
// the pointer while held, keeping the point it was gripped by, and jumps
// back to where it was picked up when let go.
template <class Derived>
class CombDragOf : public DragPattern {
public:
    const engine::BehaviourClass* behaviourClass() const override { return &Derived::describe(); }

protected:
    static engine::BehaviourClass describeAs(const char* typeName) {
        engine::ClassBuilder<Derived> builder(typeName);
        return describeDragFields(builder).build();
    }
};

class Draghairstyle1 final : public CombDragOf<Draghairstyle1> {
public:
    static const engine::BehaviourClass& describe();
};
class Draghairstyle2 final : public CombDragOf<Draghairstyle2> {
public:
    static const engine::BehaviourClass& describe();
};
class Draghairstyle3 final : public CombDragOf<Draghairstyle3> {
public:
    static const engine::BehaviourClass& describe();
};
class Draghairstyle4 final : public CombDragOf<Draghairstyle4> {
public:
    static const engine::BehaviourClass& describe();
};

// What tells the four guide-dot sensors apart.
struct DotSensorMember {
    int scene = 1;
    std::string_view combTag;   // the tag of the comb the sensor sits on
    std::string_view dotTag;    // the tag of its guide dots
    int GameManager::*counter;  // dots touched in the current stroke
    std::string_view logStart, logContact, logMatch, logThird;
};

const DotSensorMember& dotSensorMember(int scene);

// The guide-dot sensor on a comb: every dot of its scene that the comb
// touches shows its picture and counts once; the third ends the stroke and
// raises ThirdDotEvent, to which the scene's script subscribes (dot1fun).
class DotSensor : public engine::Behaviour {
public:
    NotificationList ThirdDotEvent;

    const DotSensorMember& member() const { return *member_; }
    void start() override;
    void onTriggerEnter(engine::BoxCollider& other) override;

protected:
    explicit DotSensor(const DotSensorMember& member) : member_(&member) {}

private:
    const DotSensorMember* member_;
};

template <class Derived, class Scene>
class DotSensorOf : public DotSensor {
public:
    DotSensorOf() : DotSensor(dotSensorMember(Scene::kMember)) {}
    const engine::BehaviourClass* behaviourClass() const override { return &Derived::describe(); }
};

class dot1collider final : public DotSensorOf<dot1collider, HairStyleScene1> {
public:
    static const engine::BehaviourClass& describe();
};
class dot2collider final : public DotSensorOf<dot2collider, HairStyleScene2> {
public:
    static const engine::BehaviourClass& describe();
};
class dot3collider final : public DotSensorOf<dot3collider, HairStyleScene3> {
public:
    static const engine::BehaviourClass& describe();
};
class dot4collider final : public DotSensorOf<dot4collider, HairStyleScene4> {
public:
    static const engine::BehaviourClass& describe();
};

}  // namespace game::hairstyle
