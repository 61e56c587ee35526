#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/components.h"
#include "engine/error.h"
#include "engine/lifetime.h"
#include "engine/math.h"

namespace engine {

class Behaviour;
class GameObject;
class World;

// Position, rotation (Euler degrees, applied z, then x, then y) and scale,
// local to the parent and in the world through the parent chain. Setting a
// world value sets the local one that yields it, under rotated and scaled
// parents too.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    Vec3 localPosition() const { return localPosition_; }
    // Asks ahead for the cache line setLocalPosition writes, for writing: a
    // pass that sets many objects' positions asks a few objects ahead.
    void prefetchLocalPosition() const { __builtin_prefetch(&cached_, 1); }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        changed();
    }
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e) {
        localEuler_ = e;
        changed();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        changed();
    }

    Vec3 position() const;
    void setPosition(Vec3 world);
    // World rotation as Euler degrees. For rotations about z only (the 2D
    // case) this is the sum of the chain's z angles.
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 world);
    Vec3 lossyScale() const;  // product of the chain's scales

    Affine localMatrix() const;
    Affine worldMatrix() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

private:
    friend class GameObject;
    friend class TweenService;  // asks for a transform's lines ahead of writing them
    // The world values are kept once taken, until this transform or one
    // above it changes: a frame that moves nothing walks no parent chain.
    // Each is worked out as it always was (the same operations in the same
    // order), so a kept value is bit for bit the one taken anew.
    enum Cached : std::uint8_t { kPosition = 1, kScale = 2, kMatrix = 4, kInverse = 8 };
    void changed() {
        if (subtreeCached_) forgetSubtree();
    }
    void forgetSubtree();
    // Marks `bit` kept here and tells every transform above that something
    // below it keeps a value.
    void keep(Cached bit) const;

    GameObject* owner_;
    // The flags a change reads and the local position lie in one 16-byte
    // block, so that a position set touches one cache line.
    alignas(16) mutable std::uint8_t cached_ = 0;  // Cached bits of the world values below that are current
    mutable bool subtreeCached_ = false;           // this transform or one under it keeps a value
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    mutable Vec3 position_{};
    mutable Vec3 lossyScale_{};
    mutable Affine worldMatrix_{};
    mutable Affine worldInverse_{};
};

// The children of an object as they were when GameObject::children() was
// called. A walk over it is not disturbed by objects created, re-parented or
// destroyed meanwhile (a destroyed child stays in memory until the end of the
// frame and says so through destroyRequested()). Use it within one callback;
// across a wait, hold Ref<GameObject>s. Taking it does not allocate while the
// children stay the same.
class ChildList {
public:
    using List = std::vector<GameObject*>;
    explicit ChildList(std::shared_ptr<const List> list) : list_(std::move(list)) {}
    List::const_iterator begin() const { return list_->begin(); }
    List::const_iterator end() const { return list_->end(); }
    size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    GameObject* operator[](size_t index) const { return (*list_)[index]; }

private:
    std::shared_ptr<const List> list_;
};

// An object of a scene: a name, a tag, an active flag, children in authored
// order, a transform, built-in components and behaviours. Objects are created
// and destroyed only through the World.
class GameObject {
public:
    GameObject(World& world, std::uint64_t order, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    // Creation order; the loader creates objects depth-first in authored
    // order, so this is also the authored order used by named lookup.
    std::uint64_t order() const { return order_; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    // Itself and every parent active. Kept current by setActive.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivating ends the timed sequences of every behaviour in the subtree.
    void setActive(bool active);

    GameObject* parent() const { return parent_; }
    // Re-parents keeping the local transform. nullptr makes it a root.
    void setParent(GameObject* parent);
    size_t childCount() const { return children_.size(); }
    // Throws ContentError naming this object when the index is outside.
    GameObject& child(size_t index) const;
    // The children in authored order, as a snapshot (see ChildList).
    ChildList children() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // The object (with its subtree) outlives scene loads. Applies to the root
    // of its tree.
    void keepAcrossLoads();
    bool keptAcrossLoads() const;
    // Destroy was asked for; the object goes at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

    // Built-in components. find: nullptr when absent. get: throws ContentError
    // naming the object and the component. add: returns the existing one if
    // there is one.
    template <class C>
    C* find() const {
        return std::get<std::unique_ptr<C>>(components_).get();
    }
    template <class C>
    C& get() const {
        C* c = find<C>();
        if (c == nullptr) missingComponent(C::kName);
        return *c;
    }
    template <class C>
    C& add() {
        auto& slot = std::get<std::unique_ptr<C>>(components_);
        if (!slot) {
            slot = std::make_unique<C>(*this);
            if constexpr (std::is_same_v<C, BoxCollider>) colliderAdded();
        }
        return *slot;
    }

    // Behaviours, in the order added; removed ones are skipped.
    std::vector<Behaviour*> behaviours() const;
    template <class B>
    B* findBehaviour() const {
        for (const auto& b : behaviours_)
            if (auto* typed = dynamic_cast<B*>(b.get()); typed != nullptr && !isRemoved(*b)) return typed;
        return nullptr;
    }
    template <class B>
    B& getBehaviour() const;  // throws ContentError naming the object and B's type name
    // The first live behaviour whose class is registered under `typeName`
    // (nullptr when none); looks, copies nothing.
    Behaviour* findBehaviourNamed(std::string_view typeName) const;
    // Adds a behaviour; it is created at once (Behaviour::awake) and joins
    // the frame from the next frame on.
    Behaviour& addBehaviour(std::unique_ptr<Behaviour> behaviour);
    template <class B, class... Args>
    B& addBehaviour(Args&&... args) {
        return static_cast<B&>(addBehaviour(std::make_unique<B>(std::forward<Args>(args)...)));
    }
    // Safe at any moment, also from the behaviour's own callback or sequence:
    // it gets no further calls and its sequences end; it is freed at the end
    // of the frame.
    void removeBehaviour(Behaviour& behaviour);
    // Removes the first behaviour of type B, if any; returns whether one was.
    template <class B>
    bool removeBehaviour() {
        if (B* b = findBehaviour<B>()) {
            removeBehaviour(*b);
            return true;
        }
        return false;
    }

    // Checked references for scene fields and callbacks.
    Ref<GameObject> ref() { return Ref<GameObject>(this, lifetime_); }
    template <class C>
    requires std::is_base_of_v<Component, C> Ref<C> refTo(C& component) { return Ref<C>(&component, lifetime_); }
    const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

private:
    friend class World;
    friend class Transform;
    friend class TweenService;
    [[noreturn]] void missingComponent(std::string_view component) const;
    void colliderAdded();  // tells the world, which keeps a list of the objects with colliders
    static bool isRemoved(const Behaviour& b);
    void refreshActiveInHierarchy(bool parentActive);
    // Every change of children_ goes through these, so that children()
    // hands out a new snapshot afterwards.
    void addChild(GameObject& child);
    void removeChild(GameObject& child);

    World* world_;
    std::uint64_t order_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool keepAcrossLoads_ = false;
    bool registered_ = false;  // created by the world (not a free-standing object)
    bool indexed_ = false;     // in the world's name index
    bool joined_ = false;      // takes part in the frame (from the frame after its creation)
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    mutable std::shared_ptr<const std::vector<GameObject*>> childSnapshot_;  // made by children(), dropped on change
    Transform transform_;
    std::tuple<std::unique_ptr<SpriteRenderer>, std::unique_ptr<Image>, std::unique_ptr<Button>, std::unique_ptr<Text>,
               std::unique_ptr<AudioSource>, std::unique_ptr<ParticleSystem>, std::unique_ptr<BoxCollider>>
        components_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
    // The tween service's record of this object's tween of each kind (move,
    // scale, rotate, shake), -1 for none: kept on the object, so that a first
    // tween allocates no table entry.
    mutable std::int32_t tweenSlots_[4] = {-1, -1, -1, -1};
};

}  // namespace engine
