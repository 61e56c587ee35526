#pragma once

// The script language of the headless driver (and of the window front end):
// one command a line, parsed completely before any frame runs.
//
//     # comments start with '#' at the start of a line or after a blank
//     wait 1.5                 # run round(1.5 * fps) frames
//     frames 10                # run 10 frames
//     tap playbtn              # pointer down on the centre, up in the next frame
//     tap @exit_btns:3         # the first active object whose button is bound to exit_btns(3)
//     press comb1              # pointer down on the centre (one frame)
//     drag dot1 20             # pointer held, to dot1's centre in 20 frames (default 1)
//     drag 1.5,-2 20           # ... or to the world point (1.5, -2)
//     release                  # pointer up where it is (one frame)
//     back 3                   # back key held for 3 frames, then let go
//     until-scene SelectionScene 10
//     until-log Grid call      # the rest of the line; a last word that reads as a number is the limit
//     dump playbtn             # the target's state into the trace (no frame)
//
// Words are separated by blanks (spaces, tabs or carriage returns). A TARGET is the rest of the
// line, so object names may contain blanks ("Scene Comp_snd"); `drag` takes
// its optional FRAMES from the last word when that word is an integer.
// Numbers are plain decimals ("2", "0.5", "-1.25"); counts are integers.
//
// A host can add commands of its own (the window front end's `shot FILE`):
// name them in `extras`; they parse into CommandKind::Extra with the rest of
// the line in `text`, and the ScriptRunner hands them to the host.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace apps {

// TARGET: an object name, or `@handler` / `@handler:ARG`.
struct Target {
    enum class Kind { Name, Handler };
    Kind kind = Kind::Name;
    std::string name;             // the object name, or the handler name without '@'
    std::optional<int> argument;  // @handler:ARG; absent = any argument (or none)
    // As written in a script: `playbtn`, `@exit_btns:3`.
    std::string text() const;
};

enum class CommandKind { Wait, Frames, Tap, Press, Drag, Release, Back, UntilScene, UntilLog, Dump, Extra };

// The command word ("wait", "until-log", ...); "extra" for host commands.
std::string_view commandName(CommandKind kind);

// The default limit of until-scene and until-log, in seconds.
inline constexpr double kDefaultUntilLimit = 30.0;

struct Command {
    CommandKind kind = CommandKind::Frames;
    int line = 0;                       // 1-based line of the script; 0 for commands a host adds
    double seconds = 0;                 // wait SECONDS; the until-* limit
    int count = 0;                      // frames N, back FRAMES, drag FRAMES
    Target target;                      // tap, press, dump, and drag to a target
    std::optional<engine::Vec2> point;  // drag to a world point X,Y (then `target` is unused)
    std::string text;                   // until-scene NAME, until-log TEXT, an extra command's rest of line
    std::string word;                   // the command word as written (an extra command's name)
};

struct Script {
    std::vector<Command> commands;
};

struct ScriptError {
    int line = 0;  // 0: not about one line (an unreadable file)
    std::string message;
    // "FILE line N: message" (or "FILE: message" for line 0).
    std::string describe(std::string_view file) const;
};

// A command a host adds to the language.
struct ExtraCommand {
    std::string name;           // e.g. "shot"
    bool needsArgument = true;  // true: the rest of the line is required; false: forbidden
};

// Parses a whole script. On the first bad line returns false with `error`
// naming it; `script` is then left empty.
bool parseScript(std::string_view text, Script& script, ScriptError& error,
                 const std::vector<ExtraCommand>& extras = {});

// The largest script file (the game's playthroughs are tens of kilobytes).
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;

// Reads and parses a script file, which must be a regular file (a link to
// one is followed) of at most kMaxScriptBytes; a read that fails is an error.
bool readScriptFile(const std::filesystem::path& file, Script& script, ScriptError& error,
                    const std::vector<ExtraCommand>& extras = {});

}  // namespace apps
