// The script language and the command line, parsed in-process.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/script.h"
#include "driver/options.h"

namespace {

using apps::CommandKind;
using apps::Script;
using apps::ScriptError;

// A failed parse is reported with its message and text, but the script is still returned, because
// gtest's ASSERT macros cannot be used in a function that returns a value. Callers that index the
// commands therefore assert their number first.
Script parseOk(const std::string& text, const std::vector<apps::ExtraCommand>& extras = {}) {
    Script script;
    ScriptError error;
    EXPECT_TRUE(apps::parseScript(text, script, error, extras)) << error.describe("s") << "\nfor: " << text;
    return script;
}

TEST(ScriptParse, EveryCommand) {
    Script s = parseOk(
        "# a comment\n"
        "\n"
        "wait 1.5\n"
        "frames 10   # trailing comment\n"
        "tap Scene Comp_snd\n"
        "tap @exit_btns:3\n"
        "press @playButton\n"
        "drag comb1 20\n"
        "drag 1.5,-2\n"
        "drag dot 1 3\n"
        "release\n"
        "back 4\n"
        "until-scene SelectionScene 10\n"
        "until-scene MainScene\n"
        "until-log Grid call\n"
        "until-log Level  2 0.5\r\n"
        "until-log 5\n"
        "\tdump  box#1 \n");
    // The text has 18 lines, but the comment and the blank line give no command, which leaves 16.
    // Stopping here on a wrong count keeps the indexing below in range.
    ASSERT_EQ(s.commands.size(), 16u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, CommandKind::Wait);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[1].kind, CommandKind::Frames);
    EXPECT_EQ(c[1].count, 10);
    EXPECT_EQ(c[2].kind, CommandKind::Tap);
    EXPECT_EQ(c[2].target.kind, apps::Target::Kind::Name);
    // A target name runs to the end of the line, blanks included.
    EXPECT_EQ(c[2].target.name, "Scene Comp_snd");
    EXPECT_EQ(c[3].target.kind, apps::Target::Kind::Handler);
    EXPECT_EQ(c[3].target.name, "exit_btns");
    // "@exit_btns:3" splits at the colon into a handler name and an integer, and text() puts the
    // two together again.
    EXPECT_EQ(c[3].target.argument, 3);
    EXPECT_EQ(c[3].target.text(), "@exit_btns:3");
    EXPECT_EQ(c[4].kind, CommandKind::Press);
    EXPECT_EQ(c[4].target.name, "playButton");
    // No colon means no argument at all, which is different from an argument of 0.
    EXPECT_FALSE(c[4].target.argument.has_value());
    EXPECT_EQ(c[5].kind, CommandKind::Drag);
    EXPECT_EQ(c[5].target.name, "comb1");
    EXPECT_EQ(c[5].count, 20);
    // A drag goes either to a named target or to a point. "comb1" is a name, while "1.5,-2" below
    // is read as coordinates.
    EXPECT_FALSE(c[5].point.has_value());
    ASSERT_TRUE(c[6].point.has_value());
    EXPECT_FLOAT_EQ(c[6].point->x, 1.5f);
    EXPECT_FLOAT_EQ(c[6].point->y, -2.0f);
    // FRAMES is optional for drag and defaults to 1.
    EXPECT_EQ(c[6].count, 1);
    EXPECT_EQ(c[7].target.name, "dot 1");  // the last integer word is FRAMES
    EXPECT_EQ(c[7].count, 3);
    EXPECT_EQ(c[8].kind, CommandKind::Release);
    EXPECT_EQ(c[9].kind, CommandKind::Back);
    EXPECT_EQ(c[9].count, 4);
    EXPECT_EQ(c[10].kind, CommandKind::UntilScene);
    EXPECT_EQ(c[10].text, "SelectionScene");
    EXPECT_DOUBLE_EQ(c[10].seconds, 10);
    EXPECT_DOUBLE_EQ(c[11].seconds, apps::kDefaultUntilLimit);
    EXPECT_EQ(c[12].kind, CommandKind::UntilLog);
    EXPECT_EQ(c[12].text, "Grid call");
    // "Grid call" ends in no number, so the default limit applies. The until-scene check above
    // follows kDefaultUntilLimit, but this literal must be edited by hand if the default for
    // until-log changes.
    EXPECT_DOUBLE_EQ(c[12].seconds, 30);
    EXPECT_EQ(c[13].text, "Level  2");  // inner blanks kept; the last number is the limit
    EXPECT_DOUBLE_EQ(c[13].seconds, 0.5);
    EXPECT_EQ(c[14].text, "5");  // a lone number is the text
    EXPECT_EQ(c[15].kind, CommandKind::Dump);
    EXPECT_EQ(c[15].target.name, "box#1");  // '#' inside a word is not a comment
    EXPECT_EQ(c[15].line, 18);
}

TEST(ScriptParse, EmptyScript) {
    EXPECT_TRUE(parseOk("").commands.empty());
    // A line of blanks counts as empty, just like a comment line.
    EXPECT_TRUE(parseOk("\n# only comments\n   \n").commands.empty());
}

TEST(ScriptParse, CarriageReturnsAreBlanks) {
    // A carriage return before '#' once made the comment part of the target.
    Script s = parseOk("tap bumpbtn\r# the first tap\r\nwait\r1\r\ndrag box\r3\r\n\r\n");
    // A lone carriage return separates words but does not end a line: "wait\r1" is one command of
    // 1 second, where a line break would leave wait without its SECONDS. The last line holds only
    // a carriage return and adds no command.
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].target.name, "bumpbtn");
    EXPECT_DOUBLE_EQ(s.commands[1].seconds, 1);
    EXPECT_EQ(s.commands[2].target.name, "box");
    EXPECT_EQ(s.commands[2].count, 3);
}

TEST(ScriptParse, ExtraCommands) {
    // The flag says whether the word takes an argument: shot needs one, pause refuses one.
    std::vector<apps::ExtraCommand> extras = {{"shot", true}, {"pause", false}};
    Script s = parseOk("shot out/a b.png\npause\n", extras);
    ASSERT_EQ(s.commands.size(), 2u);
    // Both extra commands have the kind Extra, so the word is what tells them apart. The argument
    // is the rest of the line, so a path with a blank stays whole.
    EXPECT_EQ(s.commands[0].kind, CommandKind::Extra);
    EXPECT_EQ(s.commands[0].word, "shot");
    EXPECT_EQ(s.commands[0].text, "out/a b.png");
    EXPECT_EQ(s.commands[1].word, "pause");
    EXPECT_TRUE(s.commands[1].text.empty());
}

// One script that must fail, with the line the error must name, counted from 1. Only a fragment of
// the message is compared, so the wording around it can change without touching the table.
struct BadScript {
    const char* text;
    int line;
    const char* fragment;  // a part of the message
};

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, NameTheLine) {
    const BadScript& bad = GetParam();
    Script script;
    ScriptError error;
    // No extra commands are passed, which is why "shot" is an unknown command in the last row of
    // the table.
    EXPECT_FALSE(apps::parseScript(bad.text, script, error)) << bad.text;
    EXPECT_EQ(error.line, bad.line) << error.message;
    EXPECT_NE(error.message.find(bad.fragment), std::string::npos) << error.message;
    // An error yields no commands at all, not even the valid ones before it: the last row has two
    // good taps ahead of its bad third line.
    EXPECT_TRUE(script.commands.empty());
    EXPECT_NE(error.describe("x.txt").find("x.txt line " + std::to_string(bad.line) + ": "), std::string::npos);
}

// Each row becomes its own test. Some rows mark borders between rules: "drag box -3" takes -3 as
// FRAMES and refuses it rather than making it part of the name, and "until-scene A B" fails
// because a scene name is one word, so B has to be the limit, whereas until-log allows blanks in
// its text. The lower bound is 0 for frames but 1 for back and for FRAMES in drag. A colon with
// nothing after it, as in "@pick:", is an error and not a missing argument.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(
        BadScript{"jump 3\n", 1, "unknown command \"jump\""},
        BadScript{"wait 1\n\n# c\nfly\n", 4, "unknown command \"fly\""}, BadScript{"wait\n", 1, "wait needs SECONDS"},
        BadScript{"wait soon\n", 1, "is not a number of seconds"}, BadScript{"wait -1\n", 1, "must not be negative"},
        BadScript{"wait 1 2\n", 1, "takes one number"}, BadScript{"wait nan\n", 1, "is not a number"},
        BadScript{"frames\n", 1, "frames needs N"}, BadScript{"frames 1.5\n", 1, "is not a whole number"},
        BadScript{"frames -2\n", 1, "at least 0"}, BadScript{"tap\n", 1, "tap needs a TARGET"},
        BadScript{"press   # nothing\n", 1, "press needs a TARGET"}, BadScript{"dump\n", 1, "dump needs a TARGET"},
        BadScript{"tap @\n", 1, "names no handler"}, BadScript{"tap @pick:x\n", 1, "is not an integer"},
        BadScript{"tap @pick:\n", 1, "is not an integer"}, BadScript{"tap @pi ck\n", 1, "has a blank"},
        BadScript{"drag\n", 1, "drag needs TO"}, BadScript{"drag box 0\n", 1, "FRAMES must be at least 1"},
        BadScript{"drag box -3\n", 1, "FRAMES must be at least 1"},
        BadScript{"release now\n", 1, "release takes no argument"}, BadScript{"back\n", 1, "back needs FRAMES"},
        BadScript{"back 0\n", 1, "at least 1"}, BadScript{"back x\n", 1, "is not a whole number"},
        BadScript{"until-scene\n", 1, "until-scene needs NAME"},
        BadScript{"until-scene A B\n", 1, "\"B\" is not a number of seconds"},
        BadScript{"until-scene A 1 2\n", 1, "takes NAME and an optional limit"},
        BadScript{"until-log\n", 1, "until-log needs TEXT"}, BadScript{"until-log hi -1\n", 1, "must not be negative"},
        BadScript{"tap a\ntap b\nshot x.png\n", 3, "unknown command \"shot\""}));

TEST(ScriptParse, ExtraCommandArguments) {
    std::vector<apps::ExtraCommand> extras = {{"shot", true}, {"pause", false}};
    Script script;
    ScriptError error;
    EXPECT_FALSE(apps::parseScript("wait 1\nshot\n", script, error, extras));
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("shot needs an argument"), std::string::npos);
    EXPECT_FALSE(apps::parseScript("pause 3\n", script, error, extras));
    EXPECT_EQ(error.line, 1);
    EXPECT_NE(error.message.find("pause takes no argument"), std::string::npos);
}

TEST(ScriptParse, UnreadableFile) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(apps::readScriptFile("/nonexistent/dir/script.txt", script, error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.describe("f"), "f: cannot read the script file");
    // A directory once read as an empty script.
    EXPECT_FALSE(apps::readScriptFile(std::filesystem::temp_directory_path(), script, error));
    EXPECT_EQ(error.describe("d"), "d: the script is a directory, not a file");
}

// --- the command line -----------------------------------------------------------

driver::ParseResult parseArgs(std::vector<std::string_view> args, driver::DriverOptions& o, std::string& error) {
    // Taking the vector by value lets each test write its arguments as a braced list. The views
    // point at string literals, which live for the whole program.
    return driver::parseOptions(args, o, error);
}

TEST(DriverOptions, Defaults) {
    driver::DriverOptions o;
    std::string error;
    ASSERT_EQ(parseArgs({}, o, error), driver::ParseResult::Ok);
    EXPECT_EQ(o.scene, "MainScene");
    EXPECT_EQ(o.fps, 60);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_EQ(o.adsMode, "fill");
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1080);
    EXPECT_TRUE(o.trace.empty());
    EXPECT_TRUE(o.dataDirectory.empty());
    // This number is worked out from the other options, not just stored: without a script it is
    // 600 frames, 10 seconds at 60 fps, and as soon as a script is set it drops to 0.
    EXPECT_EQ(o.framesAfterScript(), 600u);
    o.script = "s.txt";
    EXPECT_EQ(o.framesAfterScript(), 0u);
}

TEST(DriverOptions, EveryOption) {
    driver::DriverOptions o;
    std::string error;
    // Both spellings are covered, "--fps=30" and an option followed by its value. The seed is the
    // largest unsigned 64-bit number, which a signed or floating-point conversion on the way would
    // spoil.
    ASSERT_EQ(parseArgs({"--scene", "SpaScene", "--script", "a.txt", "--frames", "7", "--fps=30", "--trace", "t.jsonl",
                         "--data-dir", "d", "--content", "c", "--seed", "18446744073709551615", "--ads", "none",
                         "--screen", "1080x1920"},
                        o, error),
              driver::ParseResult::Ok)
        << error;
    EXPECT_EQ(o.scene, "SpaScene");
    EXPECT_EQ(o.script, "a.txt");
    // An explicit --frames wins over the 0 that a script alone would give.
    EXPECT_EQ(o.framesAfterScript(), 7u);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.dataDirectory, "d");
    EXPECT_EQ(o.contentDirectory, "c");
    EXPECT_EQ(o.seed, 18446744073709551615u);
    EXPECT_EQ(o.adsMode, "none");
    EXPECT_EQ(o.screenWidth, 1080);
    EXPECT_EQ(o.screenHeight, 1920);
}

TEST(DriverOptions, TheTestAdNetworksOptions) {
    driver::DriverOptions o;
    std::string error;
    // The defaults have to be checked before the loop, since every pass parses into the same
    // options object.
    EXPECT_EQ(o.adsDelay, 1.0);
    EXPECT_EQ(o.videoResult, engine::ads::ShowResult::Finished);
    // "finished" comes last on purpose of the check: it is also the default, so only after
    // "failed" does it show that the option really sets the value.
    for (const auto& [text, result] :
         {std::pair{"skipped", engine::ads::ShowResult::Skipped}, std::pair{"failed", engine::ads::ShowResult::Failed},
          std::pair{"finished", engine::ads::ShowResult::Finished}}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(parseArgs({"--ads", "nofill", "--ads-delay", "0.25", "--video-result", text}, o, error),
                  driver::ParseResult::Ok)
            << error;
        EXPECT_EQ(o.adsMode, "nofill");
        EXPECT_EQ(o.adsDelay, 0.25);
        EXPECT_EQ(o.videoResult, result);
    }
}

TEST(DriverOptions, SizeIsTheWindowsSpellingOfScreen) {
    driver::DriverOptions o;
    std::string error;
    // --size writes the same two fields as --screen.
    ASSERT_EQ(parseArgs({"--size", "300x200"}, o, error), driver::ParseResult::Ok) << error;
    EXPECT_EQ(o.screenWidth, 300);
    EXPECT_EQ(o.screenHeight, 200);
    ASSERT_EQ(parseArgs({"--size=32768x1"}, o, error), driver::ParseResult::Ok) << error;  // the driver's own limit
    EXPECT_EQ(o.screenWidth, 32768);
    // One past the limit is refused, and the message quotes the option and its value as typed.
    EXPECT_EQ(parseArgs({"--screen", "32769x1"}, o, error), driver::ParseResult::Error);
    EXPECT_EQ(error, "--screen: \"32769x1\" is not a screen size WxH (such as 720x1080, each side 1 to 32768)");
}

TEST(DriverOptions, TraceDashIsStandardOutput) {
    driver::DriverOptions o;
    std::string error;
    ASSERT_EQ(parseArgs({"--trace", "-"}, o, error), driver::ParseResult::Ok);
    // The dash is turned into an empty path, the same value as when --trace is not given.
    EXPECT_TRUE(o.trace.empty());
}

TEST(DriverOptions, Help) {
    driver::DriverOptions o;
    std::string error;
    // Help is a result of its own, neither Ok nor Error, so a caller has to handle three outcomes.
    EXPECT_EQ(parseArgs({"--help"}, o, error), driver::ParseResult::Help);
}

// The parameter is a whole argument list. These rows check only that parsing fails with some
// message, not what it says.
class BadOptions : public ::testing::TestWithParam<std::vector<std::string_view>> {};

TEST_P(BadOptions, AreRefused) {
    driver::DriverOptions o;
    std::string error;
    EXPECT_EQ(parseArgs(GetParam(), o, error), driver::ParseResult::Error);
    EXPECT_FALSE(error.empty());
}

// Among the less obvious rows, "--fps" alone lacks its value, and "--scene=" and an empty separate
// value are refused alike. "1e3" is not accepted as a whole number. "0x10" is a width of 0, below
// the minimum of 1, and not a hexadecimal number. "Fill" fails although "fill" is the default,
// because the mode is case-sensitive, and a delay is bounded above as well as below.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(std::vector<std::string_view>{"--bogus"}, std::vector<std::string_view>{"stray"},
                      std::vector<std::string_view>{"-x"}, std::vector<std::string_view>{"--fps"},
                      std::vector<std::string_view>{"--fps", "0"}, std::vector<std::string_view>{"--fps", "-5"},
                      std::vector<std::string_view>{"--fps", "sixty"}, std::vector<std::string_view>{"--frames", "-1"},
                      std::vector<std::string_view>{"--frames", "1e3"}, std::vector<std::string_view>{"--seed", "x"},
                      std::vector<std::string_view>{"--ads", "maybe"}, std::vector<std::string_view>{"--screen", "720"},
                      std::vector<std::string_view>{"--screen", "0x10"},
                      std::vector<std::string_view>{"--screen", "720x"}, std::vector<std::string_view>{"--scene="},
                      std::vector<std::string_view>{"--scene", ""}, std::vector<std::string_view>{"--ads", "Fill"},
                      std::vector<std::string_view>{"--ads-delay", "-1"},
                      std::vector<std::string_view>{"--ads-delay", "3601"},
                      std::vector<std::string_view>{"--video-result", "rewarded"},
                      std::vector<std::string_view>{"--video-result", ""}));

}  // namespace
