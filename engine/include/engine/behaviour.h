#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/sequence.h"

namespace engine {

class BehaviourClass;
class BoxCollider;
class Log;
class World;

// Base of every scene script and small behaviour. The world calls the hooks
// below on its one thread, in the frame order documented in
// docs/architecture.md. Any hook may throw (ContentError, or anything else
// derived from std::exception): the world logs it with the scene, the
// behaviour and the hook, ends that call and goes on.
class Behaviour {
public:
    Behaviour() = default;
    virtual ~Behaviour() { lifetime_->alive = false; }
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    // The class description (fields, handlers, sequences by name) of scripts
    // that have one; see registry.h and ScriptBehaviour below.
    virtual const BehaviourClass* behaviourClass() const { return nullptr; }
    // The class's type name, or "Behaviour".
    std::string_view typeName() const;

    GameObject& object() const { return *object_; }
    World& world() const;
    Log& log() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Removed from its object (or its object destroyed): gets nothing more.
    bool removed() const { return removed_; }
    bool started() const { return started_; }

    // Created: right after it is added (after a scene file's fields are bound).
    virtual void awake() {}
    // Once, before the first update, in the first frame in which it is
    // enabled and its object active. May start a sequence for its own steps.
    virtual void start() {}
    virtual void update() {}

    // Pointer events reach only behaviours that want them, on objects with
    // an enabled box collider under the pointer.
    virtual bool wantsPointer() const { return false; }
    virtual void onPointerDown() {}
    virtual void onPointerDrag() {}  // every frame while held, moving or not
    virtual void onPointerUp() {}
    virtual void onTriggerEnter(BoxCollider& /*other*/) {}
    virtual void onParticleCollision(GameObject& /*other*/) {}

    // Starts the named sequence of this behaviour's class table. Unknown
    // names and inactive objects are refused with a log line.
    void startSequence(std::string_view name);
    // Starts a sequence directly. `name` must have static storage.
    void run(Sequence sequence, std::string_view name = "sequence");

    // Named lookup, as World::find and World::get: the first active object of
    // that name; find returns nullptr when there is none, get throws
    // ContentError naming it.
    GameObject* find(std::string_view name) const;
    GameObject& get(std::string_view name) const;

    // Shared by the behaviour and every Ref to it (see refTo below).
    const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }
    // Kept as long as the behaviour: what its scene fields left unset say
    // when used (the scene loader makes them).
    void keepUnsetField(std::shared_ptr<const Lifetime> label) { unsetFields_.push_back(std::move(label)); }

private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
    bool started_ = false;
    bool awoken_ = false;
    bool joined_ = false;  // in the frame's list (from the frame after it was added)
    // The fault lines already written for this behaviour: a fault that recurs
    // (every frame, every contact) is written once.
    mutable std::vector<std::string> reportedFaults_;
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
    std::vector<std::shared_ptr<const Lifetime>> unsetFields_;
};

// A checked reference to a behaviour, for holding one across a wait: it turns
// invalid when the behaviour is freed (at the end of the frame in which it was
// removed or its object destroyed), so a dead one is seen as dead instead of
// dangling. (GameObject::refTo is for components, which live as long as their
// object.)
template <class B>
requires std::is_base_of_v<Behaviour, B> Ref<B> refTo(B& behaviour) { return Ref<B>(&behaviour, behaviour.lifetime()); }

// Convenience base: ties a script class to its static description.
//
//     class MainScene : public ScriptBehaviour<MainScene> {
//     public:
//         static const BehaviourClass& describe();
//         ...
//     };
template <class Derived>
class ScriptBehaviour : public Behaviour {
public:
    const BehaviourClass* behaviourClass() const override { return &Derived::describe(); }
};

template <class B>
B& GameObject::getBehaviour() const {
    if (B* b = findBehaviour<B>()) return *b;
    missingComponent(B::describe().typeName);
}

}  // namespace engine
