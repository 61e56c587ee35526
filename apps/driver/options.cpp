/*
 * Describes the driver's own options as rows added to the shared host options, and has the common
 * parser and usage printer work from that one table. Each row added here checks its text, stores
 * the value in the DriverOptions given to table and returns an empty string, or else returns the
 * words for what was expected.
 */
#include "driver/options.h"

#include <charconv>
#include <vector>

namespace driver {

namespace {

// The refusal texts in the rows below spell out the frame rate and delay limits, so they must
// change together with these constants.
constexpr int kMaxFps = 100000;
constexpr int kMaxScreen = 32768;
constexpr double kMaxAdsDelay = 3600.0;

constexpr std::string_view kExitCodes =
    "exit codes: 0 done; 1 an until-* limit passed or a target was not found;\n"
    "            2 bad arguments or script; 3 a scene failed to load; 4 an internal error;\n"
    "            5 the trace could not be written; 128+N stopped by signal N\n";

// The rows capture o by reference, so it must outlive the returned table.
std::vector<apps::Option> table(DriverOptions& o) {
    std::vector<apps::Option> rows = apps::hostOptions(
        o, {.frames = "frames to run after the script (default 0 with a script, 600 without)",
            .dataDirectory = "where the stored integers live (default a temporary directory, removed at exit)",
            .screen = "the simulated screen in pixels (default 720x1080)",
            .maxScreen = kMaxScreen});
    rows.push_back({"--fps", {}, "N", "simulated frame rate (default 60)", [&o](std::string_view v) {
                        int n = 0;
                        if (!apps::parseWhole(v, n) || n < 1 || n > kMaxFps)
                            return std::string("a frame rate (1 to 100000)");
                        o.fps = n;
                        return std::string();
                    }});
    rows.push_back(
        {"--trace", {}, "FILE", "where the JSON Lines trace goes (default standard output)", [&o](std::string_view v) {
             // An empty path stands for standard output, so "-" is stored as one.
             o.trace = v == "-" ? std::filesystem::path() : std::filesystem::path(v);
             return std::string();
         }});
    rows.push_back({"--ads-delay",
                    {},
                    "S",
                    "seconds of game time from an ad load to its answer (default 1)",
                    [&o](std::string_view v) {
                        double seconds = -1.0;
                        const char* end = v.data() + v.size();
                        auto [p, ec] = std::from_chars(v.data(), end, seconds);
                        // The whole text must be a number: "1s" stops before end and is refused.
                        // The negated comparison also refuses "nan", for which seconds < 0.0 would
                        // be false.
                        if (ec != std::errc() || p != end || !(seconds >= 0.0) || seconds > kMaxAdsDelay)
                            return std::string("a delay in seconds (0 to 3600)");
                        o.adsDelay = seconds;
                        return std::string();
                    }});
    rows.push_back({"--video-result",
                    {},
                    "R",
                    "what network B reports for a shown video: finished (default), skipped, failed",
                    [&o](std::string_view v) {
                        if (!engine::ads::parseShowResult(v, o.videoResult))
                            return std::string("a video result (finished, skipped or failed)");
                        return std::string();
                    }});
    return rows;
}

}  // namespace

std::string usage() {
    // The rows need an object to refer to even when only their texts are wanted.
    DriverOptions unused;
    return apps::usageText("salon-driver", table(unused), kExitCodes);
}

ParseResult parseOptions(std::span<const std::string_view> args, DriverOptions& o, std::string& error) {
    return apps::parseCommandLine(args, table(o), error);
}

}  // namespace driver
