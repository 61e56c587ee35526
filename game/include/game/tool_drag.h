#pragma once

// The drag of a tool that works through its row of data: the spa's tools
// (the water bottle, the shampoo, the hand, the shower, the conditioner, the
// dryer, the colour brush) and the make-up's five painting tools. The tool
// follows the pointer (DragPattern: back to where it was picked up on
// release); what it does besides is its row (ToolRow), found once by the name
// of the tool's object in its activity's table:
//
//   press        effects, in order
//   drag frame   effects, then the step (a zone, limits on the position),
//                then the painting
//   release      effects, in order
//
// Painting (PaintRow): every drag frame over a side's area with that side's
// flag set, the side's overlay becomes `step` more opaque (an opacity step:
// tint reset to white, alpha not clamped). A painted-in tool is finished: its
// flag cleared, it loses its drags (so it gets no release and cannot be
// picked up again: it would otherwise come back to where it was picked up)
// and flies off to its rest place; then FinishedEvent is raised.
//
// The scene scripts listen to their tools through the tools' signals
// (InZoneEvent, FinishedEvent), subscribed once when the scene is made.

#include <span>
#include <string_view>

#include "engine/math.h"
#include "engine/registry.h"
#include "game/drag_pattern.h"
#include "game/game_manager.h"

namespace engine {
class World;
}

namespace game {

// One effect on a named object (found by name each time), or on the tool.
struct ToolEffect {
    enum class Kind : unsigned char {
        ShowGlow,       // a glow object: its sprite and its glow pulse, both on
        HideGlow,       // both off
        Show,           // the object's sprite renderer on
        Hide,           // off
        PlaySound,      // the object's audio source
        StopSound,      //
        PlayParticles,  // the object's particle effect
        StopParticles,  //
        PulseScale,     // scale to (1.2, 1.2, 1) over 1 s, linear, ping-pong
        Log,            // `target` is the line, written at level info
        Lift,           // the tool drawn kLift larger, in a tenth of a second (no target)
        PutDown,        // the tool back to its size, in a tenth of a second (no target)
    };
    Kind kind;
    std::string_view target;
};

// An open rectangle in world coordinates (strict bounds on both axes): a
// tool's target zone or a paint area, tested against the tool's position.
struct PaintArea {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    constexpr bool contains(engine::Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
};

// Limits on the tool's local position: a local x below `xBelow` becomes
// `xTo`; then a local y of `yFrom` or more becomes `yTo`. Each limit that
// applies also sets the local z to 0.
struct Limits {
    float xBelow = 0.0f;
    float xTo = 0.0f;
    float yFrom = 0.0f;
    float yTo = 0.0f;
};

// What a drag frame does once the tool is at the pointer (before painting).
enum class DragStep : unsigned char {
    None,
    Place,      // inside `zone`: put at `placeAt` (once: the drag is removed), the `inZone` effects, InZoneEvent
    Condition,  // inside `zone`: InZoneEvent, then the `inZone` effects
    Limit,      // `limits` on the local position
};

struct PaintSide {
    bool GameManager::*flag = nullptr;  // nullptr: the tool has no such side
    PaintArea area{};
    std::string_view overlay{};    // raised by `step` a frame while the flag is set
    std::string_view insideLog{};  // written on every frame over the area ("" = none)
    std::string_view doneLog{};    // a first side of two: written when it is painted in and its flag cleared
};

struct PaintRow {
    PaintSide first{};
    PaintSide second{};          // flag == nullptr: a one-sided tool
    std::string_view lowered{};  // one-sided: lowered as `first.overlay` is raised ("" = none)
    float step = 0.0f;           // opacity a drag frame (not scaled by frame time)
    std::string_view doneLog{};  // written when the tool is finished ("" = none)
    engine::Vec2 rest{};         // the local position it flies off to, linear over 1 s
    bool putDown = false;        // a lifted tool is put down as it flies off
    bool sparkles = false;       // the success sparkle plays when it is finished
};

struct ToolRow {
    std::string_view tool{};                 // the name of the object carrying the drag
    std::span<const ToolEffect> press{};     // at press, in order
    std::span<const ToolEffect> dragging{};  // on every drag frame, before the step
    DragStep step = DragStep::None;
    PaintArea zone{};
    engine::Vec2 placeAt{};                // Place: where the tool is put (a move with the default options)
    std::span<const ToolEffect> inZone{};  // on a frame inside the zone, with the step's signal
    Limits limits{};
    const PaintRow* paint = nullptr;        // painting, after the step
    std::span<const ToolEffect> release{};  // at release, in order
};

// The row of the tool of that name; nullptr for a tool with no row (it only
// follows the pointer and returns on release).
const ToolRow* findTool(std::span<const ToolRow> rows, std::string_view name);

// Runs one effect of a tool row; the Lift and PutDown effects work on `tool`.
void apply(engine::World& world, engine::GameObject& tool, const ToolEffect& effect);

class ToolDrag : public DragPattern {
public:
    // Raised by the zone step (the shampoo placed, the conditioner on the hair).
    NotificationList InZoneEvent;
    // Raised when the tool has painted its colour in.
    NotificationList FinishedEvent;

    // How much larger a lifted tool is drawn while it is held.
    static constexpr float kLift = 1.12f;

    const ToolRow* row() const { return row_; }

    // Finds the row by the object's name (once: a tool keeps its name).
    void awake() override;

protected:
    explicit ToolDrag(std::span<const ToolRow> rows) : rows_(rows) {}

    void pressed() override;
    void dragged() override;
    void released() override;

private:
    void applyAll(std::span<const ToolEffect> effects);
    void place();
    void paint(const PaintRow& paint);
    void paintOneSided(const PaintRow& paint);
    void finish(const PaintRow& paint);

    std::span<const ToolRow> rows_;
    const ToolRow* row_ = nullptr;
};

}  // namespace game
