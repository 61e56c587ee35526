/*
 * Holds a tree of objects and works out where each one stands in the world. A transform stores
 * local values; world values come from walking up the parents, and matrix, position, scale and
 * inverse are cached until a change forgets them. Activity, names, behaviours and colliders change
 * here first, and the world is then told, in most cases only when the object is registered with
 * it. Parent and child links are plain pointers, while behaviours are owned by their object.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/behaviour.h"
#include "engine/world.h"

namespace engine {

namespace {

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// The rotation part of a local transform, without scale.
Affine rotationOf(Vec3 euler) { return Affine::trs({}, euler, {1.0f, 1.0f, 1.0f}); }

// Euler degrees (z, then x, then y: R = Ry * Rx * Rz) of a rotation matrix.
Vec3 eulerOf(const Affine& r) {
    // Rounding can leave the element slightly beyond 1, where asin would give NaN.
    const float sx = std::clamp(-r.m[1][2], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    // With x at +90 or -90 degrees, y and z turn about the same axis and cannot be told apart. The
    // other branch leaves z at 0 and puts the whole turn into y.
    if (std::fabs(std::cos(x)) > 1e-6f) {
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    } else {
        y = std::atan2(-r.m[2][0], r.m[0][0]);
    }
    return {x * kRadToDeg, y * kRadToDeg, z * kRadToDeg};
}

// Swaps rows and columns of the 3 x 3 part only; it equals the inverse just for a matrix without
// scale.
Affine transposed(const Affine& a) {
    Affine t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = a.m[c][r];
    return t;
}

// True when every rotation of the chain from `object` up is about z only;
// `zSum` is then the sum of the chain's z angles.
bool zOnlyChain(const GameObject* object, float& zSum) {
    // On false the sum covers only part of the chain, so callers use it only after true.
    zSum = 0.0f;
    for (const GameObject* o = object; o != nullptr; o = o->parent()) {
        const Vec3 e = o->transform().localEulerAngles();
        if (e.x != 0.0f || e.y != 0.0f) return false;
        zSum += e.z;
    }
    return true;
}

// The world rotation of the chain from `object` up, without scale.
Affine worldRotationOf(const GameObject* object) {
    Affine r;
    // Each ancestor goes on the left, so the object's own rotation is applied first and the root's
    // last.
    for (const GameObject* o = object; o != nullptr; o = o->parent())
        r = rotationOf(o->transform().localEulerAngles()) * r;
    return r;
}

}  // namespace

// --- Transform ---------------------------------------------------------------

Affine Transform::localMatrix() const { return Affine::trs(localPosition_, localEuler_, localScale_); }

// Drops this object's cached world values and tells each child that its chain changed, because
// their values were built from this transform.
void Transform::forgetSubtree() {
    cached_ = 0;
    subtreeCached_ = false;
    for (GameObject* child : owner_->children_) child->transform_.changed();
}

// Records a cached value and marks the object and its ancestors as having one at or below them.
// The climb stops at the first marked object, which relies on everything above a marked object
// being marked too; code that clears marks has to keep that true.
void Transform::keep(Cached bit) const {
    cached_ |= bit;
    for (const GameObject* o = owner_; o != nullptr && !o->transform_.subtreeCached_; o = o->parent())
        o->transform_.subtreeCached_ = true;
}

// Composes from the local matrices of the whole chain, so it does not need the parents' caches to
// be filled.
Affine Transform::worldMatrix() const {
    if ((cached_ & kMatrix) != 0) return worldMatrix_;
    Affine m = localMatrix();
    for (const GameObject* p = owner_->parent(); p != nullptr; p = p->parent()) m = p->transform().localMatrix() * m;
    worldMatrix_ = m;
    keep(kMatrix);
    return m;
}

// Carries a single point up the chain instead of multiplying matrices. The object's own rotation
// and scale cannot move its origin, so only the parents' matrices are applied.
Vec3 Transform::position() const {
    if ((cached_ & kPosition) != 0) return position_;
    Vec3 p = localPosition_;
    for (const GameObject* o = owner_->parent(); o != nullptr; o = o->parent())
        p = o->transform().localMatrix().apply(p);
    position_ = p;
    keep(kPosition);
    return p;
}

void Transform::setPosition(Vec3 world) {
    const GameObject* parent = owner_->parent();
    if (parent == nullptr) {
        setLocalPosition(world);
        return;
    }
    // The inverse is cached in the parent's transform, so siblings placed one after another under
    // an unchanged parent share one inversion.
    const Transform& pt = parent->transform();
    if ((pt.cached_ & kInverse) == 0) {
        pt.worldInverse_ = pt.worldMatrix().inverse();
        pt.keep(kInverse);
    }
    setLocalPosition(pt.worldInverse_.apply(world));
}

// A chain that turns only about z returns the plain sum, without a trip through matrices and
// without wrapping: 350 under a parent at 20 gives 370. Other chains go through the rotation
// matrix, so the angles may differ from those that were set while meaning the same rotation.
Vec3 Transform::eulerAngles() const {
    float z = 0.0f;
    if (zOnlyChain(owner_, z)) return {0.0f, 0.0f, z};
    return eulerOf(worldRotationOf(owner_));
}

void Transform::setEulerAngles(Vec3 world) {
    const GameObject* parent = owner_->parent();
    if (parent == nullptr) {
        setLocalEulerAngles(world);
        return;
    }
    float parentZ = 0.0f;
    // In the flat case the angles simply subtract: world z 90 under a parent chain of 30 stores
    // 60.
    if (world.x == 0.0f && world.y == 0.0f && zOnlyChain(parent, parentZ)) {
        setLocalEulerAngles({0.0f, 0.0f, world.z - parentZ});
        return;
    }
    // local = parent^-1 * world; a rotation's inverse is its transpose.
    setLocalEulerAngles(eulerOf(transposed(worldRotationOf(parent)) * rotationOf(world)));
}

// Multiplies the scales axis by axis and ignores rotation: a parent scaled (2, 1, 1) doubles the
// child's x even when the child is turned by 90 degrees.
Vec3 Transform::lossyScale() const {
    if ((cached_ & kScale) != 0) return lossyScale_;
    Vec3 s = localScale_;
    for (const GameObject* o = owner_->parent(); o != nullptr; o = o->parent()) {
        const Vec3 ps = o->transform().localScale();
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    lossyScale_ = s;
    keep(kScale);
    return s;
}

Vec3 Transform::transformPoint(Vec3 local) const { return worldMatrix().apply(local); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    if ((cached_ & kInverse) == 0) {
        worldInverse_ = worldMatrix().inverse();
        keep(kInverse);
    }
    return worldInverse_.apply(world);
}

// --- GameObject --------------------------------------------------------------

GameObject::GameObject(World& world, std::uint64_t order, std::string name)
    : world_(&world), order_(order), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() { lifetime_->alive = false; }

// The new name is in place before the world is told, so the callback finds it on the object and
// gets the old one as an argument.
void GameObject::setName(std::string name) {
    if (name == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (registered_) world_->onRenamed(*this, old);
}

// A root counts as having an active parent, so its own flag alone decides.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

// Stops where the result does not change, since the children depend on nothing else above them.
// The loop uses an index and reads the size and the flag afresh each round, so it holds no
// iterator that a callback changing the children could invalidate.
void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (registered_) world_->onActiveChanged(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(activeInHierarchy_);
}

// The cycle check runs before anything is touched, so a throw leaves the tree as it was; it starts
// at `parent` itself and so also refuses an object as its own parent. Local values are kept, which
// means the object moves in the world when the new chain differs from the old.
void GameObject::setParent(GameObject* parent) {
    if (parent == parent_) return;
    for (const GameObject* p = parent; p != nullptr; p = p->parent_)
        if (p == this)
            throw ContentError("object \"" + name_ + "\" cannot become a child of its own descendant \"" +
                               parent->name_ + "\"");
    if (parent_ != nullptr) parent_->removeChild(*this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->addChild(*this);
    transform_.changed();  // its world values are those of the new chain
    refreshActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
    // Moved under an object that is going: it goes with it.
    if (registered_ && parent_ != nullptr && parent_->destroyRequested_ && !destroyRequested_) world_->destroy(*this);
}

// The snapshot is dropped, not edited: lists already handed out share it, and the next children()
// call builds a new one.
void GameObject::addChild(GameObject& child) {
    children_.push_back(&child);
    childSnapshot_.reset();
}

void GameObject::removeChild(GameObject& child) {
    std::erase(children_, &child);
    childSnapshot_.reset();
}

// The list handed out is a snapshot, so code looping over it may add or remove children without
// disturbing the loop.
ChildList GameObject::children() const {
    static const auto kNone = std::make_shared<const std::vector<GameObject*>>();
    if (children_.empty()) return ChildList(kNone);
    if (!childSnapshot_) childSnapshot_ = std::make_shared<const std::vector<GameObject*>>(children_);
    return ChildList(childSnapshot_);
}

GameObject& GameObject::child(size_t index) const {
    if (index >= children_.size())
        throw ContentError("object \"" + name_ + "\" has no child at index " + std::to_string(index) + " (it has " +
                           std::to_string(children_.size()) + (children_.size() == 1 ? " child)" : " children)"));
    return *children_[index];
}

// The flag is set on the current root, and keptAcrossLoads() asks the root of that moment. An
// object moved to another tree later therefore follows the flag of its new root.
void GameObject::keepAcrossLoads() {
    GameObject* root = this;
    while (root->parent_ != nullptr) root = root->parent_;
    root->keepAcrossLoads_ = true;
}

bool GameObject::keptAcrossLoads() const {
    const GameObject* root = this;
    while (root->parent_ != nullptr) root = root->parent_;
    return root->keepAcrossLoads_;
}

std::vector<Behaviour*> GameObject::behaviours() const {
    std::vector<Behaviour*> out;
    out.reserve(behaviours_.size());
    for (const auto& b : behaviours_)
        if (!b->removed_) out.push_back(b.get());
    return out;
}

// Takes ownership. The back pointer is set and the behaviour is in the list before the world hears
// of it, and the world is told even for an unregistered object.
Behaviour& GameObject::addBehaviour(std::unique_ptr<Behaviour> behaviour) {
    if (!behaviour) throw ContentError("a null behaviour was added to object \"" + name_ + "\"");
    behaviour->object_ = this;
    Behaviour& b = *behaviour;
    behaviours_.push_back(std::move(behaviour));
    world_->onBehaviourAdded(b);
    return b;
}

// Does nothing for another object's behaviour or one already removed. On an unregistered object
// the reference is dangling after the call; on a registered one the world takes over the removal.
void GameObject::removeBehaviour(Behaviour& behaviour) {
    if (behaviour.object_ != this || behaviour.removed_) return;
    if (!registered_) {
        // A free-standing object gets no callbacks from the world: free at once.
        std::erase_if(behaviours_, [&](const auto& p) { return p.get() == &behaviour; });
        return;
    }
    world_->onBehaviourRemoved(behaviour);
}

void GameObject::missingComponent(std::string_view component) const {
    throw ContentError("object \"" + name_ + "\" has no " + std::string(component));
}

bool GameObject::isRemoved(const Behaviour& b) { return b.removed_; }

// Returns the first match in list order, passing over removed behaviours that are still in the
// list.
Behaviour* GameObject::findBehaviourNamed(std::string_view typeName) const {
    for (const auto& b : behaviours_)
        if (!b->removed_ && b->typeName() == typeName) return b.get();
    return nullptr;
}

void GameObject::colliderAdded() {
    if (registered_) world_->onColliderAdded(*this);
}

}  // namespace engine
