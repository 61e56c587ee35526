#include "driver/options.h"

#include <charconv>
#include <limits>
#include <vector>

#include "common/session.h"

namespace driver {

namespace {

template <class T>
bool parseUnsigned(std::string_view text, T& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

constexpr int kMaxFps = 100000;
constexpr int kMaxScreen = 32768;
constexpr double kMaxAdsDelay = 3600.0;

}  // namespace

std::string_view usage() {
    return "usage: salon-driver [--scene NAME] [--script FILE] [--frames N] [--fps N] [--trace FILE]\n"
           "                    [--data-dir DIR] [--content DIR] [--seed N] [--ads MODE] [--screen WxH]\n"
           "                    [--ads-delay SECONDS] [--video-result RESULT]\n"
           "  --scene NAME    first scene (default MainScene)\n"
           "  --script FILE   commands to play, one a line\n"
           "  --frames N      frames to run after the script (default 0 with a script, 600 without)\n"
           "  --fps N         simulated frame rate (default 60)\n"
           "  --trace FILE    where the JSON Lines trace goes (default standard output)\n"
           "  --data-dir DIR  where the stored integers live (default a temporary directory, removed at exit)\n"
           "  --content DIR   the content directory (default the project's content/)\n"
           "  --seed N        seeds every random source (default 1)\n"
           "  --ads MODE      fill (default), nofill, offline or none\n"
           "  --screen WxH    the simulated screen in pixels (default 720x1080)\n"
           "  --ads-delay S   seconds of game time from an ad load to its answer (default 1)\n"
           "  --video-result R  what network B reports for a shown video: finished (default), skipped, failed\n"
           "exit codes: 0 done; 1 an until-* limit passed or a target was not found;\n"
           "            2 bad arguments or script; 3 a scene failed to load; 5 the trace could not be written\n";
}

ParseResult parseOptions(std::span<const std::string_view> args, DriverOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") return ParseResult::Help;
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            error = "unexpected argument \"" + std::string(arg) + "\"";
            return ParseResult::Error;
        }
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        if (size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        static const std::vector<std::string_view> known = {"--scene", "--script",   "--frames",    "--fps",
                                                            "--trace", "--data-dir", "--content",   "--seed",
                                                            "--ads",   "--screen",   "--ads-delay", "--video-result"};
        bool isKnown = false;
        for (std::string_view k : known) isKnown = isKnown || k == name;
        if (!isKnown) {
            error = "unknown option \"" + std::string(name) + "\"";
            return ParseResult::Error;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return ParseResult::Error;
            }
            value = args[++i];
        }
        auto bad = [&](std::string_view what) {
            error = std::string(name) + ": \"" + std::string(value) + "\" is not " + std::string(what);
            return ParseResult::Error;
        };
        if (value.empty()) return bad("a value");

        if (name == "--scene") {
            o.scene = std::string(value);
        } else if (name == "--script") {
            o.script = std::filesystem::path(value);
        } else if (name == "--frames") {
            std::uint64_t n = 0;
            if (!parseUnsigned(value, n)) return bad("a number of frames (0 or more)");
            o.frames = n;
        } else if (name == "--fps") {
            int n = 0;
            if (!parseUnsigned(value, n) || n < 1 || n > kMaxFps) return bad("a frame rate (1 to 100000)");
            o.fps = n;
        } else if (name == "--trace") {
            o.trace = value == "-" ? std::filesystem::path() : std::filesystem::path(value);
        } else if (name == "--data-dir") {
            o.dataDirectory = std::filesystem::path(value);
        } else if (name == "--content") {
            o.contentDirectory = std::filesystem::path(value);
        } else if (name == "--seed") {
            std::uint64_t n = 0;
            if (!parseUnsigned(value, n)) return bad("a seed (a whole number, 0 or more)");
            o.seed = n;
        } else if (name == "--ads") {
            if (!apps::isAdsMode(value)) return bad("an ads mode (fill, nofill, offline or none)");
            o.ads = std::string(value);
        } else if (name == "--ads-delay") {
            double seconds = -1.0;
            const char* end = value.data() + value.size();
            auto [p, ec] = std::from_chars(value.data(), end, seconds);
            if (ec != std::errc() || p != end || !(seconds >= 0.0) || seconds > kMaxAdsDelay)
                return bad("a delay in seconds (0 to 3600)");
            o.adsDelay = seconds;
        } else if (name == "--video-result") {
            if (!engine::ads::parseShowResult(value, o.videoResult))
                return bad("a video result (finished, skipped or failed)");
        } else if (name == "--screen") {
            size_t x = value.find('x');
            int w = 0, h = 0;
            if (x == std::string_view::npos || !parseUnsigned(value.substr(0, x), w) ||
                !parseUnsigned(value.substr(x + 1), h) || w < 1 || h < 1 || w > kMaxScreen || h > kMaxScreen)
                return bad("a screen size WxH (such as 720x1080)");
            o.screenWidth = w;
            o.screenHeight = h;
        }
    }
    return ParseResult::Ok;
}

}  // namespace driver
