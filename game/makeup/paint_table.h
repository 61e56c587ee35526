#pragma once

// What each make-up tool does, as data (the shared tool drag's rows): it is
// lifted while held, and paints. Its paint areas are open rectangles in world
// coordinates, tested against the tool's own position; each side has its
// paint flag, its overlay and its log lines; a finished tool flies off to its
// rest position. Which hand-on of the make-up scene follows is the scene's
// business (it subscribes to the tools' FinishedEvent).

#include <array>

#include "game/game_manager.h"
#include "game/tool_drag.h"

namespace game::makeup {

inline constexpr float kPaintStep = 0.1f;

namespace tools {

using GM = GameManager;
using K = ToolEffect::Kind;

inline constexpr PaintArea kLeftLid{-1.717f, -0.118f, 0.018f, 1.21f};
inline constexpr PaintArea kRightLid{0.166f, 1.539f, -0.04f, 1.21f};

inline constexpr std::array kLift{ToolEffect{K::Lift, ""}};
inline constexpr std::array kPutDown{ToolEffect{K::PutDown, ""}};
// The brushes' line on every drag frame.
inline constexpr std::array kBrushing{ToolEffect{K::Log, "brusssssh"}};

// first side, second side, lowered, step, the finish's log line, rest, put down.
inline constexpr PaintRow kBlush{{&GM::blushalpha1, {-2.49f, -0.24f, -2.78f, 2.03f}, "blush_l", "alphachk", ""},
                                 {&GM::blushalpha2, {0.38f, 2.12f, -2.66f, 2.36f}, "blush_r", "alphachk2", ""},
                                 "",
                                 kPaintStep,
                                 "",
                                 {-5.22f, -1.96f},
                                 true};
inline constexpr PaintRow kShade{{&GM::shadealpha1, kLeftLid, "eyeshade_l", "", "eyeshadechk1"},
                                 {&GM::shadealpha2, kRightLid, "eyeshade_r", "", ""},
                                 "",
                                 kPaintStep,
                                 "eyeshadechk2",
                                 {-5.22f, -1.96f},
                                 true};
inline constexpr PaintRow kLiner{{&GM::lineralpha1, kLeftLid, "liner_l", "", "linerchk1"},
                                 {&GM::lineralpha2, kRightLid, "liner_r", "", ""},
                                 "",
                                 kPaintStep,
                                 "linercheck2",
                                 {-12.76f, 0.34f},
                                 true};
inline constexpr PaintRow kMaskra{{&GM::maskraalpha1, {-1.51f, -0.18f, 0.06f, 0.83f}, "maskra_l", "", ""},
                                  {&GM::maskraalpha2, {0.19f, 1.41f, 0.08f, 0.83f}, "maskra_r", "", ""},
                                  "",
                                  kPaintStep,
                                  "",
                                  {5.76f, 0.34f},
                                  true};
inline constexpr PaintRow kLipstick{{&GM::lipstickalpha, {-0.63f, 0.69f, -1.53f, -0.65f}, "lips", "", ""},
                                    {},
                                    "lip",
                                    kPaintStep,
                                    "",
                                    {5.46f, -0.95f},
                                    true};

}  // namespace tools

inline constexpr std::array<ToolRow, 5> kTools{{
    {.tool = "blushbrush",
     .press = tools::kLift,
     .dragging = tools::kBrushing,
     .paint = &tools::kBlush,
     .release = tools::kPutDown},
    {.tool = "eyeshadebrush",
     .press = tools::kLift,
     .dragging = tools::kBrushing,
     .paint = &tools::kShade,
     .release = tools::kPutDown},
    {.tool = "eyeliner1", .press = tools::kLift, .paint = &tools::kLiner, .release = tools::kPutDown},
    {.tool = "maskra", .press = tools::kLift, .paint = &tools::kMaskra, .release = tools::kPutDown},
    {.tool = "lipstick", .press = tools::kLift, .paint = &tools::kLipstick, .release = tools::kPutDown},
}};

}  // namespace game::makeup
