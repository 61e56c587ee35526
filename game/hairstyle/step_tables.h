#pragma once

// The step tables of the four hairstyles: for every step whether the comb
// "comb1" glides (and to where, in its local coordinates) or the arrow
// "arrow_1" turns, the number its log label "arrow_count<number>" carries,
// and the sound object its step sequence plays.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace game::hairstyle {

enum class StepKind : unsigned char { Glide, Turn };

struct StepRow {
    StepKind kind = StepKind::Turn;
    float x = 0.0f;  // glide only: the end point of the glide
    float y = 0.0f;
};

// A run of steps whose log number is the step number plus `add`, or `fixed`
// when it is set.
struct LabelRule {
    int first = 1;
    int last = 1;
    int add = 0;
    std::optional<int> fixed;
};

struct StepTable {
    std::span<const StepRow> rows;  // rows[k - 1] is step k
    std::span<const LabelRule> labels;

    int steps() const { return static_cast<int>(rows.size()); }
    // Row of step k; nullptr past the last step (or before the first).
    const StepRow* row(int step) const;
    // "arrow_count" followed by the step's number.
    std::string label(int step) const;
};

// The table of hairstyle scene 1 to 4.
const StepTable& stepTable(int scene);

// The named sound object step k's sequence plays. The last step of every
// scene plays kLastStepSound (and then the sparkle) instead of its row.
std::string_view stepSound(int step, int steps);
inline constexpr std::string_view kLastStepSound = "snd13";

}  // namespace game::hairstyle
