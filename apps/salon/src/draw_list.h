#pragma once

// What a frame draws, worked out from the world without any drawing API:
// every visible picture, solid rectangle and text as a quad in screen pixels,
// in the order it is drawn. The SDL renderer draws the list; tests check it.
//
// Order: first the world pass (sprite renderers and particle systems) sorted
// by sorting order, ties in authored (hierarchy) order; then the canvas pass
// (images, buttons' images, texts) in hierarchy order, on top. Objects that
// are not active in the hierarchy and disabled renderers are left out. A
// button's image (or its text, when it has no image) is drawn in its colour
// times the button's tint for its state (normal, pressed, disabled).

#include <cstdint>
#include <vector>

#include "engine/assets.h"
#include "engine/math.h"

namespace engine {
class Camera;
class GameObject;
class Text;
class World;
struct Affine;
}  // namespace engine

namespace frontend {

// A parallelogram on the screen: the picture's top-left corner, and the
// vectors along its top edge (left to right) and its left edge (top to
// bottom). A rectangle drawn upright has ex = (w, 0), ey = (0, h).
struct Quad {
    engine::Vec2 origin{};
    engine::Vec2 ex{};
    engine::Vec2 ey{};

    engine::Vec2 centre() const { return {origin.x + 0.5f * (ex.x + ey.x), origin.y + 0.5f * (ex.y + ey.y)}; }
    float width() const;
    float height() const;
    // Clockwise rotation of the top edge on the screen, in degrees.
    float angleDegrees() const;
    // The picture is seen from the back (one negative scale): drawn mirrored.
    bool mirrored() const { return ex.x * ey.y - ex.y * ey.x < 0.0f; }
    // The edges are at right angles, to within a pixel at the corners (no
    // skew from a rotated child of a non-uniformly scaled parent, or from a
    // turn about the x or y axis).
    bool rectangular() const;
    bool axisAligned() const;
};

struct DrawItem {
    enum class Kind { Picture, Solid, Text, Dot };
    Kind kind = Kind::Picture;
    engine::Sprite sprite = nullptr;     // Picture
    const engine::Text* text = nullptr;  // Text
    float fontPixels = 0.0f;             // Text: the font size in screen pixels
    engine::Color color{};               // tint and alpha (clamped to [0, 1])
    Quad quad;                           // what is drawn (after the fill clip)
    float fullWidth = 0.0f;              // the whole picture on the screen, in pixels
    float fullHeight = 0.0f;             //   (the size it is rasterised at)
    float fill = 1.0f;                   // the part of the source drawn, from the left
    const engine::GameObject* object = nullptr;
    // The component that draws it (sprite renderer, particle system, image):
    // an object's own picture and its particles each keep their own size.
    const void* drawer = nullptr;
};

struct DrawList {
    std::vector<DrawItem> items;
    std::size_t worldItems = 0;  // items[0, worldItems) are the world pass
    void clear() {
        items.clear();
        worldItems = 0;
    }
};

// The screen quad of the local rectangle `size` (centred on the object's
// origin) under `world`, through the camera.
Quad quadOf(const engine::Camera& camera, const engine::Affine& world, engine::Vec2 size);

// Particles fade out over the last third of their life.
float particleAlpha(float age, float lifetime);

// Fills `list` for the world as it is now. The list and the builder's own
// buffers keep their capacity from frame to frame, so a steady frame
// allocates nothing.
class DrawListBuilder {
public:
    void build(const engine::World& world, DrawList& list);

private:
    // The world pass in the order found (authored order), and its sort keys:
    // sorting order in the high half, the index in world_ in the low half,
    // so a plain sort keeps authored order among equal sorting orders.
    std::vector<DrawItem> world_;
    std::vector<std::uint64_t> keys_;
    std::vector<DrawItem> canvas_;
};

}  // namespace frontend
