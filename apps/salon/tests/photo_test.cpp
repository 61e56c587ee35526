// The window's camera: a kept picture is the scene as the window draws it,
// the view only, without the canvas (buttons, bars, texts) and without what
// lies over the game; a picture a grown-up asks for goes through the gate.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "common/targets.h"
#include "engine/photo_album.h"
#include "engine/world.h"
#include "support.h"

using namespace testing_support;

namespace {

// The pixel of a PNG's bytes.
struct Decoded {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

Decoded decode(const std::string& png) {
    Decoded d;
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (loaded == nullptr) return d;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    d.width = s->w;
    d.height = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
            d.pixels.push_back({p[0], p[1], p[2]});
        }
    SDL_FreeSurface(s);
    return d;
}

const Rgb kBlue{0, 0, 255}, kRed{255, 0, 0}, kGrey{128, 128, 128};

}  // namespace

// On a 500 x 600 window the 2:3 view is 400 x 600 with bars of 50: the
// picture is the view, the world's sprites in it, the canvas's button and
// bar not.
TEST(WindowCamera, APictureIsTheSceneWithoutItsCanvas) {
    Harness h(shapes(500, 600));
    ASSERT_TRUE(h.ok());
    h.frames(1);
    h.capture();
    const int button = sx(0.0f, 50), buttonY = sy(0.555f);
    ASSERT_TRUE(near(h.at(button, buttonY), kGrey, 8))
        << "the window shows the button: " << show(h.at(button, buttonY));
    ASSERT_TRUE(near(h.at(sx(-1.0f, 50), sy(-3.52f)), {255, 255, 0}, 8)) << "and the bar";

    const std::optional<engine::Photo> photo = engine::photoAlbum(h.world()).take(h.world());
    ASSERT_TRUE(photo.has_value());
    EXPECT_EQ(photo->width, 400);
    EXPECT_EQ(photo->height, 600);
    const Decoded d = decode(testkit::readFile(photo->path));
    ASSERT_EQ(d.width, 400);
    ASSERT_EQ(d.height, 600);
    EXPECT_TRUE(near(d.at(sx(0.0f), buttonY), kBlue, 8)) << "no button: " << show(d.at(sx(0.0f), buttonY));
    EXPECT_TRUE(near(d.at(sx(-1.0f), sy(-3.52f)), kBlue, 8)) << "no bar: " << show(d.at(sx(-1.0f), sy(-3.52f)));
    EXPECT_TRUE(near(d.at(sx(-2.2f), sy(2.5f)), kRed, 8)) << "the sprites: " << show(d.at(sx(-2.2f), sy(2.5f)));
    // The next frame the window draws is whole again.
    h.frames(1);
    h.capture();
    EXPECT_TRUE(near(h.at(button, buttonY), kGrey, 8)) << show(h.at(button, buttonY));
}

// The dress-up's camera is there from the start, while the caption ribbon
// slides through: a picture then is the girl and her look without the
// ribbon, the same as one taken once the ribbon has gone, though the window
// shows it.
TEST(WindowCamera, ThePictureLeavesTheCaptionOut) {
    Harness h(gameScene("DressupScene", 400, 600));
    ASSERT_TRUE(h.ok());
    h.frames(150);  // the ribbon slid in at 1 s, out from 4 s
    const engine::GameObject* ribbon = h.world().find("text");
    ASSERT_NE(ribbon, nullptr);
    const engine::Vec2 at = apps::screenCentre(h.world(), *ribbon);
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y) + 12;  // the ribbon below its words
    h.capture();
    const Rgb shown = h.at(x, y);
    engine::PhotoAlbum& album = engine::photoAlbum(h.world());
    const std::optional<engine::Photo> early = album.take(h.world());
    h.frames(240);  // gone by 6.5 s
    const std::optional<engine::Photo> late = album.take(h.world());
    ASSERT_TRUE(early && late);
    const Decoded first = decode(testkit::readFile(early->path)), second = decode(testkit::readFile(late->path));
    ASSERT_EQ(first.width, 400);
    ASSERT_EQ(second.width, 400);
    EXPECT_TRUE(near(first.at(x, y), second.at(x, y), 8))
        << "the ribbon in the picture: " << show(first.at(x, y)) << " where later " << show(second.at(x, y));
    EXPECT_FALSE(near(shown, first.at(x, y), 8)) << "the window shows the ribbon there: " << show(shown);
}

// The desktop hands nothing out (the pictures are plain files): a long
// press says where the file is, and no gate comes up.
TEST(WindowCamera, TheDesktopSaysWhereAPictureIs) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    engine::PhotoAlbum& album = engine::photoAlbum(h.world());
    const std::optional<engine::Photo> photo = album.take(h.world());
    ASSERT_TRUE(photo.has_value());
    EXPECT_FALSE(album.offer(*photo));
    EXPECT_TRUE(h.log().contains("photo: the picture is the file " + photo->path.string()));
    EXPECT_FALSE(h.loop().gate().shown());
}

namespace {

// The window's platform, as the browser's is: it hands kept pictures out.
class HandingOut : public frontend::Platform {
public:
    explicit HandingOut(frontend::SdlPlatform& sdl) : sdl_(sdl) {}
    frontend::DeviceInput pollInput() override { return sdl_.pollInput(); }
    void present(engine::World& w, std::span<const frontend::OverlayShape> o) override { sdl_.present(w, o); }
    bool saveScreenshot(engine::World& w, std::span<const frontend::OverlayShape> o, const std::filesystem::path& f,
                        std::string& e) override {
        return sdl_.saveScreenshot(w, o, f, e);
    }
    bool takePicture(engine::World& w, engine::Picture& p, std::string& e) override {
        return sdl_.takePicture(w, p, e);
    }
    bool offersPictures() const override { return true; }
    void offerPicture(const std::filesystem::path& file) override { offered.push_back(file); }
    frontend::AudioOutput& audio() override { return sdl_.audio(); }
    void openUrl(std::string_view url) override { sdl_.openUrl(url); }
    void setCursorVisible(bool visible) override { sdl_.setCursorVisible(visible); }
    std::filesystem::path defaultDataDirectory() override { return sdl_.defaultDataDirectory(); }
    void screenSize(int& w, int& h) override { sdl_.screenSize(w, h); }
    double now() override { return sdl_.now(); }
    void waitUntil(double) override {}
    std::vector<Notice> takeNotices() override { return sdl_.takeNotices(); }

    std::vector<std::filesystem::path> offered;

private:
    frontend::SdlPlatform& sdl_;
};

void click(frontend::SdlPlatform& sdl, engine::Vec2 p) {
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(sdl.window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
        SDL_PushEvent(&e);
    }
}

}  // namespace

// Where the platform hands pictures out (the browser), a picture asked for
// goes through the grown-up gate: a wrong number hands out nothing, the
// right one hands out that picture's file.
TEST(WindowCamera, APictureIsHandedOutPastTheGate) {
    Harness h(shapes());  // the SDL platform and a window for ours
    ASSERT_TRUE(h.ok());
    HandingOut platform(h.platform());
    testkit::TempDir data("salon-frontend-test");
    frontend::Options options = shapes();
    options.dataDirectory = data.path();
    options.fast = true;
    frontend::LoopHooks hooks;
    hooks.logToStderr = false;
    hooks.simulatedClock = true;
    hooks.extraRegistration = registerProbe;
    frontend::GameLoop loop(options, platform, hooks);
    ASSERT_TRUE(loop.start());
    ASSERT_TRUE(loop.frame());
    engine::PhotoAlbum& album = engine::photoAlbum(loop.world());
    const std::optional<engine::Photo> photo = album.take(loop.world());
    ASSERT_TRUE(photo.has_value());
    frontend::GrownUpGate& gate = loop.gate();
    auto tile = [&](bool right) {
        const auto& q = gate.question();
        for (int i = 0; i < frontend::GrownUpGate::kTiles; ++i)
            if ((q.tiles[i] == q.answer()) == right) return gate.tileRect(i);
        return gate.tileRect(0);
    };
    auto centre = [](const engine::Rect& r) { return engine::Vec2{r.x + r.w / 2, r.y + r.h / 2}; };

    EXPECT_TRUE(album.offer(*photo));
    ASSERT_TRUE(loop.frame());
    ASSERT_TRUE(gate.shown());
    EXPECT_TRUE(platform.offered.empty()) << "nothing before the gate is passed";
    click(h.platform(), centre(tile(false)));
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(loop.frame());
    EXPECT_FALSE(gate.shown());
    EXPECT_TRUE(platform.offered.empty());
    EXPECT_TRUE(h.platform().urlsOpened().empty()) << "no web address either";

    EXPECT_TRUE(album.offer(*photo));
    ASSERT_TRUE(loop.frame());
    ASSERT_TRUE(gate.shown());
    click(h.platform(), centre(tile(true)));
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(loop.frame());
    EXPECT_FALSE(gate.shown());
    EXPECT_EQ(platform.offered, std::vector<std::filesystem::path>{photo->path});
    EXPECT_TRUE(h.platform().urlsOpened().empty());
}
