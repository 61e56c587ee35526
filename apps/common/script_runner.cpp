/*
 * Steps a parsed script through a World in lock-step with the host's frame loop. beforeFrame()
 * picks up commands until one needs a frame and writes the pointer and back key. The host then
 * runs the frame, and afterFrame() counts it and decides whether the command, or the whole run, is
 * over. Callbacks from the world and its log only record events in between; the until-* checks and
 * afterFrame() read them later. A command's progress is step_ out of total_, and once status_
 * leaves Running no further frame is prepared.
 */
#include "common/script_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/command_line.h"
#include "common/targets.h"
#include "common/trace.h"
#include "engine/number_text.h"
#include "engine/short_text.h"
#include "engine/world.h"

namespace apps {

namespace {

std::string secondsText(double s) {
    char buf[32];
    char* end = engine::writeShortest(buf, buf + sizeof buf, s);
    // A null end from writeShortest gives an empty string.
    return std::string(buf, end ? end : buf);
}

std::string where(const Command& c) {
    std::string s = c.line > 0 ? "line " + std::to_string(c.line) + ": " : std::string();
    s += c.kind == CommandKind::Extra ? std::string_view(c.word) : commandName(c.kind);
    return s;
}

// Quotes the limit in seconds as the script gave it, not the rounded frame count that was
// enforced.
std::string limitMessage(const Command& c) {
    std::string what = c.kind == CommandKind::UntilScene ? "scene " + engine::shortText(c.text) + " not loaded"
                                                         : "no log line \"" + engine::shortText(c.text) + "\"";
    return where(c) + ": " + what + " within " + secondsText(c.seconds) + " s";
}

// Consumes the events up to and including the first equal to `wanted`.
bool consume(std::vector<std::string>& events, const std::string& wanted) {
    auto it = std::find(events.begin(), events.end(), wanted);
    if (it == events.end()) {
        events.clear();  // a later match comes after all of these
        return false;
    }
    // With events A, B, A and B wanted, the last A stays, so a later wait for A is satisfied at
    // once.
    events.erase(events.begin(), it + 1);
    return true;
}

}  // namespace

// Running counts as Ok, so a host that leaves its loop early still reports success.
int exitCodeOf(RunStatus status) {
    switch (status) {
        case RunStatus::Running:
        case RunStatus::Done:
        case RunStatus::Quit:
            return exitCode(ExitCode::Ok);
        case RunStatus::LimitPassed:
        case RunStatus::TargetNotFound:
        case RunStatus::CommandFailed:
            return exitCode(ExitCode::ScriptFailed);
        case RunStatus::SceneFailed:
            return exitCode(ExitCode::SceneFailed);
    }
    return 1;
}

ScriptRunner::ScriptRunner(engine::World& world, Script script, Trace* trace, RunnerOptions options)
    : world_(world), script_(std::move(script)), trace_(trace), options_(std::move(options)) {
    // framesFor() and frameTime() both depend on a positive rate.
    if (options_.fps <= 0) options_.fps = 60;
    // Log lines are stored only if some until-log will read them; otherwise the list would grow
    // for the whole run.
    keepLog_ = std::any_of(script_.commands.begin(), script_.commands.end(),
                           [](const Command& c) { return c.kind == CommandKind::UntilLog; });
    // A drag before any tap or press starts from the world's present pointer position.
    pointer_ = world_.input().pointerPosition();
    world_.addObserver(this);
    world_.log().addSink(this);
}

// The world holds pointers to this runner from the constructor on, so it must outlive the runner.
ScriptRunner::~ScriptRunner() {
    world_.removeObserver(this);
    world_.log().removeSink(this);
}

const Command* ScriptRunner::current() const {
    if (!active_) return nullptr;
    if (next_ == 0 || next_ > script_.commands.size()) return nullptr;  // trailing frames
    return &script_.commands[next_ - 1];
}

std::uint64_t ScriptRunner::framesFor(double seconds) const {
    // Rounds to the nearest frame: at 60 fps, 0.01 s is 0.6 and runs 1 frame, while 0.005 s is 0.3
    // and runs none.
    return static_cast<std::uint64_t>(std::llround(seconds * options_.fps));
}

void ScriptRunner::fail(RunStatus status, const std::string& message) {
    status_ = status;
    error_ = message;
    active_ = false;
    if (trace_ != nullptr) {
        trace_->error(message);
        trace_->flush();
    }
}

bool ScriptRunner::untilSatisfied() {
    // Indexes directly instead of using current(), which is still null when begin() calls this:
    // active_ is set only after begin() returns true.
    const Command& c = script_.commands[next_ - 1];
    if (c.kind == CommandKind::UntilScene) return consume(scenesLoaded_, c.text);
    return consume(logLines_, c.text);
}

bool ScriptRunner::begin(const Command& c) {
    step_ = 0;
    total_ = 0;
    // Writes `screen` only on success; on failure the run has already ended and the caller just
    // returns.
    auto resolve = [&](const Target& target, engine::Vec2& screen) {
        engine::GameObject* object = findTarget(world_, target);
        if (object == nullptr) {
            fail(RunStatus::TargetNotFound, where(c) + ": " + describeMissing(target));
            return false;
        }
        screen = screenCentre(world_, *object);
        return true;
    };
    switch (c.kind) {
        case CommandKind::Wait:
            total_ = framesFor(c.seconds);
            break;
        case CommandKind::Frames:
            total_ = static_cast<std::uint64_t>(c.count);
            break;
        case CommandKind::Tap:
            if (!resolve(c.target, pointer_)) return false;
            total_ = 2;
            break;
        case CommandKind::Press:
            if (!resolve(c.target, pointer_)) return false;
            total_ = 1;
            break;
        case CommandKind::Drag:
            if (c.point) {
                dragTo_ = screenPoint(world_, *c.point);
            } else if (!resolve(c.target, dragTo_)) {
                return false;
            }
            // pointer_ moves during the drag, so the start is kept apart for the interpolation.
            dragFrom_ = pointer_;
            total_ = static_cast<std::uint64_t>(std::max(1, c.count));
            break;
        case CommandKind::Release:
            total_ = 1;
            break;
        case CommandKind::Back:
            total_ = static_cast<std::uint64_t>(c.count);
            break;
        case CommandKind::UntilScene:
        case CommandKind::UntilLog:
            total_ = framesFor(c.seconds);
            // Tested before the zero-frame limit, so an event that already happened passes even
            // with a limit of 0.
            if (untilSatisfied()) return false;
            if (total_ == 0) {
                fail(RunStatus::LimitPassed, limitMessage(c));
                return false;
            }
            break;
        case CommandKind::Dump: {
            engine::GameObject* object = findDumpTarget(world_, c.target);
            if (object == nullptr) {
                fail(RunStatus::TargetNotFound, where(c) + ": " + describeMissing(c.target, true));
                return false;
            }
            if (trace_ != nullptr) trace_->state(*object);
            return false;
        }
        case CommandKind::Extra: {
            // Without a host callback the command fails the run instead of being skipped.
            std::string problem = options_.extraCommand ? options_.extraCommand(c) : "no host handles this command";
            if (!problem.empty()) fail(RunStatus::CommandFailed, where(c) + ": " + problem);
            return false;
        }
    }
    return total_ > 0;
}

bool ScriptRunner::startNext() {
    // begin() returns false both for a command that needed no frame and for a failure; rechecking
    // status_ tells them apart.
    while (status_ == RunStatus::Running) {
        if (next_ < script_.commands.size()) {
            const Command& c = script_.commands[next_++];
            if (begin(c)) {
                active_ = true;
                return true;
            }
            continue;
        }
        if (next_ == script_.commands.size() && options_.framesAfterScript > 0) {
            // With 3 commands next_ goes from 3 to 4, so current() returns null during the
            // trailing frames and this branch cannot be taken twice.
            ++next_;  // past the script: the trailing frames
            step_ = 0;
            total_ = options_.framesAfterScript;
            active_ = true;
            return true;
        }
        status_ = RunStatus::Done;
    }
    return false;
}

void ScriptRunner::applyInput() {
    if (const Command* c = current()) {
        switch (c->kind) {
            case CommandKind::Tap:
                // step_ is 0 in the first frame (down) and 1 in the second (up).
                pointerDown_ = step_ == 0;
                break;
            case CommandKind::Press:
                pointerDown_ = true;
                break;
            case CommandKind::Drag: {
                double k = static_cast<double>(step_ + 1) / static_cast<double>(total_);
                // The last frame takes the exact end point, free of rounding. A 4-frame drag
                // covers 1/4, 1/2 and 3/4 of the way, then lands on dragTo_.
                if (step_ + 1 == total_) {
                    pointer_ = dragTo_;
                } else {
                    pointer_ = {static_cast<float>(dragFrom_.x + (dragTo_.x - dragFrom_.x) * k),
                                static_cast<float>(dragFrom_.y + (dragTo_.y - dragFrom_.y) * k)};
                }
                pointerDown_ = true;
                break;
            }
            case CommandKind::Release:
                pointerDown_ = false;
                break;
            case CommandKind::Back:
                back_ = true;
                break;
            default:
                break;
        }
    }
    // Sent for every frame, including waits and trailing frames, which is how a press stays held
    // across later commands.
    world_.input().setPointer(pointerDown_, pointer_);
    world_.input().setBackKey(back_);
}

bool ScriptRunner::beforeFrame() {
    if (status_ != RunStatus::Running) return false;
    prepared_ = false;
    // A command spanning several frames stays active, so the next one begins only after
    // afterFrame() clears active_.
    if (!active_ && !startNext()) return false;
    applyInput();
    prepared_ = true;
    return true;
}

void ScriptRunner::afterFrame() {
    // A call without a prepared frame changes nothing, so framesRun_ and step_ stay in step with
    // the frames run.
    if (!prepared_) return;
    prepared_ = false;
    ++framesRun_;

    // The failure state is read only after a new request, so an old failure cannot end the run
    // later. This comes before the quit check, so an invalid load wins if both happen in one
    // frame.
    if (loadRequested_) {
        loadRequested_ = false;
        if (options_.stopOnInvalidScene && world_.lastLoadFailure() == engine::SceneProvider::Failure::Invalid) {
            fail(RunStatus::SceneFailed, "the scene \"" + requestedScene_ + "\" failed to load (its error is logged)");
            return;
        }
    }
    if (quit_ && options_.stopOnQuit) {
        status_ = RunStatus::Quit;
        active_ = false;
        if (trace_ != nullptr) trace_->flush();
        return;
    }

    ++step_;
    const Command* c = current();
    if (c != nullptr && (c->kind == CommandKind::UntilScene || c->kind == CommandKind::UntilLog)) {
        // The match is tested before the limit: with 600 frames allowed, an event in frame 600
        // still succeeds.
        if (untilSatisfied()) {
            active_ = false;
        } else if (step_ >= total_) {
            fail(RunStatus::LimitPassed, limitMessage(*c));
            return;
        }
    } else if (step_ >= total_) {
        // Cleared after the last held frame; the next applyInput() passes the release to the
        // world.
        if (c != nullptr && c->kind == CommandKind::Back) back_ = false;
        active_ = false;
    }
    if (trace_ != nullptr) trace_->flush();
}

void ScriptRunner::write(engine::LogLevel /*level*/, std::string_view message) {
    // Lines of every level are kept, and until-log compares the whole message.
    if (keepLog_) logLines_.emplace_back(message);
}

// Only notes the request, because the outcome is examined once the frame is over.
void ScriptRunner::onSceneRequested(std::string_view name) {
    loadRequested_ = true;
    requestedScene_ = std::string(name);
}

void ScriptRunner::onSceneLoaded(std::string_view name) { scenesLoaded_.emplace_back(name); }

// The run ends in afterFrame(), so the frame in which the game quits is still counted.
void ScriptRunner::onQuit() { quit_ = true; }

}  // namespace apps
