#include "common/sketch_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/png_writer.h"
#include "engine/components.h"
#include "engine/object.h"
#include "engine/world.h"

namespace apps {

namespace {

// Soft colours for the pictures (index 0 is the background).
constexpr std::array<std::array<std::uint8_t, 3>, 15> kColours{{{236, 112, 160},
                                                                {176, 132, 222},
                                                                {120, 206, 186},
                                                                {250, 214, 110},
                                                                {118, 170, 232},
                                                                {244, 160, 120},
                                                                {248, 200, 214},
                                                                {200, 230, 150},
                                                                {150, 96, 140},
                                                                {255, 236, 200},
                                                                {96, 188, 214},
                                                                {214, 120, 196},
                                                                {255, 180, 180},
                                                                {170, 150, 110},
                                                                {250, 250, 250}}};

// Hashes the name (FNV-1a) and maps it to 1..15, leaving 0 for the background: a remainder of 14
// gives 15, the last palette entry. Two names may share a colour. The cast to unsigned char keeps
// bytes above 0x7F from being sign-extended, which would change the hash.
std::uint8_t colourOf(engine::Sprite sprite) {
    std::uint32_t h = 2166136261u;
    for (const char c : sprite->name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<std::uint8_t>(1 + h % kColours.size());
}

// Clamps before scaling, so 1.2 gives 255 instead of wrapping in the byte; 0.5 gives 127.5,
// rounded to 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

struct Shape {
    // Sort keys: the sprite's sorting order first, then the object's own order to settle ties.
    int order;
    std::uint64_t authored;
    // Pixels relative to the view. x0 and y0 are inside the rectangle, x1 and y1 just past it.
    int x0, y0, x1, y1;
    std::uint8_t colour;
};

}  // namespace

bool sketchScene(const engine::World& world, engine::Picture& picture, std::string& error) {
    // camera() and photoAlbum() are called on a non-const world; nothing here sets anything on it.
    engine::World& w = const_cast<engine::World&>(world);
    const engine::Camera& camera = w.camera();
    const engine::Rect view = camera.viewport();
    const int width = static_cast<int>(std::lround(view.w)), height = static_cast<int>(std::lround(view.h));
    if (width <= 0 || height <= 0) {
        error = "the view has no size";
        return false;
    }
    const engine::PhotoAlbum& album = engine::photoAlbum(w);
    std::vector<Shape> shapes;
    world.forEachObject([&](const engine::GameObject& o) {
        if (!o.activeInHierarchy() || album.leavesOut(o)) return;
        const auto* sprite = o.find<engine::SpriteRenderer>();
        if (sprite == nullptr || !sprite->enabled || sprite->sprite == nullptr || sprite->color.a <= 0.01f) return;
        // Starts inside out, so the first corner replaces all four limits.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        // The four corners go through the object's transform one by one, so a rotated or scaled
        // sprite is covered by its upright bounding box. A 100 x 50 sprite starts from corners at
        // ±50 and ±25.
        for (const engine::Vec2 k : {engine::Vec2{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {
            const engine::Vec3 p = o.transform().transformPoint({k.x * sprite->size.x, k.y * sprite->size.y, 0.0f});
            const engine::Vec2 s = camera.worldToScreenPoint(p);
            left = std::min(left, s.x - view.x);
            right = std::max(right, s.x - view.x);
            top = std::min(top, s.y - view.y);
            bottom = std::max(bottom, s.y - view.y);
        }
        // Clamping to the picture keeps the fill below within the pixel buffer. Edges at 10.4 and
        // 20.6 become 10 and 21, so 11 columns; a sprite wholly off the left edge gets 0 and 0 and
        // paints nothing.
        auto clampX = [&](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, width); };
        auto clampY = [&](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, height); };
        shapes.push_back({sprite->sortingOrder, o.order(), clampX(left), clampY(top), clampX(right), clampY(bottom),
                          colourOf(sprite->sprite)});
    });
    // Lowest order first, so that later shapes paint over earlier ones.
    std::stable_sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
        return a.order != b.order ? a.order < b.order : a.authored < b.authored;
    });

    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Must be the first palette entry: the pixels were filled with 0, and colourOf counts the
    // table from 1.
    image.palette.push_back({channel(camera.background.r), channel(camera.background.g), channel(camera.background.b)});
    image.palette.insert(image.palette.end(), kColours.begin(), kColours.end());
    for (const Shape& s : shapes)
        for (int y = s.y0; y < s.y1; ++y)
            std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + s.x0, s.x1 - s.x0, s.colour);
    picture.width = width;
    picture.height = height;
    picture.png = encodePng(image);
    return true;
}

engine::PhotoAlbum::Camera sketchCamera(engine::World& world) {
    // The world is captured by reference, so it must outlive the returned camera.
    return [&world](engine::Picture& picture, std::string& error) { return sketchScene(world, picture, error); };
}

}  // namespace apps
