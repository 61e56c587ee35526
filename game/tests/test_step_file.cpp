// The hairstyles' step file: the content's file holds the four styles' steps
// as they must be (literal tables, hairstyle_steps.h), a faulty file is
// refused naming where and what, and a scene whose file is missing or faulty
// says so once and plays on.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_content.h"
#include "game/game_manager.h"
#include "hairstyle/step_tables.h"
#include "hairstyle_steps.h"
#include "harness.h"

namespace game {
namespace {

using hairstyle::parseStepTables;
using hairstyle::StepKind;
using hairstyle::StepTables;
using nlohmann::json;

// Gives the whole file as one string. If the file can't be opened the result is empty, which the
// parser refuses, so the test then stops at its first assertion on the tables.
std::string contentStepFile() {
    std::ifstream in(std::filesystem::path(SALON_CONTENT_DIR) / "hairstyles" / "steps.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StepFile, TheContentsFileHoldsEveryStepOfTheFourStyles) {
    // The parser is told how many steps each style must have, with scene 1 at index 0. A file of
    // another length is therefore refused during parsing.
    std::array<int, 4> counts{};
    for (const testing::Style& s : testing::kStyles) counts[static_cast<size_t>(s.scene - 1)] = s.steps;
    std::string error;
    const std::optional<StepTables> tables = parseStepTables(contentStepFile(), counts, error);
    ASSERT_TRUE(tables) << error;
    for (const testing::Style& s : testing::kStyles) {
        const hairstyle::StepTable& t = tables->table(s.scene);
        // Has to be an ASSERT: row(k) gives null past the last step, and the loop below
        // dereferences it for each k up to s.steps.
        ASSERT_EQ(t.steps(), s.steps) << "scene " << s.scene;
        for (int k = 1; k <= s.steps; ++k) {
            SCOPED_TRACE("scene " + std::to_string(s.scene) + " step " + std::to_string(k));
            const hairstyle::StepRow& row = *t.row(k);
            // A step is a glide exactly when the literal table has an entry for it; a step without
            // one must be a turn.
            const auto glide = s.glides.find(k);
            ASSERT_EQ(row.kind, glide == s.glides.end() ? StepKind::Turn : StepKind::Glide);
            if (glide != s.glides.end()) {
                // As the code's own float literals had them.
                EXPECT_EQ(row.x, static_cast<float>(glide->second.x));
                EXPECT_EQ(row.y, static_cast<float>(glide->second.y));
            }
            EXPECT_EQ(t.label(k), "arrow_count" + std::to_string(testing::labelOf(s, k)));
            // The last step takes the closing sound whatever its number, so kStepSounds is read
            // only for the steps before it. Steps count from 1, the array from 0.
            EXPECT_EQ(tables->sound(k, s.steps), k == s.steps ? "snd13" : testing::kStepSounds[k - 1]);
        }
        EXPECT_EQ(t.row(s.steps + 1), nullptr);
        EXPECT_EQ(t.row(0), nullptr);
    }
}

// A small good file: styles of 2, 1, 1 and 1 steps.
const std::array<int, 4> kSmall{2, 1, 1, 1};
// Builds a fresh document on each call, so a case can edit its copy without touching the others.
// Style 1 glides and then turns; the other three have a single turn. One label run covers each
// style, and one entry in "sounds" is enough because the longest style has two steps and its
// second uses lastStepSound.
json smallFile() {
    json styles = json::array();
    for (int s = 1; s <= 4; ++s) {
        // json::array keeps the one-element list a JSON array, while the doubled braces around
        // "glide" make an object with one key.
        json steps = s == 1 ? json::array({json{{"glide", {1.5, -2}}}, "turn"}) : json::array({"turn"});
        styles.push_back({{"scene", "HairStyleScene" + std::to_string(s)},
                          {"steps", steps},
                          {"labels", json::array({json{{"steps", {1, s == 1 ? 2 : 1}}, {"add", 10}}})}});
    }
    return {{"sounds", {"snd1"}}, {"lastStepSound", "snd13"}, {"styles", styles}};
}

TEST(StepFile, ASmallFileReadsAsWritten) {
    std::string error;
    const std::optional<StepTables> t = parseStepTables(smallFile().dump(), kSmall, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->table(1).row(1)->kind, StepKind::Glide);
    EXPECT_EQ(t->table(1).row(1)->x, 1.5f);
    EXPECT_EQ(t->table(1).row(1)->y, -2.0f);
    EXPECT_EQ(t->table(1).row(2)->kind, StepKind::Turn);
    // The label is the step plus the run's "add": 2 + 10 gives 12.
    EXPECT_EQ(t->table(1).label(2), "arrow_count12");
    EXPECT_EQ(t->sound(1, 2), "snd1");
    EXPECT_EQ(t->sound(2, 2), "snd13");
    EXPECT_EQ(t->table(4).label(1), "arrow_count11");
}

// One way to spoil the small file. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits or underscores.
struct Faulty {
    const char* name;
    std::function<void(json&)> edit;
    // The complete message, compared exactly. Indices in its path count from 0, but step numbers
    // in its wording count from 1.
    std::string error;
};

// Returns a reference into the document, so edits made through it change the file under test and
// not a copy.
json& style1(json& f) { return f["styles"][0]; }

// Each edit starts from the good file. For example, ending style 1's label run at 1 instead of 2
// leaves step 2 bare, hence "no label for steps 2 to 2"; ending it at 3 passes the style's two
// steps.
const std::vector<Faulty> kFaulty{
    {"AnUnknownKey", [](json& f) { f["sound"] = f["sounds"]; },
     "/sound: unknown key (the keys are sounds, lastStepSound, styles)"},
    {"NoStyles", [](json& f) { f.erase("styles"); }, "no \"styles\""},
    {"ThreeStyles", [](json& f) { f["styles"].erase(3); }, "/styles: expected the 4 styles"},
    {"StylesOutOfOrder", [](json& f) { std::swap(f["styles"][1], f["styles"][2]); },
     "/styles/1/scene: expected \"HairStyleScene2\" (the styles in the order of their scenes)"},
    {"OneStepTooMany", [](json& f) { style1(f)["steps"].push_back("turn"); },
     "/styles/0/steps: HairStyleScene1 has 2 steps, the file 3"},
    {"OneStepTooFew", [](json& f) { style1(f)["steps"].erase(1); },
     "/styles/0/steps: HairStyleScene1 has 2 steps, the file 1"},
    {"AStepOfNoKind", [](json& f) { style1(f)["steps"][1] = "glide"; },
     "/styles/0/steps/1: expected \"turn\" or {\"glide\": [x, y]}"},
    {"AGlideWithOneCoordinate", [](json& f) { style1(f)["steps"][0]["glide"] = {1.5}; },
     "/styles/0/steps/0/glide: expected [x, y]"},
    {"AGlideToAName", [](json& f) { style1(f)["steps"][0]["glide"][1] = "up"; },
     "/styles/0/steps/0/glide/1: expected a number"},
    {"AGlideWithMore", [](json& f) { style1(f)["steps"][0]["speed"] = 2; },
     "/styles/0/steps/0/speed: unknown key (the keys are glide)"},
    {"LabelsLeaveTheLastStep", [](json& f) { style1(f)["labels"][0]["steps"][1] = 1; },
     "/styles/0/labels: no label for steps 2 to 2"},
    {"LabelsPastTheLastStep", [](json& f) { style1(f)["labels"][0]["steps"][1] = 3; },
     "/styles/0/labels/0/steps/1: expected a step from 1 to 2"},
    {"LabelsWithAGap",
     [](json& f) {
         // Step 2 is skipped, and step 3 also lies past the end of this two-step style. The
         // expected message fixes which of the two is reported: the break after the run before.
         style1(f)["labels"] = json::array({json{{"steps", {1, 1}}, {"add", 0}}, json{{"steps", {3, 3}}, {"add", 0}}});
     },
     "/styles/0/labels/1/steps/0: expected step 2, the step after the run before"},
    {"ALabelWithAddAndNumber", [](json& f) { style1(f)["labels"][0]["number"] = 4; },
     "/styles/0/labels/0: expected one of \"add\" and \"number\""},
    {"ALabelNumberThatIsNotWhole", [](json& f) { style1(f)["labels"][0]["add"] = 1.5; },
     "/styles/0/labels/0/add: expected a whole number"},
    {"TooFewSounds", [](json& f) { f["sounds"] = json::array(); },
     "/sounds: HairStyleScene1 needs a sound for each of its steps 1 to 1, the file has 0"},
    {"ASoundWithoutAName", [](json& f) { f["sounds"][0] = ""; }, "/sounds/0: expected a name"},
    {"NoLastStepSound", [](json& f) { f.erase("lastStepSound"); }, "no \"lastStepSound\""},
};

class StepFileFault : public ::testing::TestWithParam<Faulty> {};

// The edited document is written out as text and parsed again, so a case takes the same route as a
// real file.
TEST_P(StepFileFault, IsRefusedNamingWhereAndWhat) {
    json file = smallFile();
    GetParam().edit(file);
    std::string error;
    EXPECT_FALSE(parseStepTables(file.dump(), kSmall, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepFileFault, ::testing::ValuesIn(kFaulty),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepFile, TextThatIsNotJsonIsRefusedWithWhereItBreaks) {
    std::string error;
    EXPECT_FALSE(parseStepTables("{\"sounds\": [\"snd1\",\n", kSmall, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(parseStepTables("", kSmall, error));
    EXPECT_FALSE(error.empty());
}

// The scene plays on without its steps: one error line naming the file,
// a stroke that moves only the counters, and the way back still open.
struct Missing {
    const char* name;
    const char* text;  // nullptr: no file
    // The reason as it appears in the error line, between the file's path and the closing "no step
    // can be played".
    std::string why;
};

class HairStyleWithoutSteps : public ::testing::TestWithParam<Missing> {};

// The step file is changed before the game starts, and the content is declared before the game so
// that it outlives it.
TEST_P(HairStyleWithoutSteps, SaysSoOnceAndPlaysOn) {
    testing::FixtureContent content;
    const std::filesystem::path file = content.path() / "hairstyles" / "steps.json";
    std::filesystem::remove(file);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // scene reads it. With a null text the file stays removed.
    if (GetParam().text != nullptr) std::ofstream(file) << GetParam().text;
    testing::Game game(content.options("none"));
    // This counter is reached through Instance() and not through the new Game, so it is given a
    // known value before the scene starts.
    GameManager::Instance().dotchk1 = 0;
    ASSERT_TRUE(game.start("HairStyleScene1"));
    game.frame();
    const std::vector<testing::Event> errors = game.rec.of("log", {}, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].name, "HairStyleScene1: the step file \"" + file.string() +
                                  "\" cannot be used: " + GetParam().why + "; no step can be played");
    // A stroke: the counters move, nothing else.
    for (const char* part : {"guide_comb", "guide_dot1", "guide_dot2", "guide_dot3"}) {
        // The pointer stays down from the comb across the three dots, one frame on each, making a
        // single unbroken stroke.
        game.world().input().setPointer(true, apps::screenCentre(game.world(), game.get(part)));
        game.frame();
    }
    EXPECT_TRUE(game.rec.logged("Aa1"));
    EXPECT_FALSE(game.rec.logged("arrow_count1"));
    // Releases where the pointer already is, so letting go adds no movement. The 300 frames that
    // follow leave time for a step to show itself, and for the error to be repeated, before both
    // are ruled out.
    game.world().input().setPointer(false, game.world().input().pointerPosition());
    game.frames(300);
    EXPECT_EQ(game.rec.count("log", "moveeeess"), 0u);
    EXPECT_EQ(game.rec.count("log", {}, "error"), 1u);
    game.back(1);
    EXPECT_EQ(game.world().sceneName(), "HairSelectionScene");
}

// One case fails on reading and the other on content: its text is valid JSON but has no styles.
// Both must end in the same error line, differing only in the reason.
INSTANTIATE_TEST_SUITE_P(Files, HairStyleWithoutSteps,
                         ::testing::Values(Missing{"Missing", nullptr, "there is no such file"},
                                           Missing{"Faulty", R"({"sounds": [], "lastStepSound": "snd13"})",
                                                   "no \"styles\""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
