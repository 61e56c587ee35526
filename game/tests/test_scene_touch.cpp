// Every scene file as a finger meets it: each button a child can see at the
// start takes a tap on its middle, the pictures and labels on a button let
// the tap through to it, and the cards that must block (the loading card, the
// title's exit prompt) take every tap on them, leaving only their own buttons.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/world.h"
#include "game/scene_flow.h"
#include "harness.h"

namespace game {
namespace {

using testing::Game;

std::set<std::string> sceneFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SALON_CONTENT_DIR) / "scenes"))
        if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
    return names;
}

bool inSubtree(const engine::GameObject* o, const engine::GameObject& root) {
    for (; o != nullptr; o = o->parent())
        if (o == &root) return true;
    return false;
}

std::string nameOf(const engine::GameObject* o) { return o != nullptr ? "\"" + o->name() + "\"" : "nothing"; }

// Whether the world point is on the screen, in the camera's view.
bool inView(engine::World& w, engine::Vec3 p) {
    const engine::Vec2 s = w.camera().worldToScreenPoint(p);
    const engine::Rect vp = w.camera().viewport();
    return s.x > vp.x && s.x < vp.x + vp.w && s.y > vp.y && s.y < vp.y + vp.h;
}

class SceneTouch : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneTouch, ButtonsTakeTheirTapsAndCardsBlock) {
    Game game;
    ASSERT_TRUE(game.start(GetParam()));
    game.frame();
    engine::World& w = game.world();

    std::vector<engine::GameObject*> buttons;
    engine::GameObject* overlay = nullptr;
    w.forEachObject([&](engine::GameObject& o) {
        if (o.find<engine::Button>() != nullptr) buttons.push_back(&o);
        if (const auto* script = o.findBehaviour<SceneScript>()) overlay = &script->loadingOverlay();
    });
    ASSERT_FALSE(buttons.empty());

    for (engine::GameObject* b : buttons) {
        // What is drawn on a button (but another button) is decoration: a
        // raycast target there would take the taps meant for the button.
        w.forEachObject([&](engine::GameObject& d) {
            if (&d == b || !inSubtree(&d, *b) || d.find<engine::Button>() != nullptr) return;
            const auto* image = d.find<engine::Image>();
            const auto* text = d.find<engine::Text>();
            EXPECT_FALSE((image != nullptr && image->raycastTarget) || (text != nullptr && text->raycastTarget))
                << "\"" << d.name() << "\" on the button \"" << b->name() << "\" takes its taps";
        });
        const engine::Vec3 c = b->transform().position();
        const auto* image = b->find<engine::Image>();
        const auto* text = b->find<engine::Text>();
        const bool drawn = (image != nullptr && image->enabled) || (text != nullptr && text->enabled);
        if (!b->activeInHierarchy() || !drawn || !inView(w, c)) continue;
        EXPECT_EQ(w.canvasTargetAt({c.x, c.y}), b)
            << "the button \"" << b->name() << "\" is covered by " << nameOf(w.canvasTargetAt({c.x, c.y}));
    }

    // A card shown takes every tap on it: a 9 x 9 grid of points across its
    // picture reaches the card or what is on it, nothing beneath.
    std::vector<engine::GameObject*> cards;
    if (overlay != nullptr) cards.push_back(overlay);
    w.forEachObject([&](engine::GameObject& o) {
        if (o.name() == "exitpanel") cards.push_back(&o);
    });
    for (engine::GameObject* card : cards) {
        SCOPED_TRACE("the card \"" + card->name() + "\"");
        const engine::Image* picture = card->find<engine::Image>();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->raycastTarget);
        card->setActive(true);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) {
                const engine::Vec3 local{picture->size.x * (static_cast<float>(i) / 8.0f - 0.5f) * 0.98f,
                                         picture->size.y * (static_cast<float>(j) / 8.0f - 0.5f) * 0.98f, 0.0f};
                const engine::Vec3 p = card->transform().transformPoint(local);
                const engine::GameObject* target = w.canvasTargetAt({p.x, p.y});
                EXPECT_TRUE(inSubtree(target, *card))
                    << "at (" << local.x << ", " << local.y << ") of the card a tap reaches " << nameOf(target);
            }
        card->setActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneTouch, ::testing::ValuesIn(sceneFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace game
