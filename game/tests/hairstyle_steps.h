#pragma once

// What each step of the four hairstyles must do, written out as literal
// tables (the glide points, the turn steps, the label rules, the step sounds,
// the log lines of each scene), on purpose apart from the game's step file:
// a slip in either shows as a failure naming the step and the value.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game::testing {

struct Glide {
    double x, y;
};

// A run of steps first..last whose label number is step + add, or `fixed`.
struct LabelRun {
    int first, last, add;
    std::optional<int> fixed;
};

// The log lines of a scene's members (scene script, comb sensor).
struct Lines {
    std::string start, contact, match, third;  // the comb sensor's
    std::string work, done;                    // work1's
    bool bareStep;                             // dot1fun also logs the bare step number
    bool clipLogs;                             // clip_btn logs "btnchk"
};

struct Style {
    int scene;
    int steps;
    std::map<int, Glide> glides;  // every other step is a turn
    std::vector<LabelRun> labels;
    Lines lines;
};

inline const std::vector<Style> kStyles{
    {1,
     23,
     {{1, {-3.02, -0.51}},
      {2, {3.01, -1.3}},
      {3, {-0.8, -3.69}},
      {5, {-2.65, -0.26}},
      {6, {2.64, -1.24}},
      {7, {-1.18, -4.33}},
      {8, {-1.17, -4.24}}},
     {{1, 23, 0, {}}},
     {"chk1", "chk2", "chk3", "chk4", "moveeeess", "yahooooooooo", true, true}},
    {2,
     35,
     {{1, {-3.06, 0}},
      {2, {3.15, 0.27}},
      {3, {-0.65, -3.08}},
      {6, {-0.45, 0.88}},
      {7, {-0.5, 0.74}},
      {8, {-0.94, 1.13}},
      {17, {0.54, 1}},
      {18, {0.21, 0.96}},
      {19, {0.17, 1.14}},
      {25, {-1.43, -2.33}},
      {26, {1.98, -1.45}},
      {27, {-0.69, -4.2}}},
     {{1, 8, 20, {}}, {9, 24, 16, {}}, {25, 25, 0, 23}, {26, 35, 0, {}}},
     {"scene2chk1", "scene2chk2", "scene2chk3", "scene2chk4", "moveeeess2", "yahooooooooo2", false, false}},
    {3,
     30,
     {{1, {-0.09, -0.53}},
      {2, {-1.17, 0.5}},
      {3, {-0.05, -0.64}},
      {15, {0.71, -3.09}},
      {16, {-0.72, -2.83}},
      {17, {-0.99, -2.45}},
      {19, {-2.09, -2.02}},
      {21, {-2.76, -1.53}},
      {22, {-2.77, -1.3}},
      {24, {0.05, -3.91}},
      {26, {-0.78, -4.38}},
      {29, {-1.7, -4.15}}},
     {{1, 17, 30, {}}, {18, 18, 0, 44}, {19, 23, 29, {}}, {24, 30, 28, {}}},
     {"scene3chk1", "scene3chk2", "scene3chk3", "scene3chk4", "moveeeess3", "yahooooooooo3", false, false}},
    {4,
     29,
     {{1, {-2.28, -1.63}},
      {2, {3.13, -0.93}},
      {3, {-0.79, -1.43}},
      {8, {-2.66, -1.3}},
      {9, {2.95, 0}},
      {12, {2.83, -1.44}},
      {13, {-2.98, -1.41}},
      {14, {-3.04, -1.44}},
      {17, {-3.02, -1.66}},
      {23, {2.97, -1.42}}},
     {{1, 2, 40, {}}, {3, 17, 39, {}}, {18, 29, 37, {}}},
     {"scenechk1", "scenechk2", "scenechk3", "scenechk4", "moveeeess4", "yahooooooooo4", false, false}},
};

// The sound of step k (1 to 34); a scene's last step plays "snd13" instead.
inline const std::vector<std::string> kStepSounds{
    "snd1",  "snd2", "snd3",  "snd4",  "snd5", "snd6", "snd7", "snd8",  "snd9", "snd10", "snd11", "snd12",
    "snd13", "snd1", "snd5",  "snd10", "snd7", "snd4", "snd2", "snd12", "snd3", "snd11", "snd1",  "snd10",
    "snd4",  "snd8", "snd12", "snd7",  "snd6", "snd5", "snd4", "snd3",  "snd1", "snd2",
};

inline int labelOf(const Style& s, int step) {
    for (const LabelRun& r : s.labels)
        if (step >= r.first && step <= r.last) return r.fixed ? *r.fixed : step + r.add;
    ADD_FAILURE() << "no label rule for step " << step;
    return -1;
}

}  // namespace game::testing
