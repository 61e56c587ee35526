/*
 * Builds one table of command-line rows whose actions write straight into an Options object, and
 * uses it both to parse arguments and to print the help text. Parsing binds the rows to the
 * caller's object, while usage() binds them to a throwaway one, so the help cannot drift from what
 * is accepted. The rows hold references, so the object must outlive its table.
 */
#include "options.h"

namespace frontend {

namespace {

constexpr int kMaxWindow = 16384;

std::vector<apps::Option> table(Options& o) {
    std::vector<apps::Option> rows = apps::hostOptions(
        o, {.frames = "run N frames and stop (with a script: after it)",
            .dataDirectory = "where the stored integers live (default the user's data directory for salon)",
            .screen = "the window's size in screen coordinates (default 540x810)",
            .maxScreen = kMaxWindow});
    // Captures the field by reference and the value by copy, so one helper serves switches that
    // set a field and, as with gate, those that clear it.
    const auto flag = [](bool& target, bool value) {
        return [&target, value](std::string_view) {
            target = value;
            return std::string();
        };
    };
    rows.push_back(
        {"--screenshot", {}, "FILE", "when the run ends, write the last frame as a PNG", [&o](std::string_view v) {
             o.screenshot = std::filesystem::path(v);
             return std::string();
         }});
    rows.push_back({"--fullscreen", {}, {}, "fill the screen", flag(o.fullscreen, true)});
    rows.push_back(
        {"--offline", {}, {}, "the device has no internet: the same as --ads offline", [&o](std::string_view) {
             o.adsMode = "offline";
             return std::string();
         }});
    rows.push_back({"--fast", {}, {}, "do not wait on the clock between frames (scripted runs)", flag(o.fast, true)});
    rows.push_back({"--no-gate", {}, {}, "web addresses open at once, without the grown-up gate", flag(o.gate, false)});
    return rows;
}

}  // namespace

std::string usage() {
    Options unused;
    return apps::usageText("salon", table(unused));
}

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    switch (apps::parseCommandLine(views, table(options), error)) {
        // Help also counts as success, so the caller has to look at options.help before it starts
        // a run.
        case apps::ParseResult::Help:
            options.help = true;
            return true;
        case apps::ParseResult::Error:
            return false;
        case apps::ParseResult::Ok:
            break;
    }
    return true;
}

}  // namespace frontend
