/*
 * Runs draggable tools from a table of ToolRow entries. awake() picks the row whose name equals
 * the object's, and pressed(), dragged() and released() apply that row's effects; a tool without a
 * row gets none. dragged() also carries out the row's step (landing, zone check or limits) and
 * then its painting, which raises the alpha of overlays while the tool is over their areas.
 * place() and finish() end the tool's work: both remove this behaviour, move the tool and raise an
 * event.
 */
#include "game/tool_drag.h"

#include "engine/components.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/effects.h"
#include "game/glow.h"
#include "game/tweens.h"

namespace game {

namespace {

// The held tool lifted (scale `to`), or put down (1), in a tenth of a second.
void lift(engine::GameObject& tool, float to) {
    engine::TweenOptions o;
    o.time = 0.1f;
    tool.world().tweens().scaleTo(tool, engine::TweenTarget::xyz({to, to, 1.0f}), o);
}

void writeLog(engine::World& world, std::string_view line) {
    if (!line.empty()) world.log().info(line);
}

float alphaOf(engine::World& world, std::string_view overlay) { return spriteAlpha(world.get(overlay)); }

}  // namespace

// The first of two rows with the same name wins. The result points into `rows`, so the table must
// live as long as the pointer is used.
const ToolRow* findTool(std::span<const ToolRow> rows, std::string_view name) {
    for (const ToolRow& row : rows)
        if (row.tool == name) return &row;
    return nullptr;
}

// `target` names an object for most kinds, but is the text itself for Log, and Lift and PutDown
// ignore it and act on the held tool.
void apply(engine::World& world, engine::GameObject& tool, const ToolEffect& effect) {
    using K = ToolEffect::Kind;
    switch (effect.kind) {
        case K::ShowGlow:
        case K::HideGlow:
            setGlowShown(world.get(effect.target), effect.kind == K::ShowGlow);
            break;
        case K::Show:
        case K::Hide:
            setShown(world, effect.target, effect.kind == K::Show);
            break;
        case K::PlaySound:
            playSound(world, effect.target);
            break;
        case K::StopSound:
            stopSound(world, effect.target);
            break;
        case K::PlayParticles:
            world.get(effect.target).get<engine::ParticleSystem>().play();
            break;
        case K::StopParticles:
            world.get(effect.target).get<engine::ParticleSystem>().stop();
            break;
        case K::PulseScale:
            pulse(world.get(effect.target));
            break;
        case K::Log:
            world.log().info(effect.target);
            break;
        case K::Lift:
            lift(tool, ToolDrag::kLift);
            break;
        case K::PutDown:
            lift(tool, 1.0f);
            break;
    }
}

void ToolDrag::awake() { row_ = findTool(rows_, object().name()); }

void ToolDrag::applyAll(std::span<const ToolEffect> effects) {
    for (const ToolEffect& effect : effects) apply(world(), object(), effect);
}

void ToolDrag::pressed() {
    if (row_ != nullptr) applyAll(row_->press);
}

void ToolDrag::released() {
    if (row_ != nullptr) applyAll(row_->release);
}

void ToolDrag::dragged() {
    if (row_ == nullptr) return;
    const ToolRow& row = *row_;
    applyAll(row.dragging);
    engine::Transform& transform = object().transform();
    switch (row.step) {
        case DragStep::None:
            break;
        case DragStep::Place:
            if (row.zone.contains(transform.position())) {
                place();
                // place() has removed this behaviour, so the painting below must not run.
                return;
            }
            break;
        case DragStep::Condition:
            if (row.zone.contains(transform.position())) {
                // Happens on every drag step inside the zone, not just on entering it, so
                // listeners must bear repeats.
                InZoneEvent.raise();
                applyAll(row.inZone);
            }
            break;
        case DragStep::Limit: {
            const Limits& l = row.limits;
            engine::Vec3 p = transform.localPosition();
            // x is corrected first and kept in p, so that the y correction does not undo it. With
            // xBelow -2, xTo -1.5, yFrom 3 and yTo 2.5, a tool at (-2.4, 3.2) goes to (-1.5, 3.2)
            // and then to (-1.5, 2.5). These limits are in local coordinates, whereas the zones
            // are tested against position().
            if (p.x < l.xBelow) {
                p = {l.xTo, p.y, 0.0f};
                transform.setLocalPosition(p);
            }
            if (p.y >= l.yFrom) transform.setLocalPosition({p.x, l.yTo, 0.0f});
            break;
        }
    }
    if (row.paint != nullptr) paint(*row.paint);
}

// The tool lands where it belongs and works from there; this behaviour goes,
// so it stays where the move puts it.
void ToolDrag::place() {
    engine::World& w = world();
    scaleBack(object());
    w.tweens().moveTo(object(), engine::TweenTarget::xy(row_->placeAt.x, row_->placeAt.y));
    // The lines below still use row_ and InZoneEvent, so they rely on this object staying alive
    // after its removal.
    object().removeBehaviour(*this);
    applyAll(row_->inZone);
    InZoneEvent.raise();
}

void ToolDrag::paint(const PaintRow& row) {
    engine::World& w = world();
    GameManager& gm = GameManager::Instance();
    const engine::Vec3 at = object().transform().position();
    // A row without a second flag paints one side only, and its `second` part is not used.
    const bool twoSided = row.second.flag != nullptr;

    if (row.first.area.contains(at)) {
        writeLog(w, row.first.insideLog);
        if (gm.*row.first.flag) {
            // One step per drag call, not per second: a step of 0.25 fills an overlay from alpha 0
            // in four calls over the area.
            stepOpacity(w.get(row.first.overlay), row.step);
            if (!twoSided) {
                paintOneSided(row);
                return;
            }
            if (alphaOf(w, row.first.overlay) >= 1.0f) {
                // A full first side stops taking paint; its overlay's alpha, not this flag, is
                // what the finish test below reads.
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
            stepOpacity(w.get(row.second.overlay), row.step);
            if (alphaOf(w, row.second.overlay) >= 1.0f && alphaOf(w, row.first.overlay) >= 1.0f) finish(row);
        }
    }
}

// One side only: the lowered overlay (if any) fades as the painted one comes
// up; done when the painted one is full and the lowered one gone.
void ToolDrag::paintOneSided(const PaintRow& row) {
    engine::World& w = world();
    if (!row.lowered.empty()) stepOpacity(w.get(row.lowered), -row.step);
    // stepOpacity() does not clamp, so the ends are tested with >= and <=. With a step of 0.25,
    // one overlay at 0 and the lowered one at 1 both arrive on the fourth call.
    if (alphaOf(w, row.first.overlay) >= 1.0f && (row.lowered.empty() || alphaOf(w, row.lowered) <= 0.0f)) finish(row);
}

void ToolDrag::finish(const PaintRow& row) {
    engine::World& w = world();
    // With two sides the first flag was cleared in paint() when its overlay filled, so the second
    // is the one left to clear.
    GameManager::Instance().*(row.second.flag != nullptr ? row.second.flag : row.first.flag) = false;
    writeLog(w, row.doneLog);
    engine::GameObject& tool = object();
    removeSpaDrag(tool);  // a spa drag on the same tool goes too
    // Removed before the move to `rest` starts: a drag still attached would set the position from
    // the pointer and, on release, put the tool back where it was picked up.
    tool.removeBehaviour(*this);
    w.tweens().moveTo(tool, engine::TweenTarget::xy(row.rest.x, row.rest.y), linearOver(1.0f, true));
    if (row.putDown) lift(tool, 1.0f);
    if (row.sparkles) playSuccessSparkle(w);
    // Raised last, so listeners find the flag cleared and the tool already on its way to rest.
    FinishedEvent.raise();
}

}  // namespace game
