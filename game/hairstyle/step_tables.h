#pragma once

// The step tables of the four hairstyles, read from the content's step file
// (kStepFile, content/README.md): for every step whether the comb "comb1"
// glides (and to where, in its local coordinates) or the arrow "arrow_1"
// turns, the number its log label "arrow_count<number>" carries, and the
// sound object its step sequence plays. scripts/make-hairstyles makes the
// scenes' stages and guides from the same file.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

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
    std::vector<StepRow> rows;      // rows[k - 1] is step k
    std::vector<LabelRule> labels;  // in step order, every step in one

    int steps() const { return static_cast<int>(rows.size()); }
    // Row of step k; nullptr past the last step (or before the first).
    const StepRow* row(int step) const;
    // "arrow_count" followed by the step's number.
    std::string label(int step) const;
};

inline constexpr int kHairStyles = 4;

struct StepTables {
    std::array<StepTable, kHairStyles> styles;  // HairStyleScene1 first
    std::vector<std::string> sounds;            // the sound object of step k is sounds[k - 1]...
    std::string lastStepSound;                  // ...except for a scene's last step, which plays this

    // The table of hairstyle scene 1 to 4.
    const StepTable& table(int scene) const;
    // The named sound object step k of a scene of `steps` steps plays.
    std::string_view sound(int step, int steps) const;
};

// Where the step file lies in the content directory.
inline constexpr std::string_view kStepFile = "hairstyles/steps.json";

// Reads a step file's text. Scene s must have stepCounts[s - 1] steps. On a
// fault: nullopt, and `error` says where in the file and what.
std::optional<StepTables> parseStepTables(std::string_view text, std::span<const int, kHairStyles> stepCounts,
                                          std::string& error);

// The step file of a world's content, read the first time a scene asks for
// it: the tables, or why there are none (the file named).
struct LoadedStepTables {
    std::optional<StepTables> tables;
    std::string error;
};
const LoadedStepTables& loadedStepTables(engine::World& world);

}  // namespace game::hairstyle
