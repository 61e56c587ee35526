/*
 * Runs the real game loop inside a test, with a software renderer and a simulated clock, and lets
 * the test feed it input and look at its picture. The Harness constructor creates the platform,
 * then the loop, and starts it; a failure is recorded and leaves the harness unusable, so tests
 * check ok() first. Input methods only push SDL events, which wait in the queue until later frames
 * run. capture() draws the world into pixels_, and at() reads from that copy, so a test captures
 * again after each change it wants to see.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "engine/components.h"
#include "engine/registry.h"
#include "mixer_library.h"

namespace testing_support {

std::filesystem::path fixtureContent() { return std::filesystem::path(SALON_FRONTEND_FIXTURES) / "content"; }

frontend::Options fixtureScene(const std::string& scene, int w, int h) {
    frontend::Options o;
    o.contentDirectory = fixtureContent();
    o.scene = scene;
    o.screenWidth = w;
    o.screenHeight = h;
    return o;
}
frontend::Options shapes(int w, int h) { return fixtureScene("Shapes", w, h); }
// Takes everything from fixtureScene and then swaps in the game's own content directory.
frontend::Options gameScene(const std::string& scene, int w, int h) {
    frontend::Options o = fixtureScene(scene, w, h);
    o.contentDirectory = gameContent();
    return o;
}
std::filesystem::path gameContent() { return SALON_CONTENT_DIR; }

namespace {

// A behaviour that fixture scenes can name, turning handler calls and the back key into log lines
// and sounds a test can observe.
class FrontendProbe : public engine::ScriptBehaviour<FrontendProbe> {
public:
    // The static is built once, on the first call, and every later call returns the same
    // description. The strings are the names by which the handlers are known.
    static const engine::BehaviourClass& describe() {
        static const engine::BehaviourClass cls = engine::ClassBuilder<FrontendProbe>("FrontendProbe")
                                                      .handler("playButton", &FrontendProbe::playButton)
                                                      .handler("stopSound", &FrontendProbe::stopSound)
                                                      .build();
        return cls;
    }
    void playButton() {
        log().info("probe playButton");
        if (auto* a = object().find<engine::AudioSource>()) a->play();
    }
    void stopSound() {
        if (auto* a = object().find<engine::AudioSource>()) a->stop();
    }
    void update() override {
        // Logs changes only, not every frame the key is held: three frames held and then a release
        // give one "back down" and one "back up".
        const bool back = world().input().backKeyHeld();
        if (back != back_) log().info(back ? "back down" : "back up");
        back_ = back;
    }

private:
    bool back_ = false;
};

}  // namespace

void registerProbe(engine::BehaviourRegistry& registry) { registry.add(FrontendProbe::describe()); }

// The final 0 in setenv keeps a driver already chosen in the environment. Both are set before the
// platform is created, so that SDL sees them when it starts.
Harness::Harness(frontend::Options options) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Without a directory from the caller, the data goes to a temporary one owned by the harness.
    // A test that needs data to outlast one harness passes its own.
    if (options.dataDirectory.empty()) {
        data_ = std::make_unique<TempDir>("salon-frontend-test");
        options.dataDirectory = data_->path();
    }
    options.fast = true;
    frontend::SdlSettings settings;
    settings.width = options.screenWidth;
    settings.height = options.screenHeight;
    settings.renderDriver = "software";
    std::string error;
    platform_ = frontend::SdlPlatform::create(settings, error);
    if (!platform_) {
        ADD_FAILURE() << "no platform: " << error;
        return;
    }
    // The sound library in before the first frame, so that the device opens
    // as that frame is shown, however slowly this build maps it.
    frontend::MixerLibrary::shared()->wait();
    frontend::LoopHooks hooks;
    hooks.extraRegistration = registerProbe;
    hooks.logToStderr = false;
    hooks.simulatedClock = true;
    // The hook captures this and registers a member as a log sink, so the harness must stay at the
    // same address while the loop lives. attached_ tells the destructor that there is a sink to
    // remove.
    hooks.attach = [this](engine::World& w) {
        w.log().addSink(&log_);
        attached_ = true;
    };
    loop_ = std::make_unique<frontend::GameLoop>(options, *platform_, hooks);
    started_ = loop_->start();
    if (!started_) {
        ADD_FAILURE() << "the game did not start: " << loop_->error();
        return;
    }
}

// The sink comes off while the world still exists, and only if the hook ran, since start may have
// failed earlier. The loop goes before the platform because it was given a reference to it.
Harness::~Harness() {
    if (loop_ && attached_) world().log().removeSink(&log_);
    loop_.reset();
    platform_.reset();
}

// A failed ASSERT leaves only this function; the calling test carries on with its next line.
void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(loop_->frame()) << "the run ended at frame " << loop_->framesRun();
}

// Draws without running a frame, so a change made directly to the world shows up while game time
// stands still.
const frontend::WorldRenderer::Pixels& Harness::capture() {
    platform_->drawer().draw(world(), loop_->overlayShapes());
    std::string error;
    EXPECT_TRUE(platform_->drawer().readPixels(pixels_, error)) << error;
    return pixels_;
}

Rgb Harness::at(int x, int y) const {
    // Outside the picture the result is -1 in each channel, which no drawn pixel has.
    if (x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return {-1, -1, -1};
    // Three bytes a pixel, rows without padding: at width 400, pixel (5, 5) starts at (5 * 400 +
    // 5) * 3 = 6015.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(pixels_.width) + static_cast<size_t>(x)) * 3;
    return {pixels_.rgb[i], pixels_.rgb[i + 1], pixels_.rgb[i + 2]};
}

void Harness::mouse(bool down, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(platform_->window());
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(x);
    e.button.y = static_cast<int>(y);
    SDL_PushEvent(&e);
}

// Aims at the object's position as the camera sees it now, so move the object or camera before
// calling.
void Harness::clickOn(const std::string& name) {
    engine::GameObject* o = world().find(name);
    ASSERT_NE(o, nullptr) << name;
    click(world().camera().worldToScreenPoint(o->transform().position()));
}

void Harness::finger(Uint32 type, SDL_FingerID id, float x, float y) {
    // Starting at 1 keeps the divisions below defined if the size isn't filled in. In a window 400
    // wide, x = 100 becomes 0.25.
    int w = 1, h = 1;
    SDL_GetWindowSize(platform_->window(), &w, &h);
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / static_cast<float>(w);  // fractions of the window
    e.tfinger.y = y / static_cast<float>(h);
    e.tfinger.windowID = SDL_GetWindowID(platform_->window());
    SDL_PushEvent(&e);
}

void Harness::key(bool down, SDL_Scancode code) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(platform_->window());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    // The key symbol follows SDL's current keyboard layout, while the scancode names the physical
    // key.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
}

// Each channel is judged alone and the limit is inclusive: with tolerance 6, a difference of 6
// passes and 7 fails.
bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string show(const Rgb& c) {
    std::ostringstream s;
    s << "(" << c[0] << "," << c[1] << "," << c[2] << ")";
    return s.str();
}

// Makes a library whose loading blocks until letIn_ is fulfilled and then goes on with the system
// loader, so a test decides when the sound library arrives. A shared_future is used because the
// lambda holding it must be copyable, which a plain future isn't.
HeldMixerLibrary::HeldMixerLibrary() {
    std::shared_future<void> gate = letIn_.get_future().share();
    library_ = std::make_shared<frontend::MixerLibrary>([gate](frontend::MixerFunctions& table, std::string& error) {
        gate.wait();
        return frontend::MixerLibrary::system()(table, error);
    });
}

}  // namespace testing_support
