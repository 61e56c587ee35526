// The pointer: presses, drags and releases of world objects, and UI buttons.
//
// A press goes to one place. The canvas comes first: the topmost canvas
// element under the pointer that is a raycast target takes it, and it clicks
// only if that element is an enabled, interactable button; its own behaviours
// that want pointer events get the press, the drag frames and the release
// too, whether it clicks or not (a button that is not live yet can still
// answer); what lies beneath gets nothing. Only where no canvas element takes
// the press does it reach the world: the object nearest the camera whose
// collider is under the pointer and whose behaviours want pointer events.
#include <cmath>

#include "engine/world.h"
#include "world_internal.h"

namespace engine {

namespace {

enum PointerKind { kDown = 0, kDrag = 1, kUp = 2 };

// Whether the world point lies in the rectangle `size` centred on the
// object's origin, as it is drawn: through the object's world position,
// rotation and scale in the plane of the view.
bool insideRect(const Transform& t, Vec2 size, Vec2 p) {
    const Affine m = t.worldMatrix();
    const double a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const double det = a * d - b * c;
    if (det == 0.0 || !std::isfinite(det)) return false;  // squashed flat: nothing to hit
    const double dx = static_cast<double>(p.x) - m.t.x, dy = static_cast<double>(p.y) - m.t.y;
    const double lx = (d * dx - b * dy) / det, ly = (a * dy - c * dx) / det;
    return std::fabs(lx) <= 0.5 * size.x && std::fabs(ly) <= 0.5 * size.y;
}

bool clickable(const GameObject& o) {
    const Button* b = o.find<Button>();
    return b != nullptr && b->enabled && b->interactable;
}

}  // namespace

void World::processPointer() {
    const bool down = input_.pointerDown();
    const bool wasDown = pointerWasDown_;
    pointerWasDown_ = down;
    if (!down && !wasDown) return;

    const Vec2 screen = input_.pointerPosition();
    const Vec3 w = camera_.screenToWorldPoint({screen.x, screen.y, 0.0f});
    const Vec2 point{w.x, w.y};

    if (down && !wasDown) {
        GameObject* target = canvasTargetAt(point);
        GameObject* hit = target == nullptr ? hitTestObject(point) : (wantsPointer(*target) ? target : nullptr);
        pressed_ = hit != nullptr ? hit->ref() : Ref<GameObject>();
        const bool button = target != nullptr && clickable(*target);
        pressedButton_ = button ? target->ref() : Ref<GameObject>();
        pressedButtonUnder_ = button;
        if (hit != nullptr) deliverPointer(*hit, kDown);
        return;
    }
    if (down) {
        // Held: the pressed button shows pressed while a release would click
        // it; the pressed object gets a drag frame, even if its collider has
        // been disabled meanwhile.
        if (GameObject* b = pressedButton_.get()) pressedButtonUnder_ = canvasTargetAt(point) == b;
        if (GameObject* o = pressedObject()) deliverPointer(*o, kDrag);
        return;
    }
    // Release.
    GameObject* o = pressedObject();
    pressed_ = {};
    if (o != nullptr) deliverPointer(*o, kUp);
    GameObject* pressedButton = pressedButton_.get();
    pressedButton_ = {};
    pressedButtonUnder_ = false;
    if (pressedButton != nullptr && !pressedButton->destroyRequested_ && canvasTargetAt(point) == pressedButton &&
        clickable(*pressedButton))
        pressedButton->get<Button>().click();
}

void World::deliverPointer(GameObject& o, int kind) {
    const size_t count = o.behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        // Checked before every behaviour: an earlier one may have deactivated
        // or destroyed the object.
        if (!o.activeInHierarchy_ || o.destroyRequested_) return;
        Behaviour* b = o.behaviours_[i].get();
        if (b->removed_ || !b->joined_ || !b->enabled_ || !b->wantsPointer()) continue;
        switch (kind) {
            case kDown:
                guardedCall(*this, b, CallbackKind::PointerDown, [b] { b->onPointerDown(); });
                break;
            case kDrag:
                guardedCall(*this, b, CallbackKind::PointerDrag, [b] { b->onPointerDrag(); });
                break;
            default:
                guardedCall(*this, b, CallbackKind::PointerUp, [b] { b->onPointerUp(); });
                break;
        }
    }
}

GameObject* World::hitTestObject(Vec2 p) const {
    // Nearest the camera first (the smallest world z, the camera looking
    // along +z); at the same depth, the one drawn on top: the higher sorting
    // order, then the later in authored order.
    GameObject* best = nullptr;
    float bestDepth = 0.0f;
    int bestSorting = 0;
    for (const auto& owned : objects_) {  // ordered by order()
        GameObject& o = *owned;
        if (!o.joined_ || o.destroyRequested_ || !o.activeInHierarchy_) continue;
        const BoxCollider* c = o.find<BoxCollider>();
        if (c == nullptr || !c->enabled) continue;
        Vec2 min, max;
        c->worldBounds(min, max);
        if (p.x < min.x || p.x > max.x || p.y < min.y || p.y > max.y) continue;
        if (!wantsPointer(o)) continue;
        const SpriteRenderer* sprite = o.find<SpriteRenderer>();
        const int sorting = sprite != nullptr ? sprite->sortingOrder : 0;
        const float depth = o.transform_.position().z;
        if (best == nullptr || depth < bestDepth || (depth == bestDepth && sorting >= bestSorting)) {
            best = &o;
            bestDepth = depth;
            bestSorting = sorting;
        }
    }
    return best;
}

bool World::wantsPointer(const GameObject& o) {
    for (const auto& b : o.behaviours_)
        if (!b->removed_ && b->joined_ && b->enabled_ && b->wantsPointer()) return true;
    return false;
}

GameObject* World::canvasTargetAt(Vec2 p) const {
    // Depth-first in authored order, as the canvas is drawn: the last element
    // hit is the topmost.
    GameObject* best = nullptr;
    const auto visit = [&](const auto& self, GameObject& o) -> void {
        if (!o.joined_ || o.destroyRequested_ || !o.activeInHierarchy_) return;
        const Image* image = o.find<Image>();
        const Text* text = o.find<Text>();
        if ((image != nullptr && image->enabled && image->raycastTarget && insideRect(o.transform_, image->size, p)) ||
            (text != nullptr && text->enabled && text->raycastTarget && insideRect(o.transform_, text->size, p)))
            best = &o;
        for (size_t i = 0; i < o.children_.size(); ++i) self(self, *o.children_[i]);
    };
    for (const auto& owned : objects_)
        if (owned->parent_ == nullptr) visit(visit, *owned);
    return best;
}

GameObject* World::heldButton() const {
    GameObject* b = pressedButton_.get();
    return b != nullptr && pressedButtonUnder_ && !b->destroyRequested_ ? b : nullptr;
}

}  // namespace engine
