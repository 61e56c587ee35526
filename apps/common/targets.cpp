/*
 * Turns a script's target into an object, and an object or world point into screen pixels. Names
 * go through the world's own lookup, while handler targets are found by walking the objects and
 * checking their button bindings. A caller that gets nullptr can ask describeMissing for the
 * message.
 */
#include "common/targets.h"

#include <algorithm>

#include "engine/components.h"
#include "engine/object.h"
#include "engine/short_text.h"
#include "engine/world.h"

namespace apps {

namespace {

// Handler and argument must match within one binding: a button bound to h:1 and g:2 does not match
// @h:2.
bool boundTo(const engine::Button& button, const Target& target) {
    return std::any_of(button.bindings.begin(), button.bindings.end(), [&](const engine::Button::Binding& b) {
        return b.handler == target.name && (!target.argument || b.argument == target.argument);
    });
}

}  // namespace

engine::GameObject* findTarget(engine::World& world, const Target& target) {
    // Only the handler form needs the walk below.
    if (target.kind == Target::Kind::Name) return world.find(target.name);
    engine::GameObject* best = nullptr;
    world.forEachObject([&](engine::GameObject& object) {
        if (!object.activeInHierarchy() || object.destroyRequested()) return;
        // The walk need not come in authored order, so the lowest order seen so far is kept;
        // testing this first spares the button lookup.
        if (best != nullptr && best->order() < object.order()) return;
        const engine::Button* button = object.find<engine::Button>();
        if (button != nullptr && boundTo(*button, target)) best = &object;
    });
    return best;
}

engine::GameObject* findDumpTarget(engine::World& world, const Target& target) {
    if (engine::GameObject* active = findTarget(world, target)) return active;
    if (target.kind != Target::Kind::Name) return nullptr;
    // No active one: a walk over every object, as a tool may (never a game lookup).
    engine::GameObject* first = nullptr;
    world.forEachObject([&](engine::GameObject& object) {
        if (object.name() != target.name) return;
        if (first == nullptr || object.order() < first->order()) first = &object;
    });
    return first;
}

engine::Vec2 screenCentre(engine::World& world, const engine::GameObject& object) {
    // Uses the object's transform position, which need not be the middle of what it draws.
    return world.camera().worldToScreenPoint(object.transform().position());
}

engine::Vec2 screenPoint(engine::World& world, engine::Vec2 worldPoint) {
    return world.camera().worldToScreenPoint(engine::Vec3{worldPoint.x, worldPoint.y, 0.0f});
}

std::string describeMissing(const Target& target, bool anyState) {
    if (target.kind == Target::Kind::Name)
        return std::string(anyState ? "no object named \"" : "no active object named \"") +
               engine::shortText(target.name) + "\"";
    return "no active object has a button bound to " + engine::shortText(target.text());
}

}  // namespace apps
