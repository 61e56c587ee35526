#include "makeup/dragmakeup.h"

#include <array>

#include "engine/tween.h"
#include "engine/world.h"
#include "game/effects.h"
#include "game/game_manager.h"
#include "game/tweens.h"
#include "makeup/makeup_scene.h"
#include "makeup/paint_table.h"

namespace game::makeup {

namespace {

// The hand-on of each finished two-sided tool, in HandOn's order.
constexpr std::array<void (MakeupScene::*)(), 4> kHandOns{&MakeupScene::btnscale3, &MakeupScene::btnscale4,
                                                          &MakeupScene::btnscale5, &MakeupScene::btnscale6};

float alphaOf(engine::World& world, std::string_view overlay) { return spriteAlpha(world.get(overlay)); }

// The held tool lifted (scale `to`), or put down (1), in a tenth of a second.
void lift(engine::GameObject& tool, float to) {
    engine::TweenOptions o;
    o.time = 0.1f;
    tool.world().tweens().scaleTo(tool, engine::TweenTarget::xyz({to, to, 1.0f}), o);
}

void writeLog(engine::World& world, std::string_view line) {
    if (!line.empty()) world.log().info(line);
}

}  // namespace

const engine::BehaviourClass& Dragmakeup::describe() {
    static const engine::BehaviourClass cls = [] {
        engine::ClassBuilder<Dragmakeup> builder("Dragmakeup");
        return describeDragFields(builder).build();
    }();
    return cls;
}

void Dragmakeup::pressed() { lift(object(), kLift); }

void Dragmakeup::released() { lift(object(), 1.0f); }

void Dragmakeup::dragged() {
    if (const ToolRow* row = toolRow(object().name())) paint(*row);
}

void Dragmakeup::paint(const ToolRow& row) {
    engine::World& w = world();
    GameManager& gm = GameManager::Instance();
    const engine::Vec3 at = object().transform().position();
    const bool twoSided = row.second.flag != nullptr;
    writeLog(w, row.frameLog);

    if (row.first.area.contains(at)) {
        writeLog(w, row.first.insideLog);
        if (gm.*row.first.flag) {
            stepOpacity(w.get(row.first.overlay), kPaintStep);
            if (!twoSided) {
                stepOpacity(w.get(row.lowered), -kPaintStep);
                if (alphaOf(w, row.first.overlay) >= 1.0f && alphaOf(w, row.lowered) <= 0.0f) finish(row);
                return;
            }
            if (alphaOf(w, row.first.overlay) >= 1.0f) {
                gm.*row.first.flag = false;
                writeLog(w, row.first.doneLog);
            }
        }
    }
    // The finish is tested only over the second area: a second side painted
    // first keeps its flag and goes on taking paint until the first is done.
    if (twoSided && row.second.area.contains(at)) {
        writeLog(w, row.second.insideLog);
        if (gm.*row.second.flag) {
            stepOpacity(w.get(row.second.overlay), kPaintStep);
            if (alphaOf(w, row.second.overlay) >= 1.0f && alphaOf(w, row.first.overlay) >= 1.0f) finish(row);
        }
    }
}

void Dragmakeup::finish(const ToolRow& row) {
    engine::World& w = world();
    GameManager::Instance().*(row.second.flag != nullptr ? row.second.flag : row.first.flag) = false;
    writeLog(w, row.second.doneLog);
    engine::GameObject& tool = object();
    removeSpaDrag(tool);  // a spa drag on the same tool goes too
    w.tweens().moveTo(w.get(row.tool), engine::TweenTarget::xy(row.rest.x, row.rest.y), linearOver(1.0f, true));
    lift(tool, 1.0f);
    // The finished tool takes no more pointer events: the rest of this drag
    // and its release leave it to its fly-off, and it cannot be picked up
    // again (it would otherwise come back to where it was picked up).
    tool.removeBehaviour(*this);
    if (row.handOn != HandOn::None) {
        MakeupScene& scene = w.get("makeupscene").getBehaviour<MakeupScene>();
        (scene.*kHandOns[static_cast<size_t>(row.handOn) - 1])();
    }
}

}  // namespace game::makeup
