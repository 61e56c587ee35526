// The window's camera: a kept picture is the scene as the window draws it,
// the view only, without the canvas (buttons, bars, texts) and without what
// lies over the game; a picture a grown-up asks for goes through the gate.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/photo_album.h"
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
