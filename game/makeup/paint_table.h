#pragma once

// What each make-up tool paints, as data: its paint areas (open rectangles in
// world coordinates, tested against the tool's own position), the paint flag
// and the overlay of each side, the log lines it writes, where it flies off
// to when it is finished and which hand-on of the make-up scene follows.

#include <array>
#include <span>
#include <string_view>

#include "engine/math.h"
#include "game/game_manager.h"

namespace game::makeup {

// An open rectangle: strict bounds on both axes.
struct PaintArea {
    float minX, maxX, minY, maxY;
    constexpr bool contains(engine::Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
};

struct PaintSide {
    bool GameManager::*flag = nullptr;  // nullptr: the tool has no such side
    PaintArea area{};
    std::string_view overlay;    // raised by kPaintStep a frame while the flag is set
    std::string_view insideLog;  // written on every frame over the area ("" = none)
    std::string_view doneLog;    // first side: its flag cleared; second side: the tool finished
};

// Which MakeupScene hand-on follows a finished tool.
enum class HandOn : unsigned char { None, Btnscale3, Btnscale4, Btnscale5, Btnscale6 };

struct ToolRow {
    std::string_view tool;      // the name of the tool object
    std::string_view frameLog;  // written on every drag frame ("" = none)
    PaintSide first;
    PaintSide second;          // flag == nullptr: a one-sided tool (the lipstick)
    std::string_view lowered;  // one-sided: lowered as `first.overlay` is raised
    engine::Vec2 rest;         // local position it flies off to when finished
    HandOn handOn = HandOn::None;
};

inline constexpr float kPaintStep = 0.1f;

using GM = GameManager;
inline constexpr PaintArea kLeftLid{-1.717f, -0.118f, 0.018f, 1.21f};
inline constexpr PaintArea kRightLid{0.166f, 1.539f, -0.04f, 1.21f};

inline constexpr std::array<ToolRow, 5> kTools{{
    {"blushbrush",
     "brusssssh",
     {&GM::blushalpha1, {-2.49f, -0.24f, -2.78f, 2.03f}, "blush_l", "alphachk", ""},
     {&GM::blushalpha2, {0.38f, 2.12f, -2.66f, 2.36f}, "blush_r", "alphachk2", ""},
     "",
     {-5.22f, -1.96f},
     HandOn::Btnscale3},
    {"eyeshadebrush",
     "brusssssh",
     {&GM::shadealpha1, kLeftLid, "eyeshade_l", "", "eyeshadechk1"},
     {&GM::shadealpha2, kRightLid, "eyeshade_r", "", "eyeshadechk2"},
     "",
     {-5.22f, -1.96f},
     HandOn::Btnscale4},
    {"eyeliner1",
     "",
     {&GM::lineralpha1, kLeftLid, "liner_l", "", "linerchk1"},
     {&GM::lineralpha2, kRightLid, "liner_r", "", "linercheck2"},
     "",
     {-12.76f, 0.34f},
     HandOn::Btnscale5},
    {"maskra",
     "",
     {&GM::maskraalpha1, {-1.51f, -0.18f, 0.06f, 0.83f}, "maskra_l", "", ""},
     {&GM::maskraalpha2, {0.19f, 1.41f, 0.08f, 0.83f}, "maskra_r", "", ""},
     "",
     {5.76f, 0.34f},
     HandOn::Btnscale6},
    {"lipstick",
     "",
     {&GM::lipstickalpha, {-0.63f, 0.69f, -1.53f, -0.65f}, "lips", "", ""},
     {},
     "lip",
     {5.46f, -0.95f},
     HandOn::None},
}};

// The row of a tool by its object's name; nullptr for any other name.
constexpr const ToolRow* toolRow(std::string_view name) {
    for (const ToolRow& row : kTools)
        if (row.tool == name) return &row;
    return nullptr;
}

}  // namespace game::makeup
