// salon-driver run as a subprocess over the fixture content (fixtures/content,
// behaviours in fixture_app/): traces checked event by event, exit codes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_driver.h"

namespace {

using drivertest::RunRequest;
using drivertest::RunResult;
using drivertest::runScript;
using nlohmann::json;

// Empty lines are skipped because the raw strings in the tests begin with a newline. A line that
// is not JSON throws and so fails the test.
std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

void expectEvents(const RunResult& r, const std::string& expected) {
    std::vector<json> want = jsonLines(expected);
    // A failed ASSERT leaves only this helper, not the calling test. It also keeps the loop below
    // from reading past the shorter list.
    ASSERT_EQ(r.events.size(), want.size()) << "trace:\n" << json(r.events).dump(1);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(r.events[i], want[i]) << "event " << i;
}

// What a run over scene Probe traces in frame 1 before any command has an effect: the load, then a
// start line and a stored count from each of three objects. The counts are 0 because the store is
// empty, so a run over an existing store would not match.
const std::string kStart = R"(
{"f":1,"t":0,"ev":"scene-request","name":"Probe"}
{"f":1,"t":0,"ev":"scene","name":"Probe"}
{"f":1,"t":0,"ev":"log","level":"info","msg":"start one"}
{"f":1,"t":0,"ev":"log","level":"info","msg":"stored 0"}
{"f":1,"t":0,"ev":"log","level":"info","msg":"start lost"}
{"f":1,"t":0,"ev":"log","level":"info","msg":"stored 0"}
{"f":1,"t":0,"ev":"log","level":"info","msg":"start breaker"}
{"f":1,"t":0,"ev":"log","level":"info","msg":"stored 0"}
)";

// --- a whole run, event by event ------------------------------------------------

TEST(DriverRun, TapDragUntilLogDumpEventByEvent) {
    // A tap presses in one frame and lets go in the next, so the two taps act in frames 2 and 4.
    // The dump uses no frame and still says 4. The press is frame 5, the drag takes 6 to 9 and the
    // release is 10.
    RunResult r = runScript(
        "# the fixture scene\n"
        "tap hellobtn\n"
        "tap @pick:2\n"
        "dump box\n"
        "press box\n"
        "drag target 4\n"
        "release\n"
        "dump box\n"
        "until-log ready\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole trace is compared, so an extra event fails as well as a missing one. Times are (f
    // - 1) / 60: "ready" in frame 30 has t = 29 / 60 = 0.48333.
    expectEvents(r, kStart + R"(
{"f":2,"t":0.016666666666666666,"ev":"log","level":"info","msg":"hello one"}
{"f":4,"t":0.05,"ev":"log","level":"info","msg":"pick 2"}
{"f":4,"t":0.05,"ev":"state","name":"box","active":true,"pos":[0,-3,0],"local":[0,-3,0],"rot":[0,0,0],"scale":[2,2,1],"color":[0.5,0.25,1,0.75],"sprite":"box.svg","collider":{"enabled":true,"trigger":false},"renderer":true,"behaviours":[{"type":"Follow","enabled":true}]}
{"f":5,"t":0.06666666666666667,"ev":"log","level":"info","msg":"down"}
{"f":10,"t":0.15,"ev":"log","level":"info","msg":"up"}
{"f":10,"t":0.15,"ev":"state","name":"box","active":true,"pos":[2,-4,0],"local":[2,-4,0],"rot":[0,0,0],"scale":[2,2,1],"color":[0.5,0.25,1,0.75],"sprite":"box.svg","collider":{"enabled":true,"trigger":false},"renderer":true,"behaviours":[{"type":"Follow","enabled":true}]}
{"f":30,"t":0.48333333333333334,"ev":"log","level":"info","msg":"ready"}
)");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(DriverRun, TimeIsFrameMinusOneOverFps) {
    // back 2 ends with the button still held, so the one trailing frame is needed for "back up" to
    // appear at all.
    RunResult r = runScript("back 2\n", {"--fps", "30", "--frames", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    json down = r.log("back down");
    json up = r.log("back up");
    // Checked first, because get<double> on a null would throw instead of giving a readable
    // failure.
    ASSERT_FALSE(down.is_null());
    ASSERT_FALSE(up.is_null());
    EXPECT_EQ(down["f"], 1);
    EXPECT_EQ(down["t"].get<double>(), 0.0);
    EXPECT_EQ(up["f"], 3);  // held in frames 1 and 2, let go in the trailing frame
    EXPECT_EQ(up["t"].get<double>(), 2.0 / 30.0);
    EXPECT_EQ(r.lastFrame(), 3);
}

TEST(DriverRun, WaitRunsRoundedFrames) {
    // wait 0.1 at 60 fps = 6 frames; the trailing --frames add 2 more; the
    // Probe's "ready" at its 30th update must not appear.
    RunResult r = runScript("wait 0.1\nback 1\n", {"--frames", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The wait takes frames 1 to 6, so the button goes down in 7 and up in 8. The run ends at 6 +
    // 1 + 2 = 9, well before frame 30. If a line were missing, indexing the null from log gives
    // null again, and the comparison fails without a crash.
    EXPECT_EQ(r.log("back down")["f"], 7);
    EXPECT_EQ(r.log("back up")["f"], 8);
    EXPECT_FALSE(r.hasLog("ready"));
}

TEST(DriverRun, DragToAWorldPointOverFrames) {
    // The release is frame 5 and "frames 1" adds frame 6, so the second dump shows that the box
    // stays where it was dropped.
    RunResult r = runScript("press box\ndrag 1,2 3\ndump box\nrelease\nframes 1\ndump box\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto states = r.of("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["f"], 4);  // press in 1, drag in 2..4
    EXPECT_EQ(states[0]["pos"], json::parse("[1,2,0]"));
    EXPECT_EQ(states[1]["f"], 6);
    EXPECT_EQ(states[1]["pos"], json::parse("[1,2,0]"));
    EXPECT_EQ(r.log("down")["f"], 1);
    EXPECT_EQ(r.log("up")["f"], 5);
}

TEST(DriverRun, DumpFields) {
    // None of these commands uses a frame, so the states all carry f 1 and t 0.
    RunResult r = runScript("dump hellobtn\ndump label\ndump speaker\ndump @pick:1\ndump probe\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto states = r.of("state");
    ASSERT_EQ(states.size(), 5u);
    // Whole objects are compared, so a field that does not belong to the object must be absent:
    // the button has a sprite and a fill but no collider, the label has text but no sprite, and
    // the speaker has only its transform.
    EXPECT_EQ(states[0], json::parse(R"({"f":1,"t":0,"ev":"state","name":"hellobtn","active":true,"pos":[-2,4,0],
        "local":[-2,4,0],"rot":[0,0,0],"scale":[1,1,1],"color":[1,0.5,0.25,1],"sprite":"button.svg","fill":0.25,
        "button":{"enabled":true,"interactable":true},"renderer":true})"));
    EXPECT_EQ(states[1], json::parse(R"({"f":1,"t":0,"ev":"state","name":"label","active":true,"pos":[2,-1,0],
        "local":[2,-1,0],"rot":[0,0,0],"scale":[1,1,1],"color":[0,0,0,1],"text":"Hi \"there\""})"));
    EXPECT_EQ(states[2], json::parse(R"({"f":1,"t":0,"ev":"state","name":"speaker","active":true,"pos":[0,0,0],
        "local":[0,0,0],"rot":[0,0,0],"scale":[1,1,1]})"));
    EXPECT_EQ(states[3]["name"], "choice2");  // pick(1): the second stamped copy
    EXPECT_EQ(states[3]["sprite"], "button.svg");
    EXPECT_EQ(states[3]["fill"], 1);
    EXPECT_EQ(states[4]["behaviours"], json::parse(R"([{"type":"Probe","enabled":true}])"));
}

TEST(DriverRun, DumpFallsBackToTheFirstInactiveObjectOfTheName) {
    // offbtn: inactive itself; twin: an active one wins over an earlier
    // inactive one; inner: the first in authored order, inside an inactive
    // parent, comes before a later inactive root of the same name.
    RunResult r = runScript("dump offbtn\ndump twin\ndump inner\ntap offbtn\n");
    EXPECT_EQ(r.exitCode, 1);  // only dump looks at inactive objects
    auto states = r.of("state");
    ASSERT_EQ(states.size(), 3u) << json(r.events).dump(1);
    EXPECT_EQ(states[0], json::parse(R"({"f":1,"t":0,"ev":"state","name":"offbtn","active":false,"pos":[0,-1,0],
        "local":[0,-1,0],"rot":[0,0,0],"scale":[1,1,1],"color":[1,1,1,1],"sprite":null,"fill":1,
        "button":{"enabled":true,"interactable":true},"renderer":true})"));
    EXPECT_EQ(states[1]["active"], true);
    EXPECT_EQ(states[1]["pos"], json::parse("[1,-2,0]"));
    EXPECT_EQ(states[2]["active"], false);
    EXPECT_EQ(states[2]["pos"], json::parse("[1,-4,0]"));
    // The object sits inside a parent, so its local position differs from the world position
    // [1,-4,0] above; for a root object the two would be equal and could be mixed up unnoticed.
    EXPECT_EQ(states[2]["local"], json::parse("[1,0,0]"));
    ASSERT_EQ(r.of("error").size(), 1u);
    EXPECT_EQ(r.of("error")[0]["msg"], "line 4: tap: no active object named \"offbtn\"");
}

TEST(DriverRun, TraceToStandardOutputByDefault) {
    RunRequest request;
    request.script = "tap hellobtn\n";
    // With this off, run passes no --trace and parses the child's standard output instead, so any
    // other text printed there would fail as a line that is not JSON.
    request.traceToFile = false;
    RunResult r = drivertest::run(request);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.log("hello one")["f"], 2);
}

TEST(DriverRun, EngineEvents) {
    // Each tap takes two frames and acts in its second, so the six buttons act in frames 2, 4, 6,
    // 8, 10 and 12. The frame numbers and times below follow from that order, so a line put in
    // between shifts those after it. For example, fxbtn acts in frame 6, at t = 5 / 60 = 0.08333.
    RunResult r = runScript(
        "tap webbtn\n"
        "tap bumpbtn\n"
        "tap fxbtn\n"
        "tap quietbtn\n"
        "tap adsbtn\n"
        "tap warnbtn\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto pick = [&](const std::string& ev) {
        std::vector<json> out;
        for (json e : r.of(ev)) out.push_back(e);
        return out;
    };
    ASSERT_EQ(pick("url").size(), 1u);
    EXPECT_EQ(pick("url")[0],
              json::parse(R"({"f":2,"t":0.016666666666666666,"ev":"url","url":"https://example.org/salon"})"));
    ASSERT_EQ(pick("store").size(), 1u);
    EXPECT_EQ(pick("store")[0], json::parse(R"({"f":4,"t":0.05,"ev":"store","key":"count","value":1})"));
    // fxbtn starts both the sound and the particles in frame 6, and quietbtn stops both in frame
    // 8.
    auto sounds = pick("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], json::parse(R"({"f":6,"t":0.08333333333333333,"ev":"sound","name":"speaker","op":"play"})"));
    EXPECT_EQ(sounds[1]["op"], "stop");
    EXPECT_EQ(sounds[1]["f"], 8);
    auto particles = pick("particles");
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_EQ(particles[0],
              json::parse(R"({"f":6,"t":0.08333333333333333,"ev":"particles","name":"sparkle","op":"play"})"));
    EXPECT_EQ(particles[1]["op"], "stop");
    ASSERT_EQ(pick("ads").size(), 1u);
    EXPECT_EQ(pick("ads")[0], json::parse(R"({"f":10,"t":0.15,"ev":"ads","call":"ShowBanner","arg":"TopLeft"})"));
    // The level in the trace comes from the engine's log, and a line of level error is no failure
    // of the run: the exit code above is still 0.
    EXPECT_EQ(r.log("careful")["level"], "warning");
    EXPECT_EQ(r.log("careful")["f"], 12);
    EXPECT_EQ(r.log("broken")["level"], "error");
}

// --- until-* --------------------------------------------------------------------

TEST(DriverRun, UntilLogMatchesALineAlreadyWritten) {
    // "ready" is logged in frame 30, ten frames before until-log is reached, so the command has to
    // look back at lines already written.
    RunResult r = runScript("frames 40\nuntil-log ready\ndump box\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.log("ready")["f"], 30);
    EXPECT_EQ(r.of("state").at(0)["f"], 40);  // no frame was needed
    EXPECT_EQ(r.lastFrame(), 40);
}

TEST(DriverRun, UntilLogConsumesInOrder) {
    // The second until-log needs a second "ready" after the first: none comes.
    RunResult r = runScript("until-log ready\nuntil-log ready 0.5\n");
    EXPECT_EQ(r.exitCode, 1);
    auto errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["f"], 60);  // 30 + round(0.5 * 60)
    EXPECT_EQ(errors[0]["msg"], "line 2: until-log: no log line \"ready\" within 0.5 s");
    // The same message must reach standard error, not just the trace.
    EXPECT_NE(r.err.find("line 2"), std::string::npos);
    EXPECT_EQ(r.lastFrame(), 60);
}

TEST(DriverRun, UntilLogLimitPassed) {
    // The last word, 0.25, is read as the limit and the words before it, space included, as the
    // text to find. 0.05 s is 3 frames and 0.25 s is 15.
    RunResult r = runScript("wait 0.05\nuntil-log never ever 0.25\ntap hellobtn\n");
    EXPECT_EQ(r.exitCode, 1);
    auto errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["f"], 18);  // 3 + 15 frames
    EXPECT_EQ(errors[0]["msg"], "line 2: until-log: no log line \"never ever\" within 0.25 s");
    // The tap after the failed wait must not have run.
    EXPECT_FALSE(r.hasLog("hello one"));
    EXPECT_EQ(r.lastFrame(), 18);
}

TEST(DriverRun, UntilSceneWaitsForTheLoad) {
    // The first until-scene is met at once because Probe is already loaded. The tap takes frames 1
    // and 2, and Second is both requested and loaded in frame 2, so the second wait needs no frame
    // either.
    RunResult r = runScript("until-scene Probe\ntap gobtn\nuntil-scene Second 1\ndump homebtn\nframes 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto requests = r.of("scene-request");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], json::parse(R"({"f":2,"t":0.016666666666666666,"ev":"scene-request","name":"Second"})"));
    auto scenes = r.of("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], json::parse(R"({"f":1,"t":0,"ev":"scene","name":"Probe"})"));
    EXPECT_EQ(scenes[1], json::parse(R"({"f":2,"t":0.016666666666666666,"ev":"scene","name":"Second"})"));
    ASSERT_EQ(r.of("state").size(), 1u);
    // The dump sees the new scene's object in the same frame as the load.
    EXPECT_EQ(r.of("state")[0]["f"], 2);
    // The new scene's start comes one frame after its load, which is why the script ends with
    // "frames 1".
    EXPECT_EQ(r.log("start two")["f"], 3);
}

TEST(DriverRun, UntilSceneTimeout) {
    RunResult r = runScript("until-scene Second 0.25\n");
    EXPECT_EQ(r.exitCode, 1);
    auto errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u);
    // 0.25 s at 60 fps is 15 frames, and frame 15 has t = 14 / 60 = 0.23333. The limit is counted
    // in frames of game time, so the result does not depend on the speed of the machine.
    EXPECT_EQ(errors[0], json::parse(
                             R"({"f":15,"t":0.23333333333333334,"ev":"error",
                                 "msg":"line 1: until-scene: scene Second not loaded within 0.25 s"})"));
    EXPECT_EQ(r.lastFrame(), 15);
}

TEST(DriverRun, UntilSceneDefaultLimitIs30Seconds) {
    RunResult r = runScript("until-scene Second\n");
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.of("error").size(), 1u);
    // 30 s * 60 fps = 1800 frames, all of them run.
    EXPECT_EQ(r.of("error")[0]["f"], 1800);
}

// --- targets ----------------------------------------------------------------------

struct MissingTarget {
    // Each script ends in a tap on hellobtn, whose "hello one" would show that the run went on
    // after the failure.
    const char* script;
    // The full text of the error event, with the script line that failed.
    const char* message;
};

class DriverMissingTarget : public ::testing::TestWithParam<MissingTarget> {};

TEST_P(DriverMissingTarget, ExitsOneWithAnErrorEvent) {
    RunResult r = runScript(GetParam().script);
    EXPECT_EQ(r.exitCode, 1);
    auto errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["msg"], GetParam().message);
    // Standard error adds the program name in front, so the message is searched for rather than
    // compared.
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_FALSE(r.hasLog("hello one"));  // nothing after the failing line runs
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriverMissingTarget,
    ::testing::Values(MissingTarget{"tap nothing\ntap hellobtn\n", "line 1: tap: no active object named \"nothing\""},
                      MissingTarget{"wait 0.1\npress offbtn\ntap hellobtn\n",
                                    "line 2: press: no active object named \"offbtn\""},  // inactive
                      MissingTarget{"dump nothing\ntap hellobtn\n", "line 1: dump: no object named \"nothing\""},
                      MissingTarget{"dump @pick:7\ntap hellobtn\n",
                                    "line 1: dump: no active object has a button bound to @pick:7"},
                      MissingTarget{"press box\ndrag @nohandler 3\ntap hellobtn\n",
                                    "line 2: drag: no active object has a button bound to @nohandler"}));

TEST(DriverRun, HandlerTargetWithoutArgumentTakesTheFirst) {
    // Each of the buttons bound to pick logs its own argument, so "pick 0" tells which one was
    // tapped.
    RunResult r = runScript("tap @pick\ntap @hello\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.log("pick 0")["f"], 2);  // choice1, the first in authored order
    EXPECT_EQ(r.log("hello one")["f"], 4);
}

// --- script and argument errors ------------------------------------------------------

struct BadScript {
    const char* script;
    // The text after the file path, which is known only once the temporary file has been made.
    const char* message;
};

class DriverBadScript : public ::testing::TestWithParam<BadScript> {};

TEST_P(DriverBadScript, ExitsTwoBeforeAnyFrame) {
    drivertest::TempDir dir;
    // The test writes the file itself instead of using request.script, because the expected
    // message contains the path, and run would put the script in a directory of its own that the
    // test never learns.
    std::ofstream(dir / "bad.txt") << GetParam().script;
    RunRequest request;
    request.args = {"--script", (dir / "bad.txt").string()};
    RunResult r = drivertest::run(request);
    EXPECT_EQ(r.exitCode, 2);
    // Nothing ran: the only event is the error, naming the file and the line.
    ASSERT_EQ(r.events.size(), 1u) << json(r.events).dump(1);
    std::string expected = (dir / "bad.txt").string() + " " + GetParam().message;
    // The event carries f 1 and t 0 although no frame ran. There is no scene-request before it,
    // since the script is read before the session is made.
    EXPECT_EQ(r.events[0], json({{"f", 1}, {"t", 0}, {"ev", "error"}, {"msg", expected}}));
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriverBadScript,
    ::testing::Values(BadScript{"tap hellobtn\njump\n", "line 2: unknown command \"jump\""},
                      BadScript{"# ok\n\nwait x\n", "line 3: wait: \"x\" is not a number of seconds"},
                      BadScript{"drag box 0\n", "line 1: drag: FRAMES must be at least 1, found \"0\""},
                      BadScript{"tap a\ntap b\ntap c\nrelease 2\n", "line 4: release takes no argument, found \"2\""},
                      BadScript{"until-scene\n", "line 1: until-scene needs NAME"},
                      BadScript{"tap @pick:two\n",
                                "line 1: tap: the handler argument in \"@pick:two\" is not an integer"},
                      BadScript{"back\n", "line 1: back needs FRAMES"},
                      BadScript{"shot a.png\n", "line 1: unknown command \"shot\""}));

TEST(DriverArgs, UnreadableScriptExitsTwo) {
    // A directory once ran as an empty script, exit 0; a FIFO would wait for
    // a writer.
    drivertest::TempDir dir;
    // Opening a FIFO to read blocks until something opens it to write, and nothing here does, so a
    // driver that tried would hang this test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/salon/script.txt", "cannot read the script file"},
        {dir.path().string(), "the script is a directory, not a file"},
        {(dir / "fifo").string(), "the script is not a regular file"},
    };
    for (const auto& [script, message] : cases) {
        // Names the path in any failure below, since the three cases share the same checks.
        SCOPED_TRACE(script);
        RunRequest request;
        request.args = {"--script", script};
        RunResult r = drivertest::run(request);
        EXPECT_EQ(r.exitCode, 2);
        ASSERT_EQ(r.of("error").size(), 1u);
        EXPECT_EQ(r.of("error")[0]["msg"], script + ": " + message);
        // The prefix and the message are searched for as one string, so the program name must
        // stand directly before the path.
        EXPECT_NE(r.err.find("salon-driver: " + script + ": " + message), std::string::npos) << r.err;
    }
}

TEST(DriverArgs, ATraceThatCannotBeWrittenExitsFive) {
    // Write errors of the trace were once ignored, exit 0.
    RunResult r = runScript("tap bumpbtn\nframes 600\n", {"--trace", "/dev/full"});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.err.find("salon-driver: cannot write the trace to /dev/full: No space left on device"),
              std::string::npos)
        << r.err;
}

class DriverBadArgs : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(DriverBadArgs, ExitTwo) {
    // Both binaries go through runDriver, so they must refuse the same arguments in the same way.
    for (const std::string& program : {drivertest::kDriver, drivertest::kFixtureDriver}) {
        RunRequest request;
        request.program = program;
        request.args = GetParam();
        request.content.clear();
        request.scene.clear();
        // Leaves the trace on standard output, so what a refused run prints there is parsed and
        // checked too.
        request.traceToFile = false;
        RunResult r = drivertest::run(request);
        EXPECT_EQ(r.exitCode, 2) << program;
        EXPECT_NE(r.err.find("salon-driver: "), std::string::npos) << r.err;
        // Standard output (the default trace) has at most the error event.
        for (const json& e : r.events) EXPECT_EQ(e["ev"], "error") << e;
        // An error from parseOptions comes before the trace is open and leaves no event; one found
        // later goes through argumentError and leaves exactly one.
        EXPECT_LE(r.events.size(), 1u);
    }
}

// The rows mix unknown options, a stray word, a missing value and values out of range or of the
// wrong form. The --trace row gets through the parser, which takes any path, and is refused only
// when runDriver opens the file.
INSTANTIATE_TEST_SUITE_P(
    Table, DriverBadArgs,
    ::testing::Values(std::vector<std::string>{"--nope"}, std::vector<std::string>{"stray"},
                      std::vector<std::string>{"--fps", "0"}, std::vector<std::string>{"--frames", "-3"},
                      std::vector<std::string>{"--frames"}, std::vector<std::string>{"--ads", "sometimes"},
                      std::vector<std::string>{"--screen", "720by1080"}, std::vector<std::string>{"--seed", "-1"},
                      std::vector<std::string>{"--trace", "/nonexistent/dir/trace.jsonl"},
                      std::vector<std::string>{"--content", "/nonexistent/salon/content"}));

TEST(DriverArgs, HelpExitsZero) {
    RunRequest request;
    request.program = drivertest::kDriver;
    // The trace stays directed to a file, so run does not try to parse the usage text on standard
    // output as JSON. That file is never made, because the driver returns before it opens a trace.
    request.args = {"--help"};
    request.content.clear();
    request.scene.clear();
    RunResult r = drivertest::run(request);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: salon-driver"), std::string::npos);
}

// --- scene failures -------------------------------------------------------------------

TEST(DriverScenes, MissingFirstSceneExitsThree) {
    RunResult r = runScript("tap hellobtn\n", {"--scene", "Nowhere"});
    EXPECT_EQ(r.exitCode, 3);
    auto errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["f"], 1);
    // Only the beginning is compared, because the driver appends the engine's last error line,
    // whose wording is the engine's own.
    EXPECT_EQ(errors[0]["msg"].get<std::string>().rfind("the first scene \"Nowhere\" could not be loaded", 0), 0u)
        << errors[0];
    // A scene event stands for a finished load, so there must be none here.
    EXPECT_EQ(r.of("scene").size(), 0u);
    EXPECT_FALSE(r.of("log").empty());  // the engine's own error line
    EXPECT_EQ(r.of("log").back()["level"], "error");
}

TEST(DriverScenes, InvalidFirstSceneExitsThree) {
    for (const char* scene : {"Broken", "Malformed"}) {
        RunResult r = runScript("tap hellobtn\n", {"--scene", scene});
        EXPECT_EQ(r.exitCode, 3) << scene;
        ASSERT_EQ(r.of("error").size(), 1u) << scene;
        // The file name comes from the engine's error line, which the driver adds to its own
        // message. This checks that the reason reaches the user and not just the fact of the
        // failure.
        EXPECT_NE(r.of("error")[0]["msg"].get<std::string>().find(std::string(scene) + ".json"), std::string::npos)
            << r.of("error")[0];
        EXPECT_EQ(r.of("scene").size(), 0u);
        // The first scene fails before the frame loop starts, so the events are all still in frame
        // 1.
        EXPECT_EQ(r.lastFrame(), 1);
    }
}

TEST(DriverScenes, RealDriverRefusesUnknownBehaviours) {
    // The real salon-driver has only the game's behaviours, not Probe.
    RunRequest request;
    request.program = drivertest::kDriver;
    request.args = {"--scene", "Second"};
    RunResult r = drivertest::run(request);
    EXPECT_EQ(r.exitCode, 3);
    ASSERT_EQ(r.of("error").size(), 1u);
    // The message must name the behaviour that is not registered, so that the reader can tell this
    // from a missing scene file.
    EXPECT_NE(r.of("error")[0]["msg"].get<std::string>().find("Probe"), std::string::npos) << r.of("error")[0];
}

TEST(DriverScenes, LaterLoadNotFoundGoesOn) {
    // The first tap takes frames 1 and 2, "frames 2" takes 3 and 4, and the last tap takes 5 and
    // 6. "hello one" in frame 6 therefore shows that the old scene went on without losing a frame.
    RunResult r = runScript("tap lostbtn\nframes 2\ntap hellobtn\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto requests = r.of("scene-request");
    // There is a request for Probe and one for Nowhere, but below only one scene event, since the
    // second load never finished.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["name"], "Nowhere");
    EXPECT_EQ(r.of("scene").size(), 1u);
    bool logged = false;
    // The engine's wording is left open: an error line in frame 2 that mentions the scene is
    // enough.
    for (const json& e : r.of("log"))
        logged = logged || (e["level"] == "error" && e["f"] == 2 &&
                            e["msg"].get<std::string>().find("Nowhere") != std::string::npos);
    EXPECT_TRUE(logged) << json(r.events).dump(1);
    EXPECT_EQ(r.log("hello one")["f"], 6);
    // An "error" event is the driver's own report of a failed run. The engine's failure is a "log"
    // event of level error, which does not end the run.
    EXPECT_TRUE(r.of("error").empty());
}

TEST(DriverScenes, LaterLoadInvalidExitsThree) {
    // The load fails in frame 2, where the tap lets go, and the rest of the script is dropped.
    RunResult r = runScript("tap brokenbtn\nframes 5\ntap hellobtn\n");
    EXPECT_EQ(r.exitCode, 3);
    auto errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u);
    // The raw string needs its own delimiter j, because the message contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    EXPECT_EQ(errors[0], json::parse(R"j({"f":2,"t":0.016666666666666666,"ev":"error",
                                         "msg":"the scene \"Broken\" failed to load (its error is logged)"})j"));
    EXPECT_EQ(r.lastFrame(), 2);
    // The one scene event is Probe's.
    EXPECT_EQ(r.of("scene").size(), 1u);
}

// --- quit, default frames, the data directory -------------------------------------------

TEST(DriverRun, QuitEndsTheRun) {
    // The quit comes in frame 2, so the 5 seconds of waiting and the last tap must not run. Ending
    // early this way is a success, and the quit event is the last one in the trace.
    RunResult r = runScript("tap quitbtn\nwait 5\ntap hellobtn\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back(), json::parse(R"({"f":2,"t":0.016666666666666666,"ev":"quit"})"));
}

TEST(DriverRun, WithoutAScriptRuns600Frames) {
    RunRequest request;
    request.args = {"--scene", "Clock"};
    // No --script is passed, which is what makes framesAfterScript choose 600.
    request.scriptFlag = false;
    RunResult r = drivertest::run(request);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.log("frame 600")["f"], 600);
    // Frame 600 is at (600 - 1) / 60 s. Together with the missing line for frame 601 this pins the
    // count from both sides.
    EXPECT_EQ(r.log("frame 600")["t"].get<double>(), 599.0 / 60.0);
    EXPECT_FALSE(r.hasLog("frame 601"));
}

TEST(DriverRun, FramesOverridesTheDefault) {
    RunRequest request;
    // One frame more than the default, so the line for frame 601 can come only from the option.
    request.args = {"--scene", "Clock", "--frames", "601"};
    request.scriptFlag = false;
    RunResult r = drivertest::run(request);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.log("frame 601")["f"], 601);
}

TEST(DriverData, DefaultDataDirectoryIsRemovedAtExit) {
    drivertest::TempDir tmp;
    RunRequest request;
    request.script = "tap bumpbtn\ntap bumpbtn\n";
    // The child makes its default data directory under this one, so anything it leaves behind
    // shows up in tmp. The harness's own files are not in the way, as they lie under the parent's
    // temporary directory.
    request.tmpdir = tmp.path().string();
    RunResult r = drivertest::run(request);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto stores = r.of("store");
    ASSERT_EQ(stores.size(), 2u);
    // The value goes up from 1 to 2, so the store does work within the run, though nothing of it
    // remains afterwards.
    EXPECT_EQ(stores[1]["value"], 2);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "left behind in " << tmp.path();

    // A second run starts from nothing.
    RunResult again = drivertest::run(request);
    // The count is 1 again, not 3, so nothing was carried over from the first run.
    EXPECT_EQ(again.of("store").at(0)["value"], 1);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(DriverData, WhatTheStoreFindsReachesTheTraceAndStandardError) {
    // Found while the world is made, before the trace is attached: it once
    // reached nobody.
    drivertest::TempDir data;
    // The stream is a temporary and is closed at once, so the child finds the complete file.
    std::ofstream(data / "store.dat") << "not a store";
    RunResult r = runScript("tap bumpbtn\n", {"--data-dir", data.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string line = "store: " + (data / "store.dat").string() + " is corrupt (bad header); it was moved to " +
                             (data / "store.dat.corrupt-1").string() + ", and the store starts empty";
    // The event has f 1 and t 0 although the line was logged before the trace was attached; the
    // log holds such lines until then.
    EXPECT_EQ(r.log(line), json({{"f", 1}, {"t", 0}, {"ev", "log"}, {"level", "error"}, {"msg", line}}));
    // Found here because run prints held lines above info level to standard error.
    EXPECT_NE(r.err.find("salon-driver: " + line + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.of("store").at(0)["value"], 1);  // the game went on, from an empty store
}

TEST(DriverData, DataDirKeepsTheStore) {
    drivertest::TempDir tmp;
    const std::string data = (tmp / "data").string();  // created by the driver
    // The directory is passed with --data-dir, so unlike a default one it must survive the end of
    // the run.
    RunResult first = runScript("tap bumpbtn\n", {"--data-dir", data});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / "store.dat"));
    RunResult second = runScript("tap bumpbtn\n", {"--data-dir", data});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The second process reads 1 at its start, before any tap, so the value came from the disk.
    // Its own tap then stores 1 + 1 = 2.
    EXPECT_EQ(second.log("stored 1")["f"], 1);
    EXPECT_EQ(second.of("store").at(0)["value"], 2);
}

}  // namespace
