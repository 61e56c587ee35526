#pragma once

// The platform under the window front end. The engine and the game know
// nothing of it: the game loop (game_loop.h) talks to a Platform, and the SDL2
// backend (sdl_platform.h) is one implementation of it. Tests may supply
// another.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {
class GameObject;
class World;
struct Picture;
struct SoundAsset;
}  // namespace engine

namespace frontend {

struct OverlayShape;

// What the device reports for one frame, already in the engine's screen space
// (drawable pixels, origin top-left, y down).
struct DeviceInput {
    bool quit = false;         // the window was closed
    bool pointerDown = false;  // mouse button, or the finger that drives the pointer
    engine::Vec2 pointer{};    // where it is
    bool backHeld = false;     // Escape or the Android back key, held
    int screenWidth = 1;       // the drawable size, which becomes the camera's screen
    int screenHeight = 1;
};

// Sound output. Each audio source is keyed by its object: playing again
// restarts it, stop stops what that object plays.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool available() const = 0;
    virtual void play(const engine::GameObject& owner, const engine::SoundAsset& clip, bool loop, float volume) = 0;
    virtual void stop(const engine::GameObject& owner) = 0;
    virtual bool playing(const engine::GameObject& owner) const = 0;
    // Once a frame: stops the sounds of objects that have been destroyed.
    virtual void update() = 0;
    // Before the world whose objects and sound assets it played goes: stops
    // every sound, waits for the clips still loading in the background (and
    // says which could not be loaded) and lets go of every clip, so that
    // nothing is left pointing into that world.
    virtual void release() {}
};

class Platform {
public:
    virtual ~Platform() = default;

    // Drains the device's events into the input of the next frame. A press
    // and a release that arrive between two frames are given one frame each,
    // so a quick click is never lost.
    virtual DeviceInput pollInput() = 0;
    // Draws the world (and the overlay on top) and shows it.
    virtual void present(engine::World& world, std::span<const OverlayShape> overlay) = 0;
    // Draws the world as present() would and writes it as a PNG.
    virtual bool saveScreenshot(engine::World& world, std::span<const OverlayShape> overlay,
                                const std::filesystem::path& file, std::string& error) = 0;

    // Draws the scene alone (the world's pictures, without the canvas's
    // buttons and grids, the banner, the adverts and the gate) and makes a
    // PNG of the view: the photo album's camera.
    virtual bool takePicture(engine::World& /*world*/, engine::Picture& /*picture*/, std::string& error) {
        error = "this platform draws no pictures";
        return false;
    }
    // Hands a kept picture to a grown-up who asked for it (past the gate): the
    // browser downloads it. False where the pictures are plain files already.
    virtual bool offersPictures() const { return false; }
    virtual void offerPicture(const std::filesystem::path& /*file*/) {}

    virtual AudioOutput& audio() = 0;
    virtual void openUrl(std::string_view url) = 0;
    virtual void setCursorVisible(bool visible) = 0;

    // The per-user directory for stored integers.
    virtual std::filesystem::path defaultDataDirectory() = 0;
    // Where the pictures it rasterises may be kept for the next start (a
    // directory it makes); a platform that keeps none ignores it.
    virtual void keepPicturesIn(const std::filesystem::path& /*directory*/) {}
    // The drawable size now, in pixels (the engine's screen).
    virtual void screenSize(int& width, int& height) = 0;

    // A monotonic clock in seconds, and a wait on it.
    virtual double now() = 0;
    virtual void waitUntil(double seconds) = 0;

    // Lines for the game's debug log (no audio device, no font, a sprite that
    // cannot be drawn): each is said once, then taken here.
    struct Notice {
        bool warning = true;
        std::string message;
    };
    virtual std::vector<Notice> takeNotices() = 0;
};

}  // namespace frontend
