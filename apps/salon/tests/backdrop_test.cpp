// The software renderer's backdrop (backdrop.h) shows exactly what drawing
// every layer shows: two windows run the same stage, one keeping the bottom
// of its frames and one drawing every layer, and every frame's pixels are
// compared while the kept run grows, shrinks, changes in its middle, takes a
// new tint or picture, loses a texture and meets a resize.

#include <gtest/gtest.h>

#include <string>

#include "engine/components.h"
#include "support.h"

using namespace testing_support;

namespace {

constexpr std::size_t kHold = frontend::Backdrop::kHoldFrames;

// The view is 6.67 x 10 units. Four pictures fill it (each a screen of
// pixels, the bottom one opaque, the others rings, the top one half
// transparent); a dot moves on top every frame and a text lies over all.
struct Stage {
    Harness h;
    engine::GameObject* layer[4]{};
    engine::GameObject* dot = nullptr;
    engine::Text* text = nullptr;
    int frame = 0;

    explicit Stage(bool backdrop) : h(fixtureScene("Empty", 270, 405)) {
        if (!h.ok()) return;
        h.platform().drawer().backdrop().setEnabled(backdrop);
        const char* sprites[4] = {"quadrants.svg", "ring.svg", "ring.svg", "ring.svg"};
        for (int i = 0; i < 4; ++i) {
            layer[i] = &h.world().createObject("layer" + std::to_string(i));
            auto& r = layer[i]->add<engine::SpriteRenderer>();
            r.sprite = sprite(sprites[i]);
            r.size = {6.7f - 0.5f * static_cast<float>(i), 10.0f - 0.5f * static_cast<float>(i)};
            r.sortingOrder = i;
            if (i == 3) r.color = {1.0f, 1.0f, 1.0f, 0.5f};
        }
        dot = &h.world().createObject("dot");
        auto& d = dot->add<engine::SpriteRenderer>();
        d.sprite = sprite("red.svg");
        d.size = {0.6f, 0.6f};
        d.sortingOrder = 10;
        engine::GameObject& t = h.world().createObject("text");
        text = &t.add<engine::Text>();
        text->text = "one";
        text->fontSize = 0.8f;
        text->size = {4.0f, 1.0f};
        text->color = {0.0f, 0.0f, 1.0f, 1.0f};
    }
    engine::Sprite sprite(const char* name) {
        return h.world().assets().addSprite(name, fixtureContent() / "sprites" / name);
    }
    engine::SpriteRenderer& picture(int i) { return layer[i]->get<engine::SpriteRenderer>(); }
    frontend::Backdrop& backdrop() { return h.platform().drawer().backdrop(); }
    // One frame, the dot a little further along.
    void step() {
        ++frame;
        dot->transform().setLocalPosition({-3.0f + 0.07f * static_cast<float>(frame % 80), 1.0f, 0.0f});
        h.frames(1);
    }
};

// The same stage twice: kept (the backdrop on) and direct (off).
struct Pair {
    Stage kept{true};
    Stage direct{false};
    bool ok() const { return kept.h.ok() && direct.h.ok(); }
    template <class Change>
    void change(Change&& c) {
        c(kept);
        c(direct);
    }
    // n frames, each frame's pixels the same in both windows.
    void run(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            kept.step();
            direct.step();
            std::string error;
            ASSERT_TRUE(kept.h.platform().drawer().readPixels(keptPixels, error)) << error;
            ASSERT_TRUE(direct.h.platform().drawer().readPixels(directPixels, error)) << error;
            ASSERT_EQ(keptPixels.width, directPixels.width);
            ASSERT_EQ(keptPixels.height, directPixels.height);
            ASSERT_TRUE(keptPixels.rgb == directPixels.rgb)
                << "frame " << kept.frame << " differs, " << differing() << " pixels, the backdrop keeping "
                << kept.backdrop().kept() << " layers";
        }
    }
    int differing() const {
        int n = 0;
        for (std::size_t i = 0; i + 2 < keptPixels.rgb.size(); i += 3)
            if (keptPixels.rgb[i] != directPixels.rgb[i] || keptPixels.rgb[i + 1] != directPixels.rgb[i + 1] ||
                keptPixels.rgb[i + 2] != directPixels.rgb[i + 2])
                ++n;
        return n;
    }
    frontend::WorldRenderer::Pixels keptPixels, directPixels;
};

void move(Stage& s, int i, float dx) {
    const engine::Vec3 p = s.layer[i]->transform().localPosition();
    s.layer[i]->transform().setLocalPosition({p.x + dx, p.y, p.z});
}

}  // namespace

TEST(Backdrop, KeepsTheLayersThatHeldAndRedrawsFromTheFirstChange) {
    Pair p;
    ASSERT_TRUE(p.ok());
    p.run(100);  // rasterised, settled, the half transparent tint baked, held
    ASSERT_EQ(p.kept.backdrop().kept(), 4u) << "the four pictures are kept, the dot and the text are not";
    EXPECT_EQ(p.direct.backdrop().kept(), 0u);

    struct Case {
        const char* what;
        void (*change)(Stage&);
        std::size_t atOnce;     // layers kept in the frame of the change
        std::size_t afterHold;  // once what changed has held
    };
    // Below a change, a screen of pictures is not worth keeping and two are.
    const Case cases[] = {
        {"the top picture moves", [](Stage& s) { move(s, 3, 0.05f); }, 3, 4},
        {"a middle picture moves", [](Stage& s) { move(s, 2, -0.05f); }, 2, 4},
        {"the bottom picture moves", [](Stage& s) { move(s, 0, 0.05f); }, 0, 4},
        {"a middle picture goes", [](Stage& s) { s.picture(2).enabled = false; }, 2, 3},
        {"it comes back", [](Stage& s) { s.picture(2).enabled = true; }, 2, 4},
        {"the text changes", [](Stage& s) { s.text->text = "two"; }, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.change(c.change);
        p.run(1);
        EXPECT_EQ(p.kept.backdrop().kept(), c.atOnce);
        p.run(kHold - 1);
        EXPECT_EQ(p.kept.backdrop().kept(), c.atOnce) << "one frame short of holding";
        p.run(1);
        EXPECT_EQ(p.kept.backdrop().kept(), c.afterHold) << "held";
        p.run(5);
    }
}

TEST(Backdrop, ANewTintOrPictureIsDrawnAsTheDirectFrameDrawsIt) {
    Pair p;
    ASSERT_TRUE(p.ok());
    p.run(100);
    ASSERT_EQ(p.kept.backdrop().kept(), 4u);
    // A tint on a middle picture: drawn tinted, then (once it has held)
    // from a baked copy, the picture's texture changing under the layer.
    p.change([](Stage& s) { s.picture(1).color = {1.0f, 0.4f, 0.6f, 0.7f}; });
    p.run(1);
    EXPECT_EQ(p.kept.backdrop().kept(), 0u) << "one screen below it is not worth keeping";
    p.run(120);
    EXPECT_EQ(p.kept.backdrop().kept(), 4u);
    // The top picture fading in steps: held long enough to be kept, not to
    // be baked, so the next step is the same texture with another alpha.
    p.change([](Stage& s) { s.picture(3).color = {1.0f, 1.0f, 1.0f, 0.8f}; });
    p.run(kHold + 2);
    EXPECT_EQ(p.kept.backdrop().kept(), 4u);
    p.change([](Stage& s) { s.picture(3).color = {1.0f, 1.0f, 1.0f, 0.6f}; });
    p.run(1);
    EXPECT_EQ(p.kept.backdrop().kept(), 3u);
    p.run(kHold + 2);
    // Another picture in a layer: a texture of its own, rasterised first.
    p.change([](Stage& s) { s.picture(2).sprite = s.sprite("green.svg"); });
    p.run(1);
    EXPECT_EQ(p.kept.backdrop().kept(), 2u) << "the two below it";
    p.run(60);
    EXPECT_EQ(p.kept.backdrop().kept(), 4u);
}

TEST(Backdrop, ATextureDroppedByACacheLetsNothingKeptStand) {
    Pair p;
    ASSERT_TRUE(p.ok());
    p.run(100);
    ASSERT_EQ(p.kept.backdrop().kept(), 4u);
    // "one" is no longer drawn: the text cache drops its texture once it has
    // gone unused long enough, and a new texture may take its address.
    p.change([](Stage& s) { s.text->text = "two"; });
    const frontend::TextCache& texts = p.kept.h.platform().drawer().texts();
    const std::uint64_t dropped = texts.texturesDropped();
    std::size_t frames = 0;
    while (texts.texturesDropped() == dropped && frames < 2 * frontend::TextCache::kKeepFrames) {
        p.run(1);
        ++frames;
        ASSERT_EQ(p.kept.backdrop().kept(), 4u) << "kept until a texture goes, frame " << frames;
    }
    ASSERT_NE(texts.texturesDropped(), dropped) << "the old text's texture is dropped";
    p.run(1);
    EXPECT_EQ(p.kept.backdrop().kept(), 0u) << "the frame after the drop keeps nothing it held";
    p.run(kHold - 1);
    EXPECT_EQ(p.kept.backdrop().kept(), 0u);
    p.run(1);
    EXPECT_EQ(p.kept.backdrop().kept(), 4u);
}

TEST(Backdrop, AResizedWindowStartsItAgain) {
    Pair p;
    ASSERT_TRUE(p.ok());
    p.run(100);
    ASSERT_EQ(p.kept.backdrop().kept(), 4u);
    p.change([](Stage& s) { SDL_SetWindowSize(s.h.platform().window(), 300, 405); });
    p.run(1);
    EXPECT_EQ(p.kept.backdrop().kept(), 0u);
    p.run(60);
    EXPECT_EQ(p.kept.backdrop().kept(), 4u);
    ASSERT_EQ(p.keptPixels.width, 300);
}

TEST(Backdrop, TheGamesScenesLookAsWhenEveryLayerIsDrawn) {
    // The scenes that keep most, each in two windows, their first seconds
    // (pictures arriving, settling, tints baked, the run growing).
    for (const char* scene : {"SpaScene", "MakeupScene", "HairStyleScene1"}) {
        SCOPED_TRACE(scene);
        Harness kept(gameScene(scene, 540, 810));
        Harness direct(gameScene(scene, 540, 810));
        ASSERT_TRUE(kept.ok() && direct.ok());
        direct.platform().drawer().backdrop().setEnabled(false);
        frontend::WorldRenderer::Pixels a, b;
        std::string error;
        std::size_t keptFrames = 0;
        for (int frame = 1; frame <= 150; ++frame) {
            kept.frames(1);
            direct.frames(1);
            ASSERT_TRUE(kept.platform().drawer().readPixels(a, error)) << error;
            ASSERT_TRUE(direct.platform().drawer().readPixels(b, error)) << error;
            ASSERT_TRUE(a.rgb == b.rgb) << "frame " << frame << " differs";
            if (kept.platform().drawer().backdrop().kept() > 0) ++keptFrames;
        }
        EXPECT_GT(keptFrames, 60u) << "the backdrop was used";
    }
}
