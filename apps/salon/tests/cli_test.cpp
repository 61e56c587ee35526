// The `salon` program itself, run as a player or a script would: options,
// --script with `shot`, --screenshot, --data-dir, --frames and exit codes.

#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support.h"
#include "testkit/process.h"

using namespace testing_support;

namespace {

// The exit codes pinned below are 0 for success, 1 for a script that fails while it plays, 2 for
// options, scripts or window sizes refused, 3 for a missing scene and 5 for a --screenshot that
// could not be written. The -1 stands until a run fills it in, and none of the tests expects it.
struct Outcome {
    int code = -1;
    std::string output;  // standard output and error together
};

// Runs the built program as a child process and returns once it has its result. The offscreen and
// dummy drivers let it run on a machine without a display or sound device. The two output streams
// are merged so that a test can search one string whichever stream a message went to.
Outcome salon(const std::vector<std::string>& args) {
    testkit::ProcessRequest request;
    request.argv = {SALON_GAME_PATH};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    request.mergeErrorIntoOutput = true;
    testkit::ProcessResult r = testkit::runProcess(request);
    return {r.exitCode, std::move(r.out)};
}

// An existing file is replaced, and its directory must already be there. The stream closes on
// return, which flushes the text before a later salon() call starts the process that reads it.
void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
}

// Width and height of a PNG, or 0x0.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    // A missing or broken picture gives 0x0, so the caller's size comparison fails with a readable
    // message instead of dereferencing null. The size is copied out before the surface is freed.
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (s == nullptr) return {0, 0};
    std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

// Tests that play the real game skip themselves when its scenes are absent; the others run on the
// fixture content and need no such check.
bool haveGame() { return std::filesystem::exists(gameContent() / "scenes" / "SelectionScene.json"); }

}  // namespace

TEST(Cli, HelpAndBadOptions) {
    Outcome help = salon({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("usage: salon"), std::string::npos);
    Outcome bad = salon({"--wobble"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("salon: unknown option \"--wobble\""), std::string::npos) << bad.output;
}

TEST(Cli, ABadScriptStopsBeforeAnyFrameNamingTheLine) {
    TempDir dir;
    write(dir.path() / "bad.txt", "wait 1\njump high\n");
    Outcome r = salon({"--script", (dir.path() / "bad.txt").string(), "--content", fixtureContent().string(), "--scene",
                       "Empty", "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
    // `shot` needs a file.
    write(dir.path() / "shot.txt", "shot\n");
    r = salon({"--script", (dir.path() / "shot.txt").string(), "--content", fixtureContent().string(), "--scene",
               "Empty", "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 2) << r.output;
}

TEST(Cli, AMissingSceneExitsWithThree) {
    TempDir dir;
    Outcome r = salon({"--content", fixtureContent().string(), "--scene", "NoSuchScene", "--frames", "3", "--fast",
                       "--data-dir", dir.path().string()});
    EXPECT_EQ(r.code, 3) << r.output;
}

TEST(Cli, FramesWithoutAScriptThenAScreenshot) {
    TempDir dir;
    // The odd 300x200 size shows that --size reaches the saved picture, and exit 0 after five
    // frames shows that --frames ends a run that has no script.
    Outcome r = salon({"--content", fixtureContent().string(), "--scene", "Empty", "--frames", "5", "--fast", "--size",
                       "300x200", "--screenshot", (dir.path() / "out.png").string(), "--data-dir",
                       (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(pngSize(dir.path() / "out.png"), std::make_pair(300, 200));
}

TEST(Cli, AWindowLargerThanTheRendererDrawsIsRefusedWithTwo) {
    // 8192x16384 and 16384x16384 crashed the software renderer in its first
    // frames. It draws 4096 pixels a side (it tells no limit of its own).
    TempDir dir;
    struct Case {
        const char* size;
        int code;
    };
    // The pairs around the limit matter most: 4097 fails on the width alone and on the height
    // alone, while 4096 exactly is accepted, so the limit is inclusive and holds for each side.
    const Case cases[] = {{"8192x16384", 2}, {"16384x16384", 2}, {"4097x600", 2}, {"400x4097", 2}, {"4096x600", 0}};
    for (const Case& c : cases) {
        Outcome r = salon({"--content", fixtureContent().string(), "--scene", "Empty", "--frames", "1", "--fast",
                           "--size", c.size, "--data-dir", (dir.path() / "data").string()});
        EXPECT_EQ(r.code, c.code) << c.size << ": " << r.output;
        // An accepted size prints no refusal, so there is no message to look for.
        if (c.code != 2) continue;
        const std::string said = std::string("salon: --screen ") + c.size + ": a window of " + c.size +
                                 " pixels is larger than the software renderer draws (4096x4096 at most)";
        EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
    }
}

TEST(Cli, AScreenshotThatCannotBeWrittenIsAnErrorAndNotSuccess) {
    // A full disk (/dev/full) left an empty PNG behind, was logged as written
    // and exited 0; so did the script's `shot`.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    // On Linux /dev/full opens normally and fails each write with "No space left on device", so
    // this exercises the failure after the file was opened, which a check on opening alone would
    // miss.
    Outcome r = salon({"--content", fixtureContent().string(), "--scene", "Empty", "--frames", "2", "--fast",
                       "--screenshot", "/dev/full", "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 5) << r.output;
    EXPECT_NE(r.output.find("salon: cannot write /dev/full: No space left on device"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("screenshot /dev/full"), std::string::npos) << "not logged as written: " << r.output;

    write(dir.path() / "s.txt", "wait 0.1\nshot /dev/full\nwait 0.1\n");
    // The same failure inside a script counts as a failed command: the exit code is 1 instead of
    // 5, and the message carries the script's line number.
    r = salon({"--script", (dir.path() / "s.txt").string(), "--content", fixtureContent().string(), "--scene", "Empty",
               "--fast", "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("salon: line 2: shot: cannot write /dev/full: No space left on device"), std::string::npos)
        << r.output;

    // A directory that cannot be made leaves no file and says so.
    write(dir.path() / "plain", "");
    // "plain" is a regular file, so plain/out.png has no directory to go into and none can be made
    // under that name.
    r = salon({"--content", fixtureContent().string(), "--scene", "Empty", "--frames", "1", "--fast", "--screenshot",
               (dir.path() / "plain" / "out.png").string(), "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 5) << r.output;
    EXPECT_NE(r.output.find("cannot write " + (dir.path() / "plain" / "out.png").string()), std::string::npos)
        << r.output;
}

TEST(Cli, AScriptThatCannotBeReadWholeIsRefusedAndLongWordsAreEchoedShort) {
    // /proc/self/mem failed while it was read and played as an empty script,
    // exit 0; a 100 MB unknown word was echoed whole to standard error.
    TempDir dir;
    // Keeps the other options the same, so that the script file alone decides each result below.
    const auto run = [&](const std::filesystem::path& script) {
        return salon({"--script", script.string(), "--content", fixtureContent().string(), "--scene", "Empty", "--fast",
                      "--data-dir", (dir.path() / "data").string()});
    };
    // The file opens, but reading from its start fails because nothing is mapped at address 0. It
    // therefore tests an error during the read, not a missing file.
    Outcome r = run("/proc/self/mem");
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("cannot read the script file: it failed while being read (Input/output error)"),
              std::string::npos)
        << r.output;

    // "wait 0.1" and its newline are 9 bytes, so this file is 4194304 + 9 = 4194313 bytes, just
    // over the limit.
    write(dir.path() / "big.txt", "wait 0.1\n" + std::string(4u << 20, '#'));  // a comment of 4 MiB
    r = run(dir.path() / "big.txt");
    EXPECT_EQ(r.code, 2) << r.output.substr(0, 500);
    EXPECT_NE(r.output.find("the script file is more than a script may be (4194304 bytes)"), std::string::npos)
        << r.output.substr(0, 500);
    // 9 bytes, one '#' and 4194304 - 10 more make exactly 4194304, the largest size accepted. The
    // assertion below guards this sum if the text is edited.
    write(dir.path() / "large.txt", "wait 0.1\n#" + std::string((4u << 20) - 10, '#'));  // 4 MiB exactly
    ASSERT_EQ(std::filesystem::file_size(dir.path() / "large.txt"), 4u << 20);
    r = run(dir.path() / "large.txt");
    EXPECT_EQ(r.code, 0) << r.output.substr(0, 500);

    write(dir.path() / "word.txt", "wait 0.1\n" + std::string(1u << 20, 'x') + "\n");
    r = run(dir.path() / "word.txt");
    EXPECT_EQ(r.code, 2) << r.output.substr(0, 500);
    // The 1 MiB word is cut to 57 characters plus "...", 60 in all.
    EXPECT_NE(r.output.find("unknown command \"" + std::string(57, 'x') + "...\""), std::string::npos)
        << r.output.substr(0, 500);
    // Bounds the whole output, so the long word cannot slip out through some other message either.
    EXPECT_LT(r.output.size(), 1000u);
}

TEST(Cli, AnUntilLimitPassedExitsWithOne) {
    TempDir dir;
    // The text waited for contains a space; the last word, 0.2, is the limit. Nothing logs "never
    // said", so the wait runs out and the script fails while playing, hence 1 and not 2.
    write(dir.path() / "s.txt", "until-log never said 0.2\n");
    Outcome r = salon({"--script", (dir.path() / "s.txt").string(), "--content", fixtureContent().string(), "--scene",
                       "Empty", "--fast", "--data-dir", dir.path().string()});
    EXPECT_EQ(r.code, 1) << r.output;
}

TEST(Cli, AScriptPlaysTheGameTakesShotsAndKeepsTheStoreInTheDataDir) {
    if (!haveGame()) GTEST_SKIP() << "the game's scenes are not there yet";
    TempDir dir;
    const auto data = dir.path() / "data";
    // Takes one picture halfway through with `shot` and leaves the last to --screenshot, so both
    // ways are checked in one run. The wait for SelectionScene makes exit 0 prove that the tap
    // really changed the scene.
    write(dir.path() / "play.txt",
          "# the title, then the activity selection\n"
          "wait 1\n"
          "shot " +
              (dir.path() / "title.png").string() +
              "\n"
              "tap playbtn\n"
              "until-scene SelectionScene 10\n"
              "wait 2\n");
    Outcome r = salon({"--script", (dir.path() / "play.txt").string(), "--screenshot",
                       (dir.path() / "end.png").string(), "--size", "360x540", "--fast", "--data-dir", data.string()});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(pngSize(dir.path() / "title.png"), std::make_pair(360, 540));
    EXPECT_EQ(pngSize(dir.path() / "end.png"), std::make_pair(360, 540));
    // The store must appear under the directory given, which the program has to create, as the
    // test makes only its parent.
    EXPECT_TRUE(std::filesystem::exists(data / engine::IntStore::kFileName)) << r.output;
}

TEST(Cli, CloseAdClosesTheAdvertOnTheScreenAndFailsWhenThereIsNone) {
    if (!haveGame()) GTEST_SKIP() << "the game's scenes are not there yet";
    TempDir dir;
    // The selection's back key shows an interstitial; the game waits under it
    // (the title's start, and its welcome line, only come once it is closed).
    write(dir.path() / "close.txt",
          "tap playbtn\nuntil-scene SelectionScene 10\nwait 1.5\nback 1\nwait 1\nclose-ad\nuntil-log HandleAdClosed "
          "event received 1\n");
    // Exit 0 needs the last line of the script to succeed: after close-ad, the HandleAdClosed
    // message must be logged within its limit of 1.
    Outcome r = salon(
        {"--script", (dir.path() / "close.txt").string(), "--fast", "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 0) << r.output;
    write(dir.path() / "none.txt", "wait 0.1\nclose-ad\n");
    // With adverts turned off there is nothing to close, so close-ad must stop the script with an
    // error instead of passing silently.
    r = salon({"--script", (dir.path() / "none.txt").string(), "--ads", "none", "--fast", "--data-dir",
               (dir.path() / "data").string()});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("close-ad: no advert with a close button is shown"), std::string::npos) << r.output;
}
