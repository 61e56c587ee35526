#pragma once

// Helpers of the front end's tests: an offscreen SDL platform with the game
// loop on it, pixels, events, temporary directories and a fixture behaviour.

#include <array>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "engine/world.h"
#include "game_loop.h"
#include "mixer_library.h"
#include "options.h"
#include "sdl_platform.h"
#include "testkit/temp_dir.h"
#include "world_renderer.h"

namespace testing_support {

// The fixture content of these tests (tests/fixtures/content) and the game's.
std::filesystem::path fixtureContent();
std::filesystem::path gameContent();

// Options that open the fixture scene "Shapes" in a w x h window.
frontend::Options shapes(int w = 400, int h = 600);
// Options that open a scene of the fixtures or of the game in a w x h window.
frontend::Options fixtureScene(const std::string& scene, int w = 400, int h = 600);
frontend::Options gameScene(const std::string& scene, int w, int h);

// World point to screen pixel in the 400x600 fixture window (60 pixels a
// unit, origin in the middle), shifted by a letterbox's left bar if any.
inline int sx(float x, int bar = 0) { return bar + static_cast<int>(200 + 60 * x); }
inline int sy(float y) { return static_cast<int>(300 - 60 * y); }

// A fresh directory, removed with the object.
using testkit::TempDir;

// Registers FrontendProbe: handler playButton logs "probe playButton" and
// plays its object's audio source; handler stopSound stops it; it logs
// "back down" and "back up" as the back key changes.
void registerProbe(engine::BehaviourRegistry& registry);

using Rgb = std::array<int, 3>;

// The game loop on an offscreen software-rendered window, on the simulated
// clock, with a temporary data directory unless one is given.
class Harness {
public:
    explicit Harness(frontend::Options options);
    ~Harness();

    bool ok() const { return platform_ != nullptr && started_; }
    frontend::GameLoop& loop() { return *loop_; }
    engine::World& world() { return loop_->world(); }
    frontend::SdlPlatform& platform() { return *platform_; }
    engine::CaptureSink& log() { return log_; }

    void frames(int n);
    // Draws the current state and reads it back.
    const frontend::WorldRenderer::Pixels& capture();
    const frontend::WorldRenderer::Pixels& pixels() const { return pixels_; }
    Rgb at(int x, int y) const;

    // Device events, in window coordinates.
    void mouse(bool down, float x, float y);
    void click(engine::Vec2 p) {
        mouse(true, p.x, p.y);
        mouse(false, p.x, p.y);
    }
    // A click on the screen point of the active object of that name.
    void clickOn(const std::string& name);
    // A finger event (SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP) at a
    // point of the window.
    void finger(Uint32 type, SDL_FingerID id, float x, float y);
    void key(bool down, SDL_Scancode code);

private:
    std::unique_ptr<TempDir> data_;
    std::unique_ptr<frontend::SdlPlatform> platform_;
    std::unique_ptr<frontend::GameLoop> loop_;
    engine::CaptureSink log_;
    bool started_ = false;
    bool attached_ = false;
    frontend::WorldRenderer::Pixels pixels_;
};

// The game's sound library, loaded on its worker only once the test lets it
// in (or once this goes: a library never let in is not waited for forever).
class HeldMixerLibrary {
public:
    HeldMixerLibrary();
    void letIn() { letIn_.set_value(); }
    const std::shared_ptr<frontend::MixerLibrary>& library() const { return library_; }

private:
    std::shared_ptr<frontend::MixerLibrary> library_;  // (declared first: it goes last)
    std::promise<void> letIn_;
};

// Each channel within `tolerance`.
bool near(const Rgb& a, const Rgb& b, int tolerance = 12);
std::string show(const Rgb& c);

}  // namespace testing_support
