#include "draw_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/camera.h"
#include "engine/components.h"
#include "engine/object.h"
#include "engine/world.h"

namespace frontend {

namespace {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

engine::Color clamped(engine::Color c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

engine::Color times(engine::Color c, engine::Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

engine::Vec2 sub(engine::Vec2 a, engine::Vec2 b) { return {a.x - b.x, a.y - b.y}; }

float length(engine::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

float Quad::width() const { return length(ex); }
float Quad::height() const { return length(ey); }

float Quad::angleDegrees() const {
    if (ex.x == 0.0f && ex.y == 0.0f) return 0.0f;
    return std::atan2(ex.y, ex.x) * 57.29577951308232f;
}

bool Quad::rectangular() const {
    const float w = width();
    if (w == 0.0f || height() == 0.0f) return true;
    // Drawn as the rectangle along the top edge, the bottom edge moves by
    // the left edge's share along the top one: at most a pixel.
    return std::fabs(ex.x * ey.x + ex.y * ey.y) <= w;
}

bool Quad::axisAligned() const {
    const float eps = 1e-4f * (width() + height() + 1.0f);
    return std::fabs(ex.y) <= eps && std::fabs(ey.x) <= eps && ex.x >= 0.0f && ey.y >= 0.0f;
}

Quad quadOf(const engine::Camera& camera, const engine::Affine& world, engine::Vec2 size) {
    const float hw = 0.5f * size.x, hh = 0.5f * size.y;
    const engine::Vec2 tl = camera.worldToScreenPoint(world.apply({-hw, hh, 0.0f}));
    const engine::Vec2 tr = camera.worldToScreenPoint(world.apply({hw, hh, 0.0f}));
    const engine::Vec2 bl = camera.worldToScreenPoint(world.apply({-hw, -hh, 0.0f}));
    return {tl, sub(tr, tl), sub(bl, tl)};
}

float particleAlpha(float age, float lifetime) {
    if (lifetime <= 0.0f) return 1.0f;
    const float left = 1.0f - age / lifetime;  // 1 at birth, 0 at death
    return clamp01(left * 3.0f);
}

namespace {

// A sprite's picture on its quad.
DrawItem spriteItem(const engine::Camera& camera, const engine::Affine& m, engine::GameObject& o,
                    const engine::SpriteRenderer& sprite) {
    DrawItem item;
    item.kind = DrawItem::Kind::Picture;
    item.sprite = sprite.sprite;
    item.color = clamped(sprite.color);
    item.quad = quadOf(camera, m, sprite.size);
    item.fullWidth = item.quad.width();
    item.fullHeight = item.quad.height();
    item.object = &o;
    item.drawer = &sprite;
    return item;
}

// A live particle as its picture (or a dot), faded by its age; its alpha is
// 0 when it has faded out.
DrawItem particleItem(const engine::Camera& camera, engine::GameObject& o, const engine::ParticleSystem& particles,
                      const engine::Particle& p) {
    DrawItem item;
    item.kind = particles.sprite != nullptr ? DrawItem::Kind::Picture : DrawItem::Kind::Dot;
    item.sprite = particles.sprite;
    item.color = clamped(particles.color);
    item.color.a *= particleAlpha(p.age, p.lifetime);
    const engine::Vec2 c = camera.worldToScreenPoint(p.position);
    const float s = particles.size * camera.pixelsPerUnit();
    item.quad = {{c.x - 0.5f * s, c.y - 0.5f * s}, {s, 0.0f}, {0.0f, s}};
    item.fullWidth = s;
    item.fullHeight = s;
    item.object = &o;
    item.drawer = &particles;
    return item;
}

// An image (a picture, or a solid without one) in `color`, cut to its fill.
DrawItem imageItem(const engine::Camera& camera, const engine::Affine& m, engine::GameObject& o,
                   const engine::Image& image, engine::Color color) {
    DrawItem item;
    item.kind = image.sprite != nullptr ? DrawItem::Kind::Picture : DrawItem::Kind::Solid;
    item.sprite = image.sprite;
    item.color = clamped(color);
    item.quad = quadOf(camera, m, image.size);
    item.fullWidth = item.quad.width();
    item.fullHeight = item.quad.height();
    item.object = &o;
    item.drawer = &image;
    if (image.filled) {
        item.fill = image.fillAmount();
        item.quad.ex = {item.quad.ex.x * item.fill, item.quad.ex.y * item.fill};
    }
    return item;
}

// A text in `color`, its font size from the pixels per local unit measured
// upwards.
DrawItem textItem(const engine::Camera& camera, const engine::Affine& m, engine::GameObject& o,
                  const engine::Text& text, engine::Color color) {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.text = &text;
    item.color = clamped(color);
    item.quad = quadOf(camera, m, text.size);
    const engine::Vec2 a = camera.worldToScreenPoint(m.apply({0.0f, 0.0f, 0.0f}));
    const engine::Vec2 b = camera.worldToScreenPoint(m.apply({0.0f, 1.0f, 0.0f}));
    item.fontPixels = text.fontSize * length(sub(b, a));
    item.fullWidth = item.quad.width();
    item.fullHeight = item.quad.height();
    item.object = &o;
    return item;
}

template <class Keep>
void collectParticles(const engine::Camera& camera, engine::GameObject& o, const engine::ParticleSystem& particles,
                      const Keep& keep) {
    for (const engine::Particle& p : particles.particles()) {
        if (!p.alive) continue;
        const DrawItem item = particleItem(camera, o, particles, p);
        if (item.color.a > 0.0f) keep(particles.sortingOrder, item);
    }
}

// One object's items: its sprite and particles to `keep` for the world
// pass, its image and text onto the canvas; `room` grows by what its
// particle systems may hold.
template <class Keep>
void collect(const engine::Camera& camera, engine::GameObject& o, const Keep& keep, std::vector<DrawItem>& canvas,
             std::size_t& room) {
    const auto* sprite = o.find<engine::SpriteRenderer>();
    const auto* image = o.find<engine::Image>();
    const auto* text = o.find<engine::Text>();
    const auto* particles = o.find<engine::ParticleSystem>();
    if (sprite == nullptr && image == nullptr && text == nullptr && particles == nullptr) return;
    // A button tints its image (or, without one, its text) by its state.
    const auto* button = image != nullptr || text != nullptr ? o.find<engine::Button>() : nullptr;
    const engine::Color tint = button != nullptr ? button->tint() : engine::Color{};
    const engine::Affine m = o.transform().worldMatrix();

    if (sprite != nullptr && sprite->enabled && sprite->sprite != nullptr && sprite->color.a > 0.0f)
        keep(sprite->sortingOrder, spriteItem(camera, m, o, *sprite));
    room += 2;
    if (particles != nullptr) {
        room += static_cast<std::size_t>(std::max(0, particles->maxParticles));
        collectParticles(camera, o, *particles, keep);
    }
    if (image != nullptr && image->enabled) {
        const engine::Color color = times(image->color, tint);
        const DrawItem item = color.a > 0.0f ? imageItem(camera, m, o, *image, color) : DrawItem{};
        if (color.a > 0.0f && item.fill > 0.0f) canvas.push_back(item);
    }
    if (text != nullptr && text->enabled && !text->text.empty()) {
        const engine::Color color = image == nullptr ? times(text->color, tint) : text->color;
        if (color.a > 0.0f) canvas.push_back(textItem(camera, m, o, *text, color));
    }
}

}  // namespace

void DrawListBuilder::build(const engine::World& world, DrawList& list) {
    list.clear();
    world_.clear();
    keys_.clear();
    canvas_.clear();
    const engine::Camera& camera = const_cast<engine::World&>(world).camera();
    const auto keep = [this](int sortingOrder, const DrawItem& item) {
        // The sorting order, shifted to be unsigned, above the arrival index.
        const auto order = static_cast<std::uint32_t>(static_cast<std::int64_t>(sortingOrder) - INT32_MIN);
        keys_.push_back((static_cast<std::uint64_t>(order) << 32) | static_cast<std::uint32_t>(world_.size()));
        world_.push_back(item);
    };

    // Room for every particle the systems may hold, kept for the next frames,
    // so that the buffers stop growing once a scene has been drawn.
    std::size_t room = 0;
    world.forEachObject([&](engine::GameObject& o) {
        if (o.activeInHierarchy() && !o.destroyRequested()) collect(camera, o, keep, canvas_, room);
    });

    world_.reserve(room);
    keys_.reserve(room);
    canvas_.reserve(room);
    list.items.reserve(room + canvas_.size());
    std::sort(keys_.begin(), keys_.end());
    for (const std::uint64_t k : keys_) list.items.push_back(world_[static_cast<std::uint32_t>(k)]);
    list.worldItems = list.items.size();
    list.items.insert(list.items.end(), canvas_.begin(), canvas_.end());
}

}  // namespace frontend
