#include "spa/drag.h"

#include "engine/tween.h"
#include "engine/world.h"
#include "game/effects.h"
#include "game/game_manager.h"
#include "game/tweens.h"
#include "spa/spa_effects.h"
#include "spa/spa_scene.h"

namespace game::spa {

const engine::BehaviourClass& Drag::describe() {
    static const engine::BehaviourClass cls = [] {
        engine::ClassBuilder<Drag> builder("Drag");
        describeDragFields(builder);
        return builder.build();
    }();
    return cls;
}

void Drag::applyAll(std::span<const ToolEffect> effects) {
    for (const ToolEffect& effect : effects) apply(world(), effect);
}

void Drag::pressed() {
    if (const ToolRow* row = findTool(object().name())) applyAll(row->press);
}

void Drag::released() {
    if (const ToolRow* row = findTool(object().name())) applyAll(row->release);
}

void Drag::dragged() {
    const ToolRow* row = findTool(object().name());
    if (row == nullptr) return;
    applyAll(row->dragging);
    engine::Transform& transform = object().transform();
    switch (row->step) {
        case DragStep::None:
            return;
        case DragStep::PlaceShampoo:
            if (row->zone.contains(transform.position())) placeShampoo();
            break;
        case DragStep::Condition:
            if (row->zone.contains(transform.position())) {
                spaScene(world()).condi_move();
                applyAll(row->inZone);
            }
            break;
        case DragStep::Limit: {
            const Limits& l = row->limits;
            engine::Vec3 p = transform.localPosition();
            if (p.x < l.xBelow) {
                p = {l.xTo, p.y, 0.0f};
                transform.setLocalPosition(p);
            }
            if (p.y >= l.yFrom) transform.setLocalPosition({p.x, l.yTo, 0.0f});
            break;
        }
        case DragStep::Paint:
            if (row->zone.contains(transform.position())) paint();
            break;
    }
}

// The shampoo lands on the head and pours (move1); this behaviour goes, so
// the bottle stays where the move puts it and its glow stays hidden.
void Drag::placeShampoo() {
    engine::World& w = world();
    scaleBack(object());
    w.tweens().moveTo(object(), engine::TweenTarget::xy(-0.52f, 2.94f));
    object().removeBehaviour(*this);
    setShown(w, "indication", false);
    spaScene(w).move1();
}

void Drag::paint() {
    GameManager& gm = GameManager::Instance();
    if (!gm.colralpha1) return;
    engine::World& w = world();
    if (stepOpacity(w.get("hair1"), kPaintStep) < 1.0f) return;
    log().info("colochk");
    gm.colralpha1 = false;
    object().removeBehaviour(*this);
    w.tweens().moveTo(w.get("bushes"), engine::TweenTarget::xy(5.04f, -1.7f), linearOver(1.0f, true));
    playSuccessSparkle(w);
}

}  // namespace game::spa
