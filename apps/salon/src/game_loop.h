#pragma once

// The window front end's frame loop, on any Platform: one engine frame per
// displayed frame, at most 60 a second.
//
// Clock: when playing by hand the world runs on the real clock (the seconds
// since the first frame, as measured by the platform). With --script it runs
// on the simulated clock of the script runner, (f - 1) / 60 for frame f, the
// same as the headless driver at 60 fps, so a scripted run does the same
// thing frame for frame however fast the machine draws; frames are still
// shown at most 60 a second unless --fast.
//
// Input: the device's pointer and back key (or, with a script, the runner's)
// are offered to the grown-up gate, then to the test adverts; either that
// takes the pointer leaves the game with the pointer up.
//
// Web addresses the game opens go through the grown-up gate (unless
// --no-gate): the address opens once a grown-up has passed it.
//
// Adverts: the session's test ad networks draw on ads(). While an
// interstitial or a video is up the game waits: frames are still shown (and
// counted, and a script still runs its frames) but no game frame runs, and
// the game's clock stops until the advert is closed. A script closes one
// with the command `close-ad` (as a tap on its close button).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/command_line.h"
#include "grown_up_gate.h"
#include "options.h"
#include "test_ads.h"

namespace apps {
class ScriptRunner;
struct Script;
class Session;
}  // namespace apps

namespace engine {
class BehaviourRegistry;
class LogSink;
class World;
}  // namespace engine

namespace frontend {

class Platform;
struct DeviceInput;

// Exit codes, the same as the headless driver's (common/command_line.h).
inline constexpr int kExitOk = apps::exitCode(apps::ExitCode::Ok);
inline constexpr int kExitScriptFailed = apps::exitCode(apps::ExitCode::ScriptFailed);
inline constexpr int kExitBadArguments = apps::exitCode(apps::ExitCode::BadArguments);
inline constexpr int kExitSceneFailed = apps::exitCode(apps::ExitCode::SceneFailed);
inline constexpr int kExitNoWindow = apps::exitCode(apps::ExitCode::HostFailed);      // no window or renderer
inline constexpr int kExitCannotWrite = apps::exitCode(apps::ExitCode::WriteFailed);  // --screenshot not written

struct LoopHooks {
    // Behaviours beyond the game's (test fixtures).
    std::function<void(engine::BehaviourRegistry&)> extraRegistration;
    // Write the debug log to standard error.
    bool logToStderr = true;
    // Run on the simulated clock, (f - 1) / 60, without a script too (tests,
    // benchmarks).
    bool simulatedClock = false;
    // Called with the new world before anything is logged or loaded (to
    // attach log sinks and observers that must see the first scene).
    std::function<void(engine::World&)> attach;
};

class GameLoop {
public:
    GameLoop(Options options, Platform& platform, LoopHooks hooks = {});
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // Reads the script, makes the session and loads the first scene. False
    // (with exitCode() and error() set) when it cannot start.
    bool start();
    // Runs one frame and shows it. False once the run is over (window
    // closed, quit, --frames done, or the script done or failed).
    bool frame();
    // start(), frames until the end, the final screenshot; the exit code.
    int run();
    // The end of a run: writes --screenshot if one was asked for.
    void finish();

    int exitCode() const { return exitCode_; }
    const std::string& error() const { return error_; }
    std::uint64_t framesRun() const { return framesRun_; }

    engine::World& world();
    apps::Session& session() { return *session_; }
    TestAds& ads() { return ads_; }
    GrownUpGate& gate() { return gate_; }
    // What is drawn over the game: the adverts, then the gate.
    const std::vector<OverlayShape>& overlayShapes();
    const Options& options() const { return options_; }

    // Draws the current state again and writes it as a PNG.
    bool screenshot(const std::filesystem::path& file, std::string& error);

private:
    // The album's camera and the grown-up's way to a picture.
    void attachCamera(engine::World& w);
    // The script that drives this run, with the window's own commands.
    void attachScript(engine::World& w, apps::Script&& script);
    class Bridge;
    void fail(int code, std::string message);
    void drainNotices();
    // This frame's time and pointer: the script's, or the clock's and the
    // device's (with its back key); false when the run ends before it.
    bool frameClock(const DeviceInput& in, double& now, bool& down, engine::Vec2& pointer);
    // Waits for the frame's deadline: at most 60 frames a second.
    void pace(double frameStart);

    Options options_;
    Platform& platform_;
    LoopHooks hooks_;
    TestAds ads_;
    GrownUpGate gate_;
    std::vector<OverlayShape> overlay_;  // the adverts' shapes and the gate's, while it is up
    std::unique_ptr<apps::Session> session_;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<engine::LogSink> stderrSink_;
    std::unique_ptr<apps::ScriptRunner> runner_;
    bool started_ = false;
    bool over_ = false;
    bool finished_ = false;
    int exitCode_ = kExitOk;
    std::string error_;
    std::uint64_t framesRun_ = 0;
    double clockStart_ = 0.0;
    double nextDeadline_ = 0.0;
    std::optional<double> lastShown_;  // the clock of the last frame shown
    double waited_ = 0.0;              // seconds shown under a full-screen advert: the game's clock stood still
    std::optional<bool> cursorShown_;
};

}  // namespace frontend
