/*
 * Turns the step file's JSON text into checked tables and answers lookups by scene and step.
 * Parsing runs top down: the root first, then the sounds, then each style's rows and label runs,
 * and the first fault found is thrown as a FileFault that carries its place in the file.
 * parseStepTables turns that into an error string, so a caller gets complete tables or none.
 * loadedStepTables reads the file and keeps the outcome, tables or error, with the world. The
 * lookups number steps and scenes from 1 and rely on the runs and counts checked here.
 */
#include "hairstyle/step_tables.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/world.h"
#include "hairstyle/hair_style_scene.h"

namespace game::hairstyle {

namespace {

using nlohmann::json;

// A fault of the file: where (a JSON pointer) and what.
struct FileFault {
    // A JSON pointer such as "/styles/0/steps/2"; empty when the fault is in the root object.
    std::string where;
    std::string what;
};

// Does not return, so the checks below can use the value straight after a failed test without an
// else branch.
[[noreturn]] void fault(const std::string& where, std::string what) { throw FileFault{where, std::move(what)}; }

std::string at(const std::string& where, std::string_view key) { return where + "/" + std::string(key); }
std::string at(const std::string& where, size_t index) { return where + "/" + std::to_string(index); }

// The object's keys must be among `known`; returns the member `key`, which
// must be there.
const json& member(const json& object, const std::string& where, std::string_view key) {
    // Callers run onlyKeys first, which makes sure this is an object. The reference returned
    // points into the parsed document and is good only while that lives.
    const auto it = object.find(key);
    if (it == object.end()) fault(where, "no \"" + std::string(key) + "\"");
    return *it;
}
void onlyKeys(const json& object, const std::string& where, std::initializer_list<std::string_view> known) {
    // Checked before the keys are walked, so an array or a plain value gives this message and not
    // an unknown key.
    if (!object.is_object()) fault(where, "expected an object");
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (std::string_view k : known) found = found || k == key;
        if (found) continue;
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        fault(at(where, key), "unknown key (the keys are " + list + ")");
    }
}

const json& array(const json& value, const std::string& where) {
    if (!value.is_array()) fault(where, "expected an array");
    return value;
}
std::string text(const json& value, const std::string& where) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) fault(where, "expected a name");
    return value.get<std::string>();
}
int integer(const json& value, const std::string& where) {
    if (!value.is_number_integer()) fault(where, "expected a whole number");
    const auto n = value.get<long long>();
    // The range is tested on the wide value, before the cast to int. The bound also keeps a step
    // number plus `add` well inside an int.
    if (n < -1000000 || n > 1000000) fault(where, "out of range");
    return static_cast<int>(n);
}
float coordinate(const json& value, const std::string& where) {
    if (!value.is_number()) fault(where, "expected a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::abs(v) > 1.0e6) fault(where, "out of range");
    return static_cast<float>(v);
}

// "turn", or {"glide": [x, y]}.
StepRow stepRow(const json& value, const std::string& where) {
    // An empty StepRow already means Turn with x and y at zero.
    if (value.is_string() && value.get_ref<const std::string&>() == "turn") return {};
    if (!value.is_object()) fault(where, "expected \"turn\" or {\"glide\": [x, y]}");
    onlyKeys(value, where, {"glide"});
    const std::string g = at(where, "glide");
    const json& point = array(member(value, where, "glide"), g);
    if (point.size() != 2) fault(g, "expected [x, y]");
    return {StepKind::Glide, coordinate(point[0], at(g, 0)), coordinate(point[1], at(g, 1))};
}

// {"steps": [first, last], "add": n} or {"steps": [first, last], "number": n};
// the runs follow each other from step 1 to the last.
std::vector<LabelRule> labelRules(const json& value, const std::string& where, int steps) {
    std::vector<LabelRule> rules;
    int next = 1;
    // array() runs in the loop condition, so a value that is not an array is refused before
    // value[i] is reached.
    for (size_t i = 0; i < array(value, where).size(); ++i) {
        const std::string w = at(where, i);
        const json& rule = value[i];
        onlyKeys(rule, w, {"steps", "add", "number"});
        const std::string s = at(w, "steps");
        const json& run = array(member(rule, w, "steps"), s);
        if (run.size() != 2) fault(s, "expected [first, last]");
        LabelRule r;
        r.first = integer(run[0], at(s, 0));
        r.last = integer(run[1], at(s, 1));
        // Each run must start right after the one before, which rules out gaps and overlaps. With
        // 7 steps, the runs [1, 3] and [4, 7] move `next` from 1 to 4 to 8.
        if (r.first != next)
            fault(at(s, 0), "expected step " + std::to_string(next) + ", the step after the run before");
        if (r.last < r.first || r.last > steps)
            fault(at(s, 1), "expected a step from " + std::to_string(r.first) + " to " + std::to_string(steps));
        const bool add = rule.contains("add");
        // The two flags are equal when both keys are there or neither is; both cases are refused.
        if (add == rule.contains("number")) fault(w, "expected one of \"add\" and \"number\"");
        if (add)
            r.add = integer(rule["add"], at(w, "add"));
        else
            r.fixed = integer(rule["number"], at(w, "number"));
        rules.push_back(r);
        next = r.last + 1;
    }
    // The runs must reach the last step: if they end at 5 of 7, `next` is 6 and the fault names
    // steps 6 to 7.
    if (next <= steps) fault(where, "no label for steps " + std::to_string(next) + " to " + std::to_string(steps));
    return rules;
}

StepTable styleTable(const json& value, const std::string& where, int scene, int steps) {
    onlyKeys(value, where, {"scene", "steps", "labels"});
    const std::string name = "HairStyleScene" + std::to_string(scene);
    // The name must match the position in the array, so two swapped styles are reported instead of
    // giving each scene the other's steps.
    if (text(member(value, where, "scene"), at(where, "scene")) != name)
        fault(at(where, "scene"), "expected \"" + name + "\" (the styles in the order of their scenes)");
    StepTable table;
    const std::string s = at(where, "steps");
    const json& rows = array(member(value, where, "steps"), s);
    // The scene's own step count is the measure, so row() has an entry for every step the scene
    // plays.
    if (rows.size() != static_cast<size_t>(steps))
        fault(s, name + " has " + std::to_string(steps) + " steps, the file " + std::to_string(rows.size()));
    for (size_t k = 0; k < rows.size(); ++k) table.rows.push_back(stepRow(rows[k], at(s, k)));
    table.labels = labelRules(member(value, where, "labels"), at(where, "labels"), steps);
    return table;
}

StepTables stepTables(const json& root, std::span<const int, kHairStyles> stepCounts) {
    onlyKeys(root, "", {"sounds", "lastStepSound", "styles"});
    StepTables tables;
    const json& sounds = array(member(root, "", "sounds"), "/sounds");
    // The sounds are read before the styles because the check at the end of the style loop needs
    // their number.
    for (size_t k = 0; k < sounds.size(); ++k) tables.sounds.push_back(text(sounds[k], at("/sounds", k)));
    tables.lastStepSound = text(member(root, "", "lastStepSound"), "/lastStepSound");
    const json& styles = array(member(root, "", "styles"), "/styles");
    if (styles.size() != kHairStyles) fault("/styles", "expected the " + std::to_string(kHairStyles) + " styles");
    for (int scene = 1; scene <= kHairStyles; ++scene) {
        const int steps = stepCounts[static_cast<size_t>(scene - 1)];
        tables.styles[static_cast<size_t>(scene - 1)] = styleTable(
            styles[static_cast<size_t>(scene - 1)], at("/styles", static_cast<size_t>(scene - 1)), scene, steps);
        // Every step but the last plays its row of the sounds.
        if (tables.sounds.size() + 1 < static_cast<size_t>(steps))
            fault("/sounds", "HairStyleScene" + std::to_string(scene) + " needs a sound for each of its steps 1 to " +
                                 std::to_string(steps - 1) + ", the file has " + std::to_string(tables.sounds.size()));
    }
    return tables;
}

std::string readFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // With the error code argument a failed lookup gives false instead of throwing; a directory
    // ends up here too.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "there is no such file";
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) error = "it cannot be read";
    return text.str();
}

}  // namespace

const StepRow* StepTable::row(int step) const {
    // A step out of range gives nullptr here, while label() and sound() throw for one they cannot
    // place.
    if (step < 1 || step > steps()) return nullptr;
    return &rows[static_cast<size_t>(step - 1)];
}

std::string StepTable::label(int step) const {
    // The runs do not overlap, so at most one fits. For step 5 in a run with first 4, last 7 and
    // add 1, the label is "arrow_count6"; with `fixed` set to 9, it is "arrow_count9" for the
    // whole run.
    for (const LabelRule& rule : labels)
        if (step >= rule.first && step <= rule.last)
            return "arrow_count" + std::to_string(rule.fixed ? *rule.fixed : step + rule.add);
    throw std::out_of_range("no log label for step " + std::to_string(step));
}

const StepTable& StepTables::table(int scene) const {
    if (scene < 1 || scene > kHairStyles) throw std::out_of_range("no hairstyle scene " + std::to_string(scene));
    return styles[static_cast<size_t>(scene - 1)];
}

std::string_view StepTables::sound(int step, int steps) const {
    // Tested before the bounds, because the last step may have no entry in `sounds`. With 7 steps
    // and 6 sounds, step 7 gives lastStepSound and step 6 gives sounds[5]. The view returned
    // points into these tables.
    if (step == steps) return lastStepSound;
    if (step < 1 || step > static_cast<int>(sounds.size()))
        throw std::out_of_range("no step sound for step " + std::to_string(step));
    return sounds[static_cast<size_t>(step - 1)];
}

std::optional<StepTables> parseStepTables(std::string_view text, std::span<const int, kHairStyles> stepCounts,
                                          std::string& error) {
    error.clear();
    try {
        // The parsed document is a temporary that lasts until stepTables returns; this is enough,
        // since the tables hold copies of its strings.
        return stepTables(json::parse(text), stepCounts);
    } catch (const json::parse_error& e) {
        error = e.what();
    } catch (const FileFault& f) {
        // A fault in the root has no place to name, so the colon is left out as well.
        error = (f.where.empty() ? "" : f.where + ": ") + f.what;
    }
    return std::nullopt;
}

const LoadedStepTables& loadedStepTables(engine::World& world) {
    struct Loaded {
        bool read = false;
        LoadedStepTables result;
    };
    Loaded& loaded = world.hostService<Loaded>();
    if (loaded.read) return loaded.result;
    // Set before the reading starts, so a file that failed is not tried again; later calls return
    // the same error.
    loaded.read = true;
    const std::filesystem::path file = world.contentDirectory() / kStepFile;
    std::string error;
    const std::string text = readFile(file, error);
    std::array<int, kHairStyles> counts{};
    // The counts come from the scenes' own rows, so a file that disagrees with them is refused as
    // a whole.
    for (int scene = 1; scene <= kHairStyles; ++scene)
        counts[static_cast<size_t>(scene - 1)] = hairStyleMember(scene).steps;
    // Parsing is skipped after a failed read, because parseStepTables clears `error` first and the
    // reason would be lost.
    if (error.empty()) loaded.result.tables = parseStepTables(text, counts, error);
    if (!loaded.result.tables) loaded.result.error = "the step file \"" + file.string() + "\" cannot be used: " + error;
    return loaded.result;
}

}  // namespace game::hairstyle
