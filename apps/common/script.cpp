/*
 * Reads a script file into memory and turns it into a list of commands, one a line. readScriptFile
 * loads the bytes and passes them to parseScript, which cuts comments and blanks and splits each
 * line into a word and its rest. A LineParser made for that line looks the word up in kCommands,
 * then among the host's extra commands, and the matching reader fills the Command. The work is
 * done on views into the text, with strings copied only into results and messages. The first bad
 * line ends the parse and leaves no commands.
 */
#include "common/script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/number_text.h"
#include "engine/short_text.h"

namespace apps {

namespace {

// A carriage return (a line ending written on another system) is a blank
// like any other, also before a '#'.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts a comment: '#' at the start of the line or after a blank.
std::string_view stripComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // A '#' inside a word stays, so "tap Item#2" keeps its whole name.
        if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

// The number must use up the whole word, and infinities and NaN are refused, so later range checks
// need only compare with a limit.
bool parseNumber(std::string_view word, double& out) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    const char* p = nullptr;
    return engine::readNumber(word, out, p) && p == end && std::isfinite(out);
}

// Takes a leading '-' but no '+', as from_chars does. A value too large for long long fails
// instead of wrapping.
bool parseInteger(std::string_view word, long long& out) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && p == end;
}

// The last blank-separated word of `s` (trimmed) and what comes before it.
bool splitLastWord(std::string_view s, std::string_view& before, std::string_view& last) {
    // Scans back from the end, so s must have no trailing blank or last would be empty. "Level
    // done 5" gives "Level done" and "5". With a single word it returns false and leaves both
    // outputs as they were.
    size_t i = s.size();
    while (i > 0 && !isBlank(s[i - 1])) --i;
    if (i == 0) return false;  // one word only
    last = s.substr(i);
    before = trim(s.substr(0, i));
    return true;
}

// Counts the steps from blank to non-blank, so a run of blanks does not add words.
size_t wordCount(std::string_view s) {
    size_t n = 0;
    bool in = false;
    for (char c : s) {
        if (isBlank(c)) {
            in = false;
        } else if (!in) {
            in = true;
            ++n;
        }
    }
    return n;
}

// A word of the script as a message echoes it: cut short.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    out += engine::shortText(s);
    out += '"';
    return out;
}

// Lives for one line. It holds views into the script text and a reference to the caller's error,
// so both must outlive it. Each reader returns true when the command is filled, or false through
// fail, which has then set the error.
class LineParser {
public:
    LineParser(int line, std::string_view word, std::string_view rest, ScriptError& error)
        : line_(line), word_(word), rest_(rest), error_(error) {}

    // Returns false so that a reader can report and leave in one statement.
    bool fail(const std::string& message) {
        error_.line = line_;
        error_.message = message;
        return false;
    }

    bool noArgument() {
        if (!rest_.empty()) return fail(std::string(word_) + " takes no argument, found " + quoted(rest_));
        return true;
    }

    // Without '@' the whole text is the name, blanks included, so "tap Play Button" has one
    // target. With it, "@onTap:3" gives the handler onTap and argument 3, while "@onTap" leaves
    // the argument unset.
    bool target(std::string_view text, Target& out) {
        if (text.empty()) return fail(std::string(word_) + " needs a TARGET");
        if (text.front() != '@') {
            out.kind = Target::Kind::Name;
            out.name = std::string(text);
            return true;
        }
        std::string_view handler = text.substr(1);
        out.kind = Target::Kind::Handler;
        // The first colon splits, so "@onTap:a:3" fails on the argument "a:3", and "@onTap:" fails
        // on an empty one.
        size_t colon = handler.find(':');
        if (colon != std::string_view::npos) {
            std::string_view arg = handler.substr(colon + 1);
            handler = handler.substr(0, colon);
            long long value = 0;
            // Read as long long and then checked against int, so 3000000000 is an error and the
            // cast below cannot change the value.
            if (!parseInteger(arg, value) || value < std::numeric_limits<int>::min() ||
                value > std::numeric_limits<int>::max())
                return fail(std::string(word_) + ": the handler argument in " + quoted(text) + " is not an integer");
            out.argument = static_cast<int>(value);
        }
        if (handler.empty()) return fail(std::string(word_) + ": " + quoted(text) + " names no handler");
        for (char c : handler) {
            if (isBlank(c)) return fail(std::string(word_) + ": the handler name in " + quoted(text) + " has a blank");
        }
        out.name = std::string(handler);
        return true;
    }

    // When the text is empty and not required, out keeps the value the caller gave it.
    bool seconds(std::string_view text, double& out, bool required) {
        if (text.empty()) {
            if (required) return fail(std::string(word_) + " needs SECONDS");
            return true;
        }
        // Counting words first gives "1 2" a message about one number instead of one about a
        // malformed number.
        if (wordCount(text) != 1)
            return fail(std::string(word_) + " takes one number of seconds, found " + quoted(text));
        if (!parseNumber(text, out))
            return fail(std::string(word_) + ": " + quoted(text) + " is not a number of seconds");
        if (out < 0) return fail(std::string(word_) + ": seconds must not be negative, found " + quoted(text));
        return true;
    }

    // Accepts minimum up to the largest int. The parameter what names the value in the messages.
    bool count(std::string_view text, int& out, int minimum, const char* what) {
        if (text.empty()) return fail(std::string(word_) + " needs " + what);
        if (wordCount(text) != 1) return fail(std::string(word_) + " takes one " + what + ", found " + quoted(text));
        long long value = 0;
        if (!parseInteger(text, value))
            return fail(std::string(word_) + ": " + quoted(text) + " is not a whole number");
        if (value < minimum || value > std::numeric_limits<int>::max())
            return fail(std::string(word_) + ": " + what + " must be at least " + std::to_string(minimum) + ", found " +
                        quoted(text));
        out = static_cast<int>(value);
        return true;
    }

    // TEXT [SECONDS]: a last word that reads as a number is the limit.
    bool textAndLimit(std::string_view text, Command& c, const char* what) {
        if (text.empty()) return fail(std::string(word_) + " needs " + what);
        // The default is set first and replaced only when a limit is found.
        c.seconds = kDefaultUntilLimit;
        std::string_view before, last;
        double limit = 0;
        // "Level loaded 30" waits for "Level loaded" with a limit of 30. A lone "30" is the text,
        // since there is no word before it. Text that itself ends in a number needs an explicit
        // limit after it: "Score 5 10" looks for "Score 5".
        if (splitLastWord(text, before, last) && parseNumber(last, limit)) {
            if (limit < 0) return fail(std::string(word_) + ": the limit must not be negative, found " + quoted(last));
            c.seconds = limit;
            text = before;
        }
        c.text = std::string(text);
        return true;
    }

    // The command of this line: the table's row of its word, else an extra
    // command of the host's.
    bool parse(Command& c, const std::vector<ExtraCommand>& extras);

    // The readers of the table's rows: each reads the rest of the line.
    bool readWait(Command& c) { return seconds(rest_, c.seconds, true); }
    // Zero frames is accepted here, whereas back needs at least one.
    bool readFrames(Command& c) { return count(rest_, c.count, 0, "N"); }
    bool readTarget(Command& c) { return target(rest_, c.target); }
    bool readRelease(Command&) { return noArgument(); }
    bool readBack(Command& c) { return count(rest_, c.count, 1, "FRAMES"); }
    bool readUntilLog(Command& c) { return textAndLimit(rest_, c, "TEXT"); }

    // TO [FRAMES]: TO is a world point X,Y or a TARGET.
    bool readDrag(Command& c) {
        // One frame unless the line gives a count.
        c.count = 1;
        if (rest_.empty()) return fail("drag needs TO (a TARGET or a world point X,Y)");
        std::string_view to = rest_;
        std::string_view before, last;
        long long frames = 0;
        // A last word that reads as an integer is the frame count: "100,200 30" drags to the point
        // 100,200 over 30 frames. In a lone "100,200" there is no earlier word to split off, so
        // the whole text is TO.
        if (splitLastWord(rest_, before, last) && parseInteger(last, frames)) {
            if (frames < 1 || frames > std::numeric_limits<int>::max())
                return fail("drag: FRAMES must be at least 1, found " + quoted(last));
            c.count = static_cast<int>(frames);
            to = before;
        }
        // The point is tried first, so a target whose name reads as two numbers with a comma is
        // taken as a point.
        if (std::optional<engine::Vec2> point = worldPoint(to)) {
            c.point = *point;
            return true;
        }
        return target(to, c.target);
    }

    bool readUntilScene(Command& c) {
        if (rest_.empty()) return fail("until-scene needs NAME");
        // Checked before textAndLimit, which would accept a text of several words.
        if (wordCount(rest_) > 2) return fail("until-scene takes NAME and an optional limit, found " + quoted(rest_));
        if (!textAndLimit(rest_, c, "NAME")) return false;
        std::string_view name, last;
        // Two words left here mean the second did not read as a limit: "Game 5" was reduced to
        // "Game", but "Game five" is still whole, and the message names "five".
        if (wordCount(c.text) != 1 && splitLastWord(c.text, name, last))
            return fail("until-scene: " + quoted(last) + " is not a number of seconds");
        return true;
    }

    bool readExtra(Command& c, const ExtraCommand& extra) {
        if (extra.needsArgument && rest_.empty()) return fail(std::string(word_) + " needs an argument");
        // rest_ is not empty here, so noArgument is sure to fail and supplies the message.
        if (!extra.needsArgument && !rest_.empty()) return noArgument();
        c.text = std::string(rest_);
        return true;
    }

    // "X,Y" with two numbers, else nothing.
    static std::optional<engine::Vec2> worldPoint(std::string_view text) {
        // Exactly one comma is needed. Text that does not fit gives nullopt without setting an
        // error, as the caller then tries it as a target.
        const size_t comma = text.find(',');
        if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
        double x = 0, y = 0;
        if (!parseNumber(text.substr(0, comma), x) || !parseNumber(text.substr(comma + 1), y)) return std::nullopt;
        return engine::Vec2{static_cast<float>(x), static_cast<float>(y)};
    }

private:
    int line_;
    std::string_view word_;
    std::string_view rest_;
    ScriptError& error_;
};

// Ties a word to its kind and to the member function that reads the rest of its line.
struct CommandRow {
    std::string_view word;
    CommandKind kind;
    bool (LineParser::*read)(Command&);
};

// Words that take the same argument share a reader. A new built-in command needs a row here and a
// case in commandName.
constexpr CommandRow kCommands[] = {
    {"wait", CommandKind::Wait, &LineParser::readWait},
    {"frames", CommandKind::Frames, &LineParser::readFrames},
    {"tap", CommandKind::Tap, &LineParser::readTarget},
    {"press", CommandKind::Press, &LineParser::readTarget},
    {"dump", CommandKind::Dump, &LineParser::readTarget},
    {"drag", CommandKind::Drag, &LineParser::readDrag},
    {"release", CommandKind::Release, &LineParser::readRelease},
    {"back", CommandKind::Back, &LineParser::readBack},
    {"until-scene", CommandKind::UntilScene, &LineParser::readUntilScene},
    {"until-log", CommandKind::UntilLog, &LineParser::readUntilLog},
};

// Built-in words are searched first, so an extra command with the same name is never reached. The
// caller has already set the line number.
bool LineParser::parse(Command& c, const std::vector<ExtraCommand>& extras) {
    c.word = std::string(word_);
    for (const CommandRow& row : kCommands) {
        if (row.word != word_) continue;
        c.kind = row.kind;
        return (this->*row.read)(c);
    }
    for (const ExtraCommand& extra : extras) {
        if (extra.name != word_) continue;
        c.kind = CommandKind::Extra;
        return readExtra(c, extra);
    }
    return fail("unknown command " + quoted(word_));
}

}  // namespace

// Writes a target back in the form the script uses, such as "@onTap:3". The test is for an
// argument being present, so an argument of 0 is still written.
std::string Target::text() const {
    if (kind == Kind::Name) return name;
    std::string s = "@" + name;
    if (argument) s += ":" + std::to_string(*argument);
    return s;
}

// For Extra this gives the general "extra"; the word the script used is in the command's own word
// field.
std::string_view commandName(CommandKind kind) {
    switch (kind) {
        case CommandKind::Wait:
            return "wait";
        case CommandKind::Frames:
            return "frames";
        case CommandKind::Tap:
            return "tap";
        case CommandKind::Press:
            return "press";
        case CommandKind::Drag:
            return "drag";
        case CommandKind::Release:
            return "release";
        case CommandKind::Back:
            return "back";
        case CommandKind::UntilScene:
            return "until-scene";
        case CommandKind::UntilLog:
            return "until-log";
        case CommandKind::Dump:
            return "dump";
        case CommandKind::Extra:
            return "extra";
    }
    // Reached only by a value that is none of the cases above.
    return "?";
}

std::string ScriptError::describe(std::string_view file) const {
    std::string s(file);
    if (line > 0) s += " line " + std::to_string(line);
    s += ": ";
    s += message;
    return s;
}

// All or nothing: script is emptied at the start and again on a bad line. On success error is not
// touched, so callers must go by the return value.
bool parseScript(std::string_view text, Script& script, ScriptError& error, const std::vector<ExtraCommand>& extras) {
    script.commands.clear();
    int lineNumber = 0;
    size_t pos = 0;
    // A last line without a newline ends at text.size(), which puts pos one past it and stops the
    // loop. Empty text makes one pass over an empty line and succeeds with no commands.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows.
        ++lineNumber;
        // The comment goes first, so that trimming also removes the blanks that stood before the
        // '#'.
        line = trim(stripComment(line));
        if (line.empty()) continue;
        size_t wordEnd = 0;
        while (wordEnd < line.size() && !isBlank(line[wordEnd])) ++wordEnd;
        std::string_view word = line.substr(0, wordEnd);
        std::string_view rest = trim(line.substr(wordEnd));
        Command command;
        command.line = lineNumber;
        LineParser parser(lineNumber, word, rest, error);
        if (!parser.parse(command, extras)) {
            script.commands.clear();
            return false;
        }
        script.commands.push_back(std::move(command));
    }
    return true;
}

bool readScriptFile(const std::filesystem::path& file, Script& script, ScriptError& error,
                    const std::vector<ExtraCommand>& extras) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    // Tested before open, since opening a directory for reading can succeed and opening a pipe can
    // block. A missing file passes this test and is reported when open fails.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error.line = 0;
        error.message = std::filesystem::is_directory(status) ? "the script is a directory, not a file"
                                                              : "the script is not a regular file";
        return false;
    }
    // Read with every read checked: a file that fails while it is read
    // (/proc/self/mem, a disk error) is an error, not an empty script.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error.line = 0;
        error.message = "cannot read the script file";
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it got any bytes, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error.line = 0;
            // The message is built before close, which could change errno.
            error.message =
                std::string("cannot read the script file: it failed while being read (") + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Checked before appending, so text never grows past the limit; a file of exactly
        // kMaxScriptBytes is still accepted.
        if (text.size() + static_cast<std::size_t>(n) > kMaxScriptBytes) {
            error.line = 0;
            error.message =
                "the script file is more than a script may be (" + std::to_string(kMaxScriptBytes) + " bytes)";
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return parseScript(text, script, error, extras);
}

}  // namespace apps
