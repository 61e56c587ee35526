#include "game_loop.h"

#include <exception>
#include <utility>

#include "common/script.h"
#include "common/script_runner.h"
#include "common/session.h"
#include "engine/components.h"
#include "engine/frame_clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/photo_album.h"
#include "engine/short_text.h"
#include "engine/world.h"
#include "platform.h"

namespace frontend {

namespace {
constexpr int kFps = 60;
constexpr double kFrameSeconds = 1.0 / kFps;
// What the gate is asked for when a grown-up wants a kept picture (then the file's path).
constexpr const char* kPictureOffer = "salon-picture:";
}  // namespace

// Sounds and web addresses go to the platform (the addresses through the
// grown-up gate, when there is one); quit ends the loop.
class GameLoop::Bridge : public engine::WorldObserver {
public:
    Bridge(Platform& platform, GrownUpGate* gate) : platform_(platform), gate_(gate) {}
    void onSound(const engine::GameObject& object, bool play) override {
        AudioOutput& audio = platform_.audio();
        if (!play) {
            audio.stop(object);
            return;
        }
        const auto* source = object.find<engine::AudioSource>();
        if (source == nullptr || source->clip == nullptr) return;
        audio.play(object, *source->clip, source->loop, source->volume);
    }
    void onUrl(std::string_view url) override {
        if (gate_ != nullptr)
            gate_->ask(std::string(url));
        else
            platform_.openUrl(url);
    }
    void onQuit() override { quit = true; }
    bool quit = false;

private:
    Platform& platform_;
    GrownUpGate* gate_;
};

GameLoop::GameLoop(Options options, Platform& platform, LoopHooks hooks)
    : options_(std::move(options)), platform_(platform), hooks_(std::move(hooks)) {}

GameLoop::~GameLoop() {
    runner_.reset();
    if (session_) {
        // The sound lets go of the world's objects and assets (and finishes
        // the clips loading for them) while they are still there.
        platform_.audio().release();
        drainNotices();
        if (bridge_) session_->world().removeObserver(bridge_.get());
        if (stderrSink_) session_->world().log().removeSink(stderrSink_.get());
    }
    session_.reset();
}

engine::World& GameLoop::world() { return session_->world(); }

void GameLoop::fail(int code, std::string message) {
    exitCode_ = code;
    error_ = std::move(message);
    over_ = true;
}

void GameLoop::drainNotices() {
    if (!session_) return;
    for (auto& n : platform_.takeNotices()) {
        if (n.warning)
            world().log().warning(n.message);
        else
            world().log().info(n.message);
    }
}

void GameLoop::attachCamera(engine::World& w) {
    // The album's camera draws the scene as the window shows it, without its
    // buttons and what lies over it; a picture a grown-up asks for goes
    // through the gate first (where the platform hands pictures out at all).
    engine::PhotoAlbum& album = engine::photoAlbum(w);
    album.setCamera(
        [this](engine::Picture& picture, std::string& err) { return platform_.takePicture(world(), picture, err); });
    if (platform_.offersPictures())
        album.setOffer([this](const engine::Photo& photo) {
            const std::string what = kPictureOffer + photo.path.string();
            if (options_.gate)
                gate_.ask(what);
            else
                platform_.offerPicture(photo.path);
        });
}

void GameLoop::attachScript(engine::World& w, apps::Script&& script) {
    apps::RunnerOptions ro;
    ro.fps = kFps;
    ro.framesAfterScript = options_.frames.value_or(0);
    ro.extraCommand = [this](const apps::Command& c) -> std::string {
        if (c.word == "close-ad")
            return ads_.tapCloseButton() ? std::string() : "close-ad: no advert with a close button is shown";
        if (c.word != "shot") return "unknown command \"" + engine::shortText(c.word) + "\"";
        std::string err;
        return screenshot(c.text, err) ? std::string() : err;
    };
    runner_ = std::make_unique<apps::ScriptRunner>(w, std::move(script), nullptr, ro);
}

bool GameLoop::start() {
    if (started_) return !over_;
    started_ = true;

    apps::Script script;
    if (!options_.script.empty()) {
        apps::ScriptError se;
        if (!apps::readScriptFile(options_.script, script, se, {{"shot", true}, {"close-ad", false}})) {
            fail(kExitBadArguments, se.describe(options_.script.string()));
            return false;
        }
    }

    apps::SessionOptions so;
    so.contentDirectory = options_.contentDirectory;
    so.dataDirectory = options_.dataDirectory.empty() ? platform_.defaultDataDirectory() : options_.dataDirectory;
    platform_.keepPicturesIn(so.dataDirectory / "pictures");
    so.seed = options_.seed;
    platform_.screenSize(so.screenWidth, so.screenHeight);
    so.extraRegistration = hooks_.extraRegistration;
    so.adsMode = options_.adsMode;
    try {
        session_ = std::make_unique<apps::Session>(so);
    } catch (const std::exception& e) {
        fail(kExitBadArguments, e.what());
        return false;
    }
    engine::World& w = world();
    if (hooks_.attach) hooks_.attach(w);
    if (hooks_.logToStderr) {
        stderrSink_ = std::make_unique<engine::StderrSink>();
        w.log().addSink(stderrSink_.get());
    }
    bridge_ = std::make_unique<Bridge>(platform_, options_.gate ? &gate_ : nullptr);
    w.addObserver(bridge_.get());
    if (engine::TestAdNetworks* ads = session_->testAds()) ads->setScreen(&ads_);

    attachCamera(w);
    if (!options_.script.empty()) attachScript(w, std::move(script));
    drainNotices();
    if (!session_->start(options_.scene)) {
        fail(kExitSceneFailed, "the scene \"" + options_.scene + "\" could not be loaded");
        return false;
    }
    return true;
}

bool GameLoop::frame() {
    if (!started_ && !start()) return false;
    if (over_) return false;
    engine::World& w = world();

    const DeviceInput in = platform_.pollInput();
    if (in.quit) {
        over_ = true;
        return false;
    }
    w.camera().setScreenSize(in.screenWidth, in.screenHeight);
    ads_.setScreen(in.screenWidth, in.screenHeight, w.camera().viewport());
    gate_.setScreen(in.screenWidth, in.screenHeight, w.camera().viewport());

    double now = 0.0;
    bool down = false;
    engine::Vec2 pointer{};
    if (!frameClock(in, now, down, pointer)) {
        over_ = true;
        return false;
    }
    ads_.update(now);
    gate_.update(now);
    if (gate_.takePointer(down, pointer) || ads_.takePointer(down, pointer)) down = false;
    // The back key is the gate's while it is up (the script's key, or the device's, set above).
    if (gate_.takeBack(w.input().backKeyHeld())) w.input().setBackKey(false);
    if (auto url = gate_.takeApproved()) {
        if (url->rfind(kPictureOffer, 0) == 0)
            platform_.offerPicture(url->substr(std::string_view(kPictureOffer).size()));
        else
            platform_.openUrl(*url);
    }
    if (!lastShown_) lastShown_ = now;
    const double sinceLast = now - *lastShown_;
    lastShown_ = now;
    const double frameStart = platform_.now();
    ++framesRun_;
    if (ads_.overlayShown()) {
        // Under a full-screen advert the game waits: no game frame, its clock stands still.
        waited_ += sinceLast;
    } else {
        w.input().setPointer(down, pointer);
        w.runFrame(now - waited_);
        platform_.audio().update();
        drainNotices();
    }

    const bool cursor = w.input().cursorVisible();
    if (!cursorShown_ || *cursorShown_ != cursor) {
        platform_.setCursorVisible(cursor);
        cursorShown_ = cursor;
    }
    const auto& shapes = overlayShapes();
    platform_.present(w, shapes);

    if (runner_) {
        runner_->afterFrame();
    } else if (bridge_->quit || w.app().quitRequested()) {
        over_ = true;
    }

    if (!options_.fast) pace(frameStart);
    return !over_;
}

bool GameLoop::frameClock(const DeviceInput& in, double& now, bool& down, engine::Vec2& pointer) {
    engine::World& w = world();
    if (runner_) {
        if (!runner_->beforeFrame()) {
            if (runner_->exitCode() != kExitOk) {
                exitCode_ = runner_->exitCode();
                error_ = runner_->error();
            }
            return false;
        }
        now = runner_->frameTime();
        down = w.input().pointerDown();
        pointer = w.input().pointerPosition();
        return true;
    }
    if (options_.frames && framesRun_ >= *options_.frames) return false;
    if (hooks_.simulatedClock) {
        now = engine::frameTime(framesRun_ + 1, kFps);
    } else {
        const double real = platform_.now();
        if (framesRun_ == 0) clockStart_ = real;
        now = real - clockStart_;
    }
    down = in.pointerDown;
    pointer = in.pointer;
    w.input().setBackKey(in.backHeld);
    return true;
}

void GameLoop::pace(double frameStart) {
    // At most 60 frames a second; after a stall, start counting afresh
    // rather than rushing to catch up.
    if (nextDeadline_ == 0.0 || frameStart - nextDeadline_ > kFrameSeconds) nextDeadline_ = frameStart;
    nextDeadline_ += kFrameSeconds;
    platform_.waitUntil(nextDeadline_);
}

const std::vector<OverlayShape>& GameLoop::overlayShapes() {
    const std::vector<OverlayShape>& ads = ads_.shapes();
    if (!gate_.shown()) return ads;
    overlay_.assign(ads.begin(), ads.end());
    gate_.appendShapes(overlay_);
    return overlay_;
}

bool GameLoop::screenshot(const std::filesystem::path& file, std::string& error) {
    if (!session_) {
        error = "no game to take a picture of";
        return false;
    }
    const auto& shapes = overlayShapes();
    const bool ok = platform_.saveScreenshot(world(), shapes, file, error);
    if (ok) world().log().info("screenshot " + file.string());
    return ok;
}

void GameLoop::finish() {
    if (finished_) return;
    finished_ = true;
    if (runner_ && exitCode_ == kExitOk && runner_->status() != apps::RunStatus::Running)
        exitCode_ = runner_->exitCode(), error_ = runner_->error();
    if (!options_.screenshot.empty() && session_) {
        std::string err;
        if (!screenshot(options_.screenshot, err) && exitCode_ == kExitOk) {
            exitCode_ = kExitCannotWrite;
            error_ = err;
        }
    }
}

int GameLoop::run() {
    if (start())
        while (frame()) {
        }
    finish();
    return exitCode_;
}

}  // namespace frontend
