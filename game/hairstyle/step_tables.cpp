#include "hairstyle/step_tables.h"

#include <array>
#include <stdexcept>

namespace game::hairstyle {

namespace {

// G(x, y): "comb1" glides to (x, y); T: "arrow_1" turns.
constexpr StepRow G(float x, float y) { return {StepKind::Glide, x, y}; }
constexpr StepRow T{StepKind::Turn, 0.0f, 0.0f};

// clang-format off
// Ponytail: 23 steps, 7 glides.
constexpr std::array kRows1{
    G(-3.02f, -0.51f), G(3.01f, -1.3f), G(-0.8f, -3.69f), T,                     //  1-4
    G(-2.65f, -0.26f), G(2.64f, -1.24f), G(-1.18f, -4.33f), G(-1.17f, -4.24f),  //  5-8
    T, T, T, T, T, T, T, T, T, T, T, T, T, T, T,                                 //  9-23
};
// Braids: 35 steps, 12 glides.
constexpr std::array kRows2{
    G(-3.06f, 0.0f), G(3.15f, 0.27f), G(-0.65f, -3.08f), T, T,  //  1-5
    G(-0.45f, 0.88f), G(-0.5f, 0.74f), G(-0.94f, 1.13f),        //  6-8
    T, T, T, T, T, T, T, T,                                     //  9-16
    G(0.54f, 1.0f), G(0.21f, 0.96f), G(0.17f, 1.14f),           // 17-19
    T, T, T, T, T,                                              // 20-24
    G(-1.43f, -2.33f), G(1.98f, -1.45f), G(-0.69f, -4.2f),      // 25-27
    T, T, T, T, T, T, T, T,                                     // 28-35
};
// Bun: 30 steps, 12 glides.
constexpr std::array kRows3{
    G(-0.09f, -0.53f), G(-1.17f, 0.5f), G(-0.05f, -0.64f),                   //  1-3
    T, T, T, T, T, T, T, T, T, T, T,                                         //  4-14
    G(0.71f, -3.09f), G(-0.72f, -2.83f), G(-0.99f, -2.45f), T,               // 15-18
    G(-2.09f, -2.02f), T, G(-2.76f, -1.53f), G(-2.77f, -1.3f), T,            // 19-23
    G(0.05f, -3.91f), T, G(-0.78f, -4.38f), T, T, G(-1.7f, -4.15f), T,       // 24-30
};
// Curls: 29 steps, 10 glides.
constexpr std::array kRows4{
    G(-2.28f, -1.63f), G(3.13f, -0.93f), G(-0.79f, -1.43f), T, T, T, T,      //  1-7
    G(-2.66f, -1.3f), G(2.95f, 0.0f), T, T,                                  //  8-11
    G(2.83f, -1.44f), G(-2.98f, -1.41f), G(-3.04f, -1.44f), T, T,            // 12-16
    G(-3.02f, -1.66f), T, T, T, T, T,                                        // 17-22
    G(2.97f, -1.42f), T, T, T, T, T, T,                                      // 23-29
};
// clang-format on

constexpr std::array kLabels1{LabelRule{1, 23, 0, {}}};
constexpr std::array kLabels2{
    LabelRule{1, 8, 20, {}},
    LabelRule{9, 24, 16, {}},
    LabelRule{25, 25, 0, 23},
    LabelRule{26, 35, 0, {}},
};
constexpr std::array kLabels3{
    LabelRule{1, 17, 30, {}},
    LabelRule{18, 18, 0, 44},
    LabelRule{19, 23, 29, {}},
    LabelRule{24, 30, 28, {}},
};
constexpr std::array kLabels4{
    LabelRule{1, 2, 40, {}},
    LabelRule{3, 17, 39, {}},
    LabelRule{18, 29, 37, {}},
};

static_assert(kRows1.size() == 23 && kRows2.size() == 35 && kRows3.size() == 30 && kRows4.size() == 29);

const std::array<StepTable, 4> kTables{{
    {kRows1, kLabels1},
    {kRows2, kLabels2},
    {kRows3, kLabels3},
    {kRows4, kLabels4},
}};

// Sound object of step k (1-based), for every step but a scene's last.
constexpr std::array<std::string_view, 34> kStepSounds{
    "snd1",  "snd2", "snd3",  "snd4",  "snd5", "snd6", "snd7", "snd8",  "snd9", "snd10", "snd11", "snd12",
    "snd13", "snd1", "snd5",  "snd10", "snd7", "snd4", "snd2", "snd12", "snd3", "snd11", "snd1",  "snd10",
    "snd4",  "snd8", "snd12", "snd7",  "snd6", "snd5", "snd4", "snd3",  "snd1", "snd2",
};

}  // namespace

const StepRow* StepTable::row(int step) const {
    if (step < 1 || step > steps()) return nullptr;
    return &rows[static_cast<size_t>(step - 1)];
}

std::string StepTable::label(int step) const {
    for (const LabelRule& rule : labels)
        if (step >= rule.first && step <= rule.last)
            return "arrow_count" + std::to_string(rule.fixed ? *rule.fixed : step + rule.add);
    throw std::out_of_range("no log label for step " + std::to_string(step));
}

const StepTable& stepTable(int scene) {
    if (scene < 1 || scene > static_cast<int>(kTables.size()))
        throw std::out_of_range("no hairstyle scene " + std::to_string(scene));
    return kTables[static_cast<size_t>(scene - 1)];
}

std::string_view stepSound(int step, int steps) {
    if (step == steps) return kLastStepSound;
    if (step < 1 || step > static_cast<int>(kStepSounds.size()))
        throw std::out_of_range("no step sound for step " + std::to_string(step));
    return kStepSounds[static_cast<size_t>(step - 1)];
}

}  // namespace game::hairstyle
