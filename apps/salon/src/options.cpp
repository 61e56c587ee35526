#include "options.h"

#include <charconv>
#include <limits>

#include "common/session.h"

namespace frontend {

namespace {

bool parseUnsigned(const std::string& text, std::uint64_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), w) || !parseUnsigned(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

std::string usage() {
    return "usage: salon [--scene NAME] [--script FILE] [--screenshot FILE] [--frames N]\n"
           "             [--data-dir DIR] [--content DIR] [--seed N] [--size WxH]\n"
           "             [--fullscreen] [--ads MODE] [--offline] [--fast] [--no-gate]\n"
           "  --ads MODE  the test ad networks: fill (default), nofill, offline or none\n"
           "  --offline   the device has no internet: the same as --ads offline\n"
           "  --no-gate   web addresses open at once, without the grown-up gate\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--fullscreen") {
            options.fullscreen = true;
        } else if (a == "--offline") {
            options.adsMode = "offline";
        } else if (a == "--ads") {
            if (!value(v)) return false;
            if (!apps::isAdsMode(v)) {
                error = "--ads needs fill, nofill, offline or none, not \"" + v + "\"";
                return false;
            }
            options.adsMode = v;
        } else if (a == "--fast") {
            options.fast = true;
        } else if (a == "--no-gate") {
            options.gate = false;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--scene needs a scene name";
                return false;
            }
            options.scene = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            options.script = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            options.screenshot = v;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            options.dataDirectory = v;
        } else if (a == "--content") {
            if (!value(v)) return false;
            options.contentDirectory = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parseUnsigned(v, options.seed)) {
                error = "--seed needs a whole number, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            std::uint64_t n = 0;
            if (!parseUnsigned(v, n)) {
                error = "--frames needs a whole number, not \"" + v + "\"";
                return false;
            }
            options.frames = n;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels (e.g. 540x810), not \"" + v + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace frontend
