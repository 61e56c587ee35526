#pragma once

// The window front end's platform in a browser page: the SDL2 platform,
// plus what a page adds.
//
// - The game's clock stands still while the page is hidden (another tab, the
//   phone locked): the page tells pageHidden(), and now() leaves that time out,
//   so the game resumes where it was instead of jumping ahead.
// - The browser's back button is the game's back key: one press of it is the
//   key held for one frame.
// - Stored integers live in /salon-data, which the page backs with the
//   browser's storage (IndexedDB) and writes back after every change; the
//   photo album's pictures are in /salon-data/photos, written back the same
//   way after each one kept.
// - A kept picture a grown-up asks for (a long press in the album, then the
//   grown-up gate) is downloaded as a file.
//
// The SDL2 platform's own input (touch, mouse, Escape), drawing, sound and
// web addresses (a new tab) serve as they are.

#include <memory>

#include "platform.h"
#include "sdl_platform.h"

namespace frontend {

class WebPlatform : public Platform {
public:
    explicit WebPlatform(std::unique_ptr<SdlPlatform> sdl) : sdl_(std::move(sdl)) {}

    // The page's events, from the browser's callbacks between frames.
    void pageHidden(bool hidden);
    bool hidden() const { return hidden_; }
    void backPressed() { backPending_ = true; }

    DeviceInput pollInput() override;
    void present(engine::World& world, std::span<const OverlayShape> overlay) override {
        sdl_->present(world, overlay);
    }
    bool saveScreenshot(engine::World& world, std::span<const OverlayShape> overlay, const std::filesystem::path& file,
                        std::string& error) override {
        return sdl_->saveScreenshot(world, overlay, file, error);
    }
    bool takePicture(engine::World& world, engine::Picture& picture, std::string& error) override {
        return sdl_->takePicture(world, picture, error);
    }
    // A kept picture a grown-up asked for is downloaded by the browser.
    bool offersPictures() const override { return true; }
    void offerPicture(const std::filesystem::path& file) override;
    AudioOutput& audio() override { return sdl_->audio(); }
    void openUrl(std::string_view url) override { sdl_->openUrl(url); }
    void setCursorVisible(bool visible) override { sdl_->setCursorVisible(visible); }
    std::filesystem::path defaultDataDirectory() override { return kDataDirectory; }
    void screenSize(int& width, int& height) override { sdl_->screenSize(width, height); }
    double now() override;
    void waitUntil(double) override {}  // the browser paces the frames
    std::vector<Notice> takeNotices() override { return sdl_->takeNotices(); }

    SdlPlatform& sdl() { return *sdl_; }

    // Where the page mounts the browser's storage.
    static constexpr const char* kDataDirectory = "/salon-data";

private:
    std::unique_ptr<SdlPlatform> sdl_;
    bool hidden_ = false;
    double hiddenSince_ = 0.0;
    double hiddenTotal_ = 0.0;
    bool backPending_ = false;
};

}  // namespace frontend
