#pragma once

// The SDL2 backend of the Platform: a resizable window (or full screen) with
// an SDL_Renderer, mouse, touch and keys, SDL2_mixer sound, SDL_OpenURL, the
// cursor and the per-user data directory.

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>

#include "input_state.h"
#include "notices.h"
#include "platform.h"

namespace frontend {

class MixerLibrary;
class SdlAudio;
class WorldRenderer;

struct SdlSettings {
    int width = 540;  // window size in screen coordinates
    int height = 810;
    bool fullscreen = false;
    // SDL_HINT_RENDER_DRIVER ("software", "opengl", ...); empty: SDL's choice
    // (the SDL_RENDER_DRIVER environment variable still applies).
    std::string renderDriver;
    bool audio = true;
    // Where the sound library comes from; none: the system's, mapped once
    // for the process (MixerLibrary::shared()).
    std::shared_ptr<MixerLibrary> mixer;
    // The platform lives as long as the process: when it goes, the sound is
    // silenced at once and the device left to the process's exit, rather
    // than waiting for SDL to let it drain.
    bool endsWithProcess = false;
    // Start-up work in parallel: a frame's new sprites rasterised on worker
    // threads, long sounds loaded in the background. False: all of it on the
    // main thread, one thing after another (for comparison in the benchmarks).
    bool parallelStartup = true;
    std::string title = "Salon";
};

// Which renderer the window asks SDL for first. With a display, an
// accelerated one (the GPU's; SDL falls back to software where there is
// none); without one (the offscreen or dummy video driver: tests,
// screenshots), software straight into the window's surface, unless a
// renderer is named.
enum class RendererKind { Accelerated, Software };
RendererKind firstRenderer(std::string_view videoDriver, std::string_view namedDriver);
// True for the video drivers that have no display.
bool headlessVideo(std::string_view videoDriver);

class SdlPlatform : public Platform {
public:
    // nullptr with `error` set when SDL, the window or the renderer cannot start.
    static std::unique_ptr<SdlPlatform> create(const SdlSettings& settings, std::string& error);
    ~SdlPlatform() override;

    DeviceInput pollInput() override;
    void present(engine::World& world, std::span<const OverlayShape> overlay) override;
    bool saveScreenshot(engine::World& world, std::span<const OverlayShape> overlay, const std::filesystem::path& file,
                        std::string& error) override;
    bool takePicture(engine::World& world, engine::Picture& picture, std::string& error) override;
    AudioOutput& audio() override;
    void openUrl(std::string_view url) override;
    void setCursorVisible(bool visible) override;
    std::filesystem::path defaultDataDirectory() override;
    void keepPicturesIn(const std::filesystem::path& directory) override;
    void screenSize(int& width, int& height) override;
    double now() override;
    void waitUntil(double seconds) override;
    std::vector<Notice> takeNotices() override { return notices_.take(); }

    // The largest drawable the renderer draws: its own texture limit where it
    // tells one; the software renderer tells none, and fails in its blitter
    // well before its window's pixels run out (a 2:3 view of 5461x8192 or
    // 6000x9000 crashes, 4666x7000 does not), so it is given kSoftwareMaxSide.
    static constexpr int kSoftwareMaxSide = 4096;
    void drawableLimit(int& width, int& height) const;
    // Whether the window as it was made fits that limit; false with `error`
    // saying what it is and what the renderer draws at most. (The window is
    // then kept from growing past it.)
    bool drawableFits(std::string& error) const;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    WorldRenderer& drawer() { return *drawer_; }
    // The name of the renderer in use ("software", "opengl", ...).
    std::string rendererName() const;
    bool accelerated() const;
    // Whether the last setCursorVisible showed the cursor.
    bool cursorVisible() const { return cursorVisible_; }
    // URLs asked to be opened (also when the video driver has no desktop).
    const std::vector<std::string>& urlsOpened() const { return urls_; }

private:
    SdlPlatform() = default;
    void handle(const SDL_Event& e);
    engine::Vec2 mapWindow(float x, float y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool sdlStarted_ = false;
    bool imageStarted_ = false;
    bool endsWithProcess_ = false;
    NoticeBoard notices_;
    std::unique_ptr<WorldRenderer> drawer_;
    std::unique_ptr<SdlAudio> audio_;
    PointerState pointer_;
    BackKeyState back_;
    bool quit_ = false;
    bool cursorVisible_ = true;
    bool desktop_ = true;  // the video driver has a desktop to open web addresses on
    std::vector<std::string> urls_;
    Uint64 counterStart_ = 0;
    std::string oversize_;  // what drawableFits() says, when the window as made does not fit
};

}  // namespace frontend
