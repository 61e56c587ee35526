/*
 * Matches program arguments against a table of option rows and writes the usage text from the same
 * kind of table. The argc/argv form drops the program name and hands on to the span form, which
 * walks the arguments once from left to right. For each it finds the row, settles the value and
 * calls the row's take, which stores the value or returns the end of an error message. hostOptions
 * builds rows that write straight into the caller's HostOptions, so that object must outlive the
 * table.
 */
#include "common/command_line.h"

#include <algorithm>
#include <charconv>

#include "common/session.h"

namespace apps {

namespace {

// The first row that matches wins. The empty-alias test keeps a row without an alias from matching
// an empty name.
const Option* findOption(std::span<const Option> options, std::string_view name) {
    for (const Option& o : options)
        if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
    return nullptr;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

ParseResult parseCommandLine(std::span<const std::string_view> args, std::span<const Option> options,
                             std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Help ends the parse at once: later arguments are not checked, but options to its left
        // have already been taken.
        if (arg == "--help" || arg == "-h") return ParseResult::Help;
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            error = "unexpected argument " + quoted(arg);
            return ParseResult::Error;
        }
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        // Splits at the first '=', so --script=a=b gives the value a=b. hasValue tells --seed=
        // (empty value) from --seed (value still to come).
        if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const Option* option = findOption(options, name);
        if (option == nullptr) {
            error = "unknown option " + quoted(name);
            return ParseResult::Error;
        }
        if (option->value.empty()) {
            if (hasValue) {
                error = std::string(name) + " takes no value";
                return ParseResult::Error;
            }
        } else if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return ParseResult::Error;
            }
            // The next argument is the value whatever it looks like: --scene --help names a scene
            // "--help". The increment keeps the loop from reading it again as an option.
            value = args[++i];
        }
        // An empty value is refused before take is called, so take sees empty text only for a
        // flag.
        std::string notA = !option->value.empty() && value.empty() ? std::string("a value") : option->take(value);
        if (!notA.empty()) {
            error = std::string(name) + ": " + quoted(value) + " is not " + notA;
            return ParseResult::Error;
        }
    }
    return ParseResult::Ok;
}

ParseResult parseCommandLine(int argc, const char* const* argv, std::span<const Option> options, std::string& error) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args, options, error);
}

std::string usageText(std::string_view program, std::span<const Option> options, std::string_view footer) {
    std::string text = "usage: " + std::string(program) + " [options]\n";
    std::vector<std::string> heads;
    size_t width = 0;
    for (const Option& o : options) {
        std::string head = "  " + std::string(o.name);
        if (!o.value.empty()) head += " " + std::string(o.value);
        width = std::max(width, head.size());
        heads.push_back(std::move(head));
    }
    for (size_t i = 0; i < options.size(); ++i) {
        text += heads[i] + std::string(width + 2 - heads[i].size(), ' ') + std::string(options[i].help);
        if (!options[i].alias.empty()) text += " (also " + std::string(options[i].alias) + ")";
        text += '\n';
    }
    // "  --help" has 8 characters, so width + 2 - 8 blanks line it up with the other rows: 10 when
    // the longest head is the 16 of "  --data-dir DIR". The test keeps the unsigned subtraction
    // from wrapping when the heads are short or there are none.
    text += "  --help" + std::string(width > 6 ? width - 6 : 0, ' ') + "this text\n";
    text += footer;
    return text;
}

// Fails on empty text, a sign, trailing characters or overflow. out can change even on failure:
// "12x" stores 12 before the end check fails.
bool parseWhole(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// The sign test matters more here, since from_chars accepts "-5" for an int. 3000000000 does not
// fit and fails.
bool parseWhole(std::string_view text, int& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Reads into locals, so width and height change together or not at all. "720x1080x2" fails because
// the part after the first x, "1080x2", is not a whole number.
bool parseScreenSize(std::string_view text, int max, int& width, int& height) {
    const size_t x = text.find('x');
    int w = 0;
    int h = 0;
    if (x == std::string_view::npos || !parseWhole(text.substr(0, x), w) || !parseWhole(text.substr(x + 1), h) ||
        w < 1 || h < 1 || w > max || h > max)
        return false;
    width = w;
    height = h;
    return true;
}

// The rows keep the help texts as views, so the strings behind them must live as long as the
// table.
std::vector<Option> hostOptions(HostOptions& o, const HostOptionHelp& help) {
    const std::string screenIs =
        "a screen size WxH (such as 720x1080, each side 1 to " + std::to_string(help.maxScreen) + ")";
    return {
        {"--scene",
         {},
         "NAME",
         "first scene (default MainScene)",
         [&o](std::string_view v) {
             o.scene = std::string(v);
             return std::string();
         }},
        {"--script",
         {},
         "FILE",
         "commands to play, one a line",
         [&o](std::string_view v) {
             o.script = std::filesystem::path(v);
             return std::string();
         }},
        {"--frames",
         {},
         "N",
         help.frames,
         [&o](std::string_view v) {
             // A local keeps frames unset until the whole value is good; a given 0 still differs
             // from no --frames.
             std::uint64_t n = 0;
             if (!parseWhole(v, n)) return std::string("a number of frames (0 or more)");
             o.frames = n;
             return std::string();
         }},
        {"--data-dir",
         {},
         "DIR",
         help.dataDirectory,
         [&o](std::string_view v) {
             o.dataDirectory = std::filesystem::path(v);
             return std::string();
         }},
        {"--content",
         {},
         "DIR",
         "the content directory (default the project's content/)",
         [&o](std::string_view v) {
             o.contentDirectory = std::filesystem::path(v);
             return std::string();
         }},
        {"--seed",
         {},
         "N",
         "seeds every random source (default 1)",
         [&o](std::string_view v) {
             if (!parseWhole(v, o.seed)) return std::string("a seed (a whole number, 0 or more)");
             return std::string();
         }},
        {"--ads",
         {},
         "MODE",
         "the test ad networks: fill (default), nofill, offline or none",
         [&o](std::string_view v) {
             if (!isAdsMode(v)) return std::string("an ads mode (fill, nofill, offline or none)");
             o.adsMode = std::string(v);
             return std::string();
         }},
        {"--screen", "--size", "WxH", help.screen,
         [&o, max = help.maxScreen, screenIs](std::string_view v) {
             return parseScreenSize(v, max, o.screenWidth, o.screenHeight) ? std::string() : screenIs;
         }},
    };
}

}  // namespace apps
