// The pointer: presses, drags and releases of world objects, and UI buttons.
#include <cmath>

#include "engine/world.h"
#include "world_internal.h"

namespace engine {

namespace {
enum PointerKind { kDown = 0, kDrag = 1, kUp = 2 };
}

void World::processPointer() {
    const bool down = input_.pointerDown();
    const bool wasDown = pointerWasDown_;
    pointerWasDown_ = down;
    if (!down && !wasDown) return;

    const Vec2 screen = input_.pointerPosition();
    const Vec3 w = camera_.screenToWorldPoint({screen.x, screen.y, 0.0f});
    const Vec2 point{w.x, w.y};

    if (down && !wasDown) {
        // Press: the topmost object that wants the pointer, and independently
        // the topmost button.
        GameObject* hit = hitTestObject(point);
        GameObject* button = hitTestButton(point);
        pressed_ = hit != nullptr ? hit->ref() : Ref<GameObject>();
        pressedButton_ = button != nullptr ? button->ref() : Ref<GameObject>();
        if (hit != nullptr) deliverPointer(*hit, kDown);
        return;
    }
    if (down) {
        // Held: a drag frame for the pressed object, even if its collider
        // has been disabled meanwhile.
        if (GameObject* o = pressedObject()) deliverPointer(*o, kDrag);
        return;
    }
    // Release.
    GameObject* o = pressedObject();
    pressed_ = {};
    if (o != nullptr) deliverPointer(*o, kUp);
    GameObject* pressedButton = pressedButton_.get();
    pressedButton_ = {};
    if (pressedButton != nullptr && !pressedButton->destroyRequested_ && hitTestButton(point) == pressedButton) {
        Button* b = pressedButton->find<Button>();
        if (b != nullptr && b->enabled && b->interactable) b->click();
    }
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
                guardedCall(*this, b, "onPointerDown", [b] { b->onPointerDown(); });
                break;
            case kDrag:
                guardedCall(*this, b, "onPointerDrag", [b] { b->onPointerDrag(); });
                break;
            default:
                guardedCall(*this, b, "onPointerUp", [b] { b->onPointerUp(); });
                break;
        }
    }
}

GameObject* World::hitTestObject(Vec2 p) const {
    GameObject* best = nullptr;
    int bestSorting = 0;
    for (const auto& owned : objects_) {  // ordered by order()
        GameObject& o = *owned;
        if (!o.joined_ || o.destroyRequested_ || !o.activeInHierarchy_) continue;
        const BoxCollider* c = o.find<BoxCollider>();
        if (c == nullptr || !c->enabled) continue;
        Vec2 min, max;
        c->worldBounds(min, max);
        if (p.x < min.x || p.x > max.x || p.y < min.y || p.y > max.y) continue;
        bool wants = false;
        for (const auto& b : o.behaviours_)
            if (!b->removed_ && b->joined_ && b->enabled_ && b->wantsPointer()) {
                wants = true;
                break;
            }
        if (!wants) continue;
        const SpriteRenderer* sprite = o.find<SpriteRenderer>();
        const int sorting = sprite != nullptr ? sprite->sortingOrder : 0;
        if (best == nullptr || sorting >= bestSorting) {  // later order wins a tie
            best = &o;
            bestSorting = sorting;
        }
    }
    return best;
}

GameObject* World::hitTestButton(Vec2 p) const {
    // Depth-first in authored order; the last button hit is the topmost.
    GameObject* best = nullptr;
    const auto visit = [&](const auto& self, GameObject& o) -> void {
        if (!o.joined_ || o.destroyRequested_ || !o.activeInHierarchy_) return;
        if (const Button* button = o.find<Button>(); button != nullptr && button->enabled && button->interactable) {
            // The button's picture (its image, else its text) is its hit area;
            // a hidden picture takes no taps, as in any UI toolkit.
            const Image* image = o.find<Image>();
            const Text* text = image == nullptr ? o.find<Text>() : nullptr;
            if ((image != nullptr && image->enabled) || (text != nullptr && text->enabled)) {
                const Vec2 size = image != nullptr ? image->size : text->size;
                const Vec3 pos = o.transform_.position();
                const Vec3 scale = o.transform_.lossyScale();
                const float hw = size.x * std::fabs(scale.x) * 0.5f;
                const float hh = size.y * std::fabs(scale.y) * 0.5f;
                if (p.x >= pos.x - hw && p.x <= pos.x + hw && p.y >= pos.y - hh && p.y <= pos.y + hh) best = &o;
            }
        }
        for (size_t i = 0; i < o.children_.size(); ++i) self(self, *o.children_[i]);
    };
    for (const auto& owned : objects_)
        if (owned->parent_ == nullptr) visit(visit, *owned);
    return best;
}

}  // namespace engine
