#pragma once

// Plays a parsed script against a World, one frame at a time, for a host
// that owns the frame loop (the headless driver, the window front end).
//
// Host API:
//
//     apps::Session session(options);
//     auto trace = apps::Trace::open(tracePath, error);
//     trace->attach(session.world());
//     apps::RunnerOptions ro;
//     ro.fps = 60;
//     ro.extraCommand = [&](const apps::Command& c) -> std::string {   // e.g. `shot FILE`
//         return saveScreenshot(c.text) ? "" : "cannot write " + c.text;
//     };
//     apps::ScriptRunner runner(session.world(), std::move(script), trace.get(), ro);  // before start()
//     if (!session.start("MainScene")) return 3;
//     while (runner.beforeFrame()) {                     // sets pointer and back key for the frame
//         session.world().runFrame(runner.frameTime());  // or the host's own clock
//         draw(session.world());                          // window host only
//         runner.afterFrame();                            // until-* checks, quit, scene failures
//     }
//     return runner.exitCode();
//
// beforeFrame() first carries out every command that takes no frame (dump,
// a host's extra commands, an until-* already satisfied, wait 0), then
// prepares the input of the next frame and returns true; it returns false
// once the script (and RunnerOptions::framesAfterScript) is done, or the run
// has ended (quit, a failure). While a script runs the runner sets the
// world's pointer and back key before every frame; between commands the
// pointer keeps its state (held after press/drag, up after tap/release).
//
// Frame use of the commands:
//   wait S      round(S * fps) frames             frames N   N frames
//   tap T       2 frames: down on T's centre, then up there (T resolved once, before the first)
//   press T     1 frame, pointer down on T's centre
//   drag TO [F] F frames (default 1), pointer held, frame k at start + (end - start) * k / F;
//               start is where the pointer is; TO is resolved once, before the first frame
//   release     1 frame, pointer up where it is
//   back F      F frames with the back key held; it is let go for the frames after
//   until-scene NAME [S], until-log TEXT [S]: 0 or more frames, at most round(S * fps)
//   dump T      no frame
//
// until-scene / until-log match events in order: each is satisfied by a
// scene load of NAME (a log line equal to TEXT) that came after the one that
// satisfied the previous until-scene (until-log), or since the runner was
// created (so the first scene's load counts). A match that already happened
// needs no frame. Past the limit the run ends with an error event
// (RunStatus::LimitPassed, exit code 1).
//
// The runner observes the world (WorldObserver and LogSink); construct it
// before the first scene loads so that load counts for until-scene.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/script.h"
#include "engine/frame_clock.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/observer.h"

namespace engine {
class World;
}

namespace apps {

class Trace;

struct RunnerOptions {
    int fps = 60;
    // Frames to run once the script's commands are done (the driver's --frames).
    std::uint64_t framesAfterScript = 0;
    // `quit` from the game ends the run (RunStatus::Quit, exit code 0).
    bool stopOnQuit = true;
    // A scene load during the run that fails as Invalid ends the run
    // (RunStatus::SceneFailed, exit code 3). A NotFound load never does: the
    // engine logs it and the game goes on.
    bool stopOnInvalidScene = true;
    // Carries out a host command (CommandKind::Extra) between frames. Returns
    // "" on success, or an error message (the run ends: CommandFailed, exit 1).
    std::function<std::string(const Command&)> extraCommand;
};

enum class RunStatus {
    Running,
    Done,            // script and trailing frames done          exit 0
    Quit,            // the game quit                            exit 0
    LimitPassed,     // an until-* limit passed                  exit 1
    TargetNotFound,  // a TARGET could not be resolved           exit 1
    CommandFailed,   // a host command reported an error         exit 1
    SceneFailed,     // a scene load failed as Invalid           exit 3
};
int exitCodeOf(RunStatus status);

class ScriptRunner : public engine::WorldObserver, public engine::LogSink {
public:
    // `trace` may be null (errors then only reach error()).
    ScriptRunner(engine::World& world, Script script, Trace* trace, RunnerOptions options = {});
    ~ScriptRunner() override;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // See the header comment. False: nothing more to run.
    bool beforeFrame();
    // After the host ran the frame beforeFrame() prepared.
    void afterFrame();

    // The simulated time of the frame beforeFrame() prepared: (f - 1) / fps,
    // f counting the frames this runner has run, the first being 1.
    double frameTime() const { return engine::frameTime(framesRun_ + 1, options_.fps); }
    std::uint64_t framesRun() const { return framesRun_; }

    RunStatus status() const { return status_; }
    int exitCode() const { return exitCodeOf(status_); }
    // The error that ended the run ("" when none), as written to the trace.
    const std::string& error() const { return error_; }
    // The command being carried out (nullptr when none).
    const Command* current() const;

    // engine::LogSink
    void write(engine::LogLevel level, std::string_view message) override;
    // engine::WorldObserver
    void onSceneRequested(std::string_view name) override;
    void onSceneLoaded(std::string_view name) override;
    void onQuit() override;

private:
    bool startNext();                    // begins commands until one needs a frame; false when done or ended
    bool begin(const Command& command);  // false: finished without a frame (or the run ended)
    bool untilSatisfied();
    void fail(RunStatus status, const std::string& message);
    void applyInput();
    std::uint64_t framesFor(double seconds) const;

    engine::World& world_;
    Script script_;
    Trace* trace_;
    RunnerOptions options_;

    RunStatus status_ = RunStatus::Running;
    std::string error_;
    std::uint64_t framesRun_ = 0;
    size_t next_ = 0;          // index of the next command to begin
    bool active_ = false;      // commands[next_ - 1] is in progress
    std::uint64_t step_ = 0;   // frames of the current command done
    std::uint64_t total_ = 0;  // frames the current command takes (until-*: the limit)
    bool prepared_ = false;    // beforeFrame() returned true and afterFrame() is due

    // Input the runner drives.
    bool pointerDown_ = false;
    engine::Vec2 pointer_{};
    engine::Vec2 dragFrom_{};
    engine::Vec2 dragTo_{};
    bool back_ = false;

    // Events since the last until-* match.
    bool keepLog_ = false;
    std::vector<std::string> logLines_;
    std::vector<std::string> scenesLoaded_;
    bool quit_ = false;
    bool loadRequested_ = false;
    std::string requestedScene_;
};

}  // namespace apps
