#pragma once

// The command line both front ends read, and the options they share.
//
// `--opt VALUE` and `--opt=VALUE` are both accepted; a flag takes no value; a
// repeated option takes its last value; `--help` (or `-h`) asks for the
// usage. Each host lists its options in a table of `Option`s: the ones both
// hosts have come from hostOptions() below, so that they have one name, one
// meaning and one message in both; the host adds its own rows.
//
// Nothing here touches the process (no exit, no printing, no environment),
// so a browser's main can call it with its own argument list.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace apps {

// The exit codes of both front ends (their READMEs list them for scripts).
enum class ExitCode : int {
    Ok = 0,            // done: the script and the frames after it, or the game quit
    ScriptFailed = 1,  // an until-* limit passed, a target or a host command failed
    BadArguments = 2,  // bad options or script, found before any frame runs
    SceneFailed = 3,   // a scene failed to load
    HostFailed = 4,    // the host could not go on: an internal error (driver), no window or renderer (window)
    WriteFailed = 5,   // the trace (driver) or the screenshot (window) could not be written
};
constexpr int exitCode(ExitCode code) { return static_cast<int>(code); }
// 128 + N: stopped by signal N, as a shell reports it.
constexpr int exitCodeOfSignal(int signal) { return 128 + signal; }

// One row of a host's command line.
struct Option {
    std::string_view name;   // "--screen"
    std::string_view alias;  // another spelling kept working for old scripts ("--size"); empty: none
    std::string_view value;  // the value's name in the usage ("WxH"); empty: a flag, which takes none
    std::string_view help;   // its line in the usage
    // Takes the value (empty for a flag). Returns what a bad value is not
    // ("a frame rate (1 to 100000)"), or empty when the value was taken.
    std::function<std::string(std::string_view value)> take;
};

enum class ParseResult { Ok, Help, Error };

// `args` excludes the program name. On Error, `error` says what is wrong:
//   unknown option "--x" / unexpected argument "x" / --fps needs a value /
//   --fps: "0" is not a frame rate (1 to 100000)
ParseResult parseCommandLine(std::span<const std::string_view> args, std::span<const Option> options,
                             std::string& error);
ParseResult parseCommandLine(int argc, const char* const* argv, std::span<const Option> options, std::string& error);

// "usage: PROGRAM [options]" and a line per option, then `footer`; ends in a newline.
std::string usageText(std::string_view program, std::span<const Option> options, std::string_view footer = {});

// --- values --------------------------------------------------------------------

// A whole number, 0 or more, in decimal without a sign.
bool parseWhole(std::string_view text, std::uint64_t& out);
bool parseWhole(std::string_view text, int& out);
// WIDTHxHEIGHT, each 1 to `max`.
bool parseScreenSize(std::string_view text, int max, int& width, int& height);

// --- what both hosts have --------------------------------------------------------

struct HostOptions {
    std::string scene = "MainScene";
    std::filesystem::path script;            // empty: no script
    std::optional<std::uint64_t> frames;     // frames to run (after the script, with one)
    std::filesystem::path dataDirectory;     // empty: the host's default
    std::filesystem::path contentDirectory;  // empty: the project's content/
    std::uint64_t seed = 1;
    std::string adsMode = "fill";  // the test ad networks: fill, nofill, offline, or none
    int screenWidth = 720;         // the screen in pixels (the window's size, the driver's simulated screen)
    int screenHeight = 1080;
};

// The rows for HostOptions: --scene, --script, --frames, --data-dir,
// --content, --seed, --ads and --screen (also spelled --size) up to
// `maxScreen` pixels a side. `framesHelp`, `dataDirHelp` and `screenHelp`
// say what the host does with them and their defaults.
struct HostOptionHelp {
    std::string_view frames;
    std::string_view dataDirectory;
    std::string_view screen;
    int maxScreen = 16384;
};
std::vector<Option> hostOptions(HostOptions& options, const HostOptionHelp& help);

}  // namespace apps
