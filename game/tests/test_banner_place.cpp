// The banner's place: the scenes keep the top-left corner, where a standard
// banner sits (320 x 50 points of a 360-point-wide view), clear of anything a
// child can tap, so a banner never hides a control. Checked on every scene
// file of the game, active objects or not (hidden ones show later).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/world.h"
#include "harness.h"

namespace game {
namespace {

struct Box {
    float left, bottom, right, top;
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

// The standard banner at the top-left corner of the 2:3 view, in world units.
Box bannerBox(const engine::Camera& camera) {
    const float h = camera.orthographicSize;
    const float w = h * camera.aspect;
    const float point = 2 * w / 360.0f;
    return {camera.position.x - w, camera.position.y + h - 50 * point, camera.position.x - w + 320 * point,
            camera.position.y + h};
}

// Where an object takes taps: a button's image (or text) rectangle, as the
// engine hit-tests it; a box collider of an object whose behaviours want the
// pointer.
std::vector<Box> tapAreas(engine::GameObject& o) {
    std::vector<Box> out;
    const engine::Vec3 pos = o.transform().position();
    const engine::Vec3 scale = o.transform().lossyScale();
    if (o.find<engine::Button>() != nullptr) {
        const auto* image = o.find<engine::Image>();
        const auto* text = o.find<engine::Text>();
        if (image != nullptr || text != nullptr) {
            const engine::Vec2 size = image != nullptr ? image->size : text->size;
            const float hw = size.x * std::fabs(scale.x) / 2, hh = size.y * std::fabs(scale.y) / 2;
            out.push_back({pos.x - hw, pos.y - hh, pos.x + hw, pos.y + hh});
        }
    }
    if (const auto* collider = o.find<engine::BoxCollider>()) {
        bool wants = false;
        for (const engine::Behaviour* b : o.behaviours()) wants = wants || b->wantsPointer();
        if (wants) {
            engine::Vec2 min, max;
            collider->worldBounds(min, max);
            out.push_back({min.x, min.y, max.x, max.y});
        }
    }
    return out;
}

TEST(BannerPlace, NoSceneHasAnythingTappableUnderTheTopLeftBanner) {
    size_t scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SALON_CONTENT_DIR) / "scenes")) {
        const std::string scene = entry.path().stem().string();
        SCOPED_TRACE(scene);
        testing::Game game;
        ASSERT_TRUE(game.start(scene));
        engine::World& w = game.world();
        w.camera().aspect = 0.6666667f;  // as every start sequence sets it
        const Box banner = bannerBox(w.camera());
        size_t tappable = 0;
        w.forEachObject([&](engine::GameObject& o) {
            for (const Box& area : tapAreas(o)) {
                ++tappable;
                EXPECT_FALSE(area.overlaps(banner)) << "\"" << o.name() << "\" lies under the banner";
            }
        });
        EXPECT_GT(tappable, 0u);
        ++scenes;
    }
    EXPECT_GE(scenes, 3u);
}

}  // namespace
}  // namespace game
