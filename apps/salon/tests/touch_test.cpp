// What a child's finger and a parent see in the window: a button's pressed
// and disabled looks in the drawn frame, a second finger once the first
// lifts, the grown-up gate before a web address opens, and captions that stay
// inside their ribbons at any window size.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/components.h"
#include "support.h"

using namespace testing_support;

namespace {

engine::Vec2 centreOf(const engine::Rect& r) { return {r.x + 0.5f * r.w, r.y + 0.5f * r.h}; }

engine::Rect boundsOf(const frontend::Quad& q) {
    const float xs[4] = {q.origin.x, q.origin.x + q.ex.x, q.origin.x + q.ey.x, q.origin.x + q.ex.x + q.ey.x};
    const float ys[4] = {q.origin.y, q.origin.y + q.ex.y, q.origin.y + q.ey.y, q.origin.y + q.ex.y + q.ey.y};
    const float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool within(const engine::Rect& inner, const engine::Rect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string show(const engine::Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
           std::to_string(r.h) + ")";
}

}  // namespace

// The fixture Touch.json: "plain" (grey 0.5, the default tints) at screen
// (117, 300) and "custom" (white, its own tints) at (283, 300), over blue.
TEST(ButtonTints, PressedAndDisabledInTheDrawnFrame) {
    Harness h(fixtureScene("Touch"));
    ASSERT_TRUE(h.ok());
    h.frames(1);
    const auto look = [&](int x) {
        h.capture();
        return h.at(x, 300);
    };
    const int plain = 117, custom = 283;
    EXPECT_TRUE(near(look(plain), {128, 128, 128}, 3)) << show(h.at(plain, 300));
    EXPECT_TRUE(near(look(custom), {0, 255, 0}, 3)) << show(h.at(custom, 300));

    // Pressed: 78 % of its colour, from the frame of the press until the release.
    h.mouse(true, plain, 300);
    h.frames(1);
    EXPECT_TRUE(near(look(plain), {100, 100, 100}, 3)) << show(h.at(plain, 300));
    EXPECT_TRUE(near(look(custom), {0, 255, 0}, 3)) << "only the pressed button changes";
    h.frames(5);
    EXPECT_TRUE(near(look(plain), {100, 100, 100}, 3)) << "held: still pressed";
    h.mouse(false, plain, 300);
    h.frames(1);
    EXPECT_TRUE(near(look(plain), {128, 128, 128}, 3)) << show(h.at(plain, 300));
    EXPECT_EQ(h.log().count("probe playButton"), 1);
    // Slid off while held: not pressed, and no click.
    h.mouse(true, plain, 300);
    h.frames(1);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(h.platform().window());
    motion.motion.x = 200;
    motion.motion.y = 500;
    SDL_PushEvent(&motion);
    h.frames(1);
    EXPECT_TRUE(near(look(plain), {128, 128, 128}, 3)) << show(h.at(plain, 300));
    h.mouse(false, 200, 500);
    h.frames(1);
    EXPECT_EQ(h.log().count("probe playButton"), 1);

    // The scene's own colours.
    h.mouse(true, custom, 300);
    h.frames(1);
    EXPECT_TRUE(near(look(custom), {255, 0, 0}, 3)) << show(h.at(custom, 300));
    h.mouse(false, custom, 300);
    h.frames(1);

    // Disabled: half see-through (and 78 % grey) over the blue background,
    // and a press changes nothing.
    h.world().find("plain")->get<engine::Button>().interactable = false;
    h.world().find("custom")->get<engine::Button>().enabled = false;
    EXPECT_TRUE(near(look(plain), {50, 50, 177}, 3)) << show(h.at(plain, 300));
    EXPECT_TRUE(near(look(custom), {128, 128, 128}, 3)) << show(h.at(custom, 300));
    h.mouse(true, plain, 300);
    h.frames(1);
    EXPECT_TRUE(near(look(plain), {50, 50, 177}, 3)) << show(h.at(plain, 300));
    h.mouse(false, plain, 300);
    h.frames(1);
    EXPECT_EQ(h.log().count("probe playButton"), 2);
}

// Shapes.json's button is at (200, 267). The finger that went down first
// drives the pointer, whatever other fingers do; once it lifts, the next one
// still down takes over (a hand resting on the screen does not block a tap).
TEST(Touch, TheFirstFingerDownThenTheNextStillDown) {
    struct Event {
        Uint32 type;
        SDL_FingerID id;
        float x, y;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;  // a few frames after each
    };
    const Case cases[] = {
        {"a second finger comes and goes elsewhere",
         {{SDL_FINGERDOWN, 5, 200, 267},
          {SDL_FINGERDOWN, 6, 20, 20},
          {SDL_FINGERUP, 6, 20, 20},
          {SDL_FINGERUP, 5, 200, 267}}},
        {"a finger resting elsewhere lifts, the second taps",
         {{SDL_FINGERDOWN, 5, 20, 550},
          {SDL_FINGERDOWN, 6, 200, 267},
          {SDL_FINGERUP, 5, 20, 550},
          {SDL_FINGERUP, 6, 200, 267}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(shapes());
        ASSERT_TRUE(h.ok());
        h.frames(1);
        for (const Event& e : c.events) {
            EXPECT_EQ(h.log().count("probe playButton"), 0) << "a click before the last finger lifted";
            h.finger(e.type, e.id, e.x, e.y);
            h.frames(3);
        }
        EXPECT_EQ(h.log().count("probe playButton"), 1);
    }
}

// The title's rate and more-games buttons ask for the store pages; the
// window puts the gate before them: a sum in words with four number tiles.
// The right number opens the page, a wrong one closes the card, and so does
// Cancel; while it is up the game beneath gets no tap.
TEST(GrownUpGate, TheRightNumberOpensAWrongOneClosesCancelReturns) {
    Harness h(gameScene("MainScene", 540, 810));
    ASSERT_TRUE(h.ok());
    frontend::GrownUpGate& gate = h.loop().gate();
    const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    auto answerTile = [&](bool right) {
        const auto& q = gate.question();
        EXPECT_EQ(q.text(), std::string("Tap ") + words[q.a] + " times " + words[q.b]);
        int found = -1, wrong = -1, matches = 0;
        for (int i = 0; i < frontend::GrownUpGate::kTiles; ++i) {
            if (q.tiles[i] == q.a * q.b)
                found = i, ++matches;
            else
                wrong = i;
        }
        EXPECT_EQ(matches, 1) << "one tile, and one only, shows the answer";
        return right ? found : wrong;
    };
    h.frames(30);
    h.clickOn("ratebtn");
    h.frames(2);
    ASSERT_TRUE(gate.shown());
    ASSERT_EQ(h.world().app().openedUrls().size(), 1u) << "the game's own request is made as before";
    const std::string listing = h.world().app().openedUrls()[0];
    EXPECT_TRUE(h.platform().urlsOpened().empty());
    // A tap on the play button beneath the card.
    h.clickOn("playbtn");
    h.frames(150);
    EXPECT_TRUE(gate.shown());
    EXPECT_EQ(h.world().find("loadingpanel"), nullptr) << "the game got a tap through the gate";

    // A wrong number closes the card and opens nothing.
    h.click(centreOf(gate.tileRect(answerTile(false))));
    h.frames(2);
    EXPECT_FALSE(gate.shown());
    EXPECT_TRUE(h.platform().urlsOpened().empty());

    // Asked again, another question; the right number opens the page.
    h.clickOn("ratebtn");
    h.frames(2);
    ASSERT_TRUE(gate.shown());
    h.click(centreOf(gate.tileRect(answerTile(true))));
    h.frames(2);
    EXPECT_FALSE(gate.shown());
    EXPECT_EQ(h.platform().urlsOpened(), std::vector<std::string>{listing});
    EXPECT_FALSE(h.world().input().pointerDown()) << "the game never saw the answer's tap";

    // Cancel: nothing opens, and the game takes taps again.
    h.clickOn("morebtn");
    h.frames(2);
    ASSERT_TRUE(gate.shown());
    h.click(centreOf(gate.cancelButtonRect()));
    h.frames(2);
    EXPECT_FALSE(gate.shown());
    EXPECT_EQ(h.platform().urlsOpened().size(), 1u);
    h.clickOn("playbtn");
    h.frames(125);
    EXPECT_NE(h.world().find("loadingpanel"), nullptr) << "the play button works again";
}

// While the gate is up the back key is the gate's: it closes the gate, and
// the title beneath (whose back key opens the exit prompt) never sees it,
// however long it is held. Let go, the next press is the game's again.
TEST(GrownUpGate, TheBackKeyClosesTheGateAndNothingBeneathGetsIt) {
    Harness h(gameScene("MainScene", 540, 810));
    ASSERT_TRUE(h.ok());
    frontend::GrownUpGate& gate = h.loop().gate();
    h.frames(30);
    h.clickOn("ratebtn");
    h.frames(2);
    ASSERT_TRUE(gate.shown());
    h.key(true, SDL_SCANCODE_ESCAPE);
    h.frames(1);
    EXPECT_FALSE(gate.shown());
    h.frames(30);
    EXPECT_EQ(h.world().find("exitpanel"), nullptr) << "the back key reached the title through the gate";
    h.key(false, SDL_SCANCODE_ESCAPE);
    h.frames(5);
    EXPECT_EQ(h.world().find("exitpanel"), nullptr);
    EXPECT_TRUE(h.platform().urlsOpened().empty());
    h.key(true, SDL_SCANCODE_ESCAPE);
    h.frames(2);
    h.key(false, SDL_SCANCODE_ESCAPE);
    h.frames(2);
    EXPECT_NE(h.world().find("exitpanel"), nullptr) << "the gate closed, the back key is the game's again";
}

TEST(GrownUpGate, OffWithNoGate) {
    frontend::Options o = gameScene("MainScene", 540, 810);
    o.gate = false;
    Harness h(o);
    ASSERT_TRUE(h.ok());
    h.frames(30);
    h.clickOn("ratebtn");
    h.frames(2);
    EXPECT_FALSE(h.loop().gate().shown());
    EXPECT_EQ(h.platform().urlsOpened().size(), 1u);
}

// Every caption of the game drawn with its ribbon, at three window sizes:
// the text is inside its box and the box inside the ribbon's inner band (the
// caption_ribbon.svg band inside its outline: x 90-510, y 42-118 of
// 600 x 160), and it is not shrunk to nothing to get there.
struct CaptionCase {
    std::string scene;
    int width;
    int height;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.scene << " at " << c.width << "x" << c.height; }

class CaptionFit : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionFit, TheTextStaysInsideItsRibbon) {
    const CaptionCase& c = GetParam();
    Harness h(gameScene(c.scene, c.width, c.height));
    ASSERT_TRUE(h.ok());
    h.frames(1);
    int checked = 0;
    std::vector<const engine::GameObject*> captions;
    h.world().forEachObject([&](engine::GameObject& o) {
        const auto* ribbon = o.find<engine::SpriteRenderer>();
        if (o.find<engine::Text>() == nullptr || ribbon == nullptr || ribbon->sprite == nullptr ||
            ribbon->sprite->name != "caption_ribbon.svg")
            return;
        o.transform().setLocalPosition({0, 0, 0});  // slid in
        captions.push_back(&o);
    });
    ASSERT_FALSE(captions.empty()) << c.scene << " has no caption on a ribbon";
    h.capture();
    const auto& drawer = h.platform().drawer();
    for (const engine::GameObject* o : captions) {
        SCOPED_TRACE(o->get<engine::Text>().text);
        float asked = 0.0f;
        for (const auto& item : drawer.lastDrawList().items)
            if (item.object == o && item.kind == frontend::DrawItem::Kind::Text) asked = item.fontPixels;
        const frontend::WorldRenderer::DrawnText* drawn = nullptr;
        for (const auto& t : drawer.lastTexts())
            if (t.object == o) drawn = &t;
        ASSERT_NE(drawn, nullptr) << "not drawn";
        const engine::Rect text = boundsOf(drawn->quad), box = boundsOf(drawn->box);
        const auto& ribbon = o->get<engine::SpriteRenderer>();
        const engine::Rect r =
            boundsOf(frontend::quadOf(h.world().camera(), o->transform().worldMatrix(), ribbon.size));
        const engine::Rect band{r.x + r.w * 90.0f / 600.0f, r.y + r.h * 42.0f / 160.0f, r.w * 420.0f / 600.0f,
                                r.h * 76.0f / 160.0f};
        EXPECT_TRUE(within(text, box)) << "text " << show(text) << " box " << show(box);
        EXPECT_TRUE(within(text, band)) << "text " << show(text) << " band " << show(band);
        EXPECT_TRUE(within(box, band)) << "box " << show(box) << " band " << show(band);
        EXPECT_GE(drawn->pixels, 0.75f * asked) << "asked for " << asked << " pixels";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

std::vector<CaptionCase> captionCases() {
    std::vector<std::string> scenes;
    for (const auto& entry : std::filesystem::directory_iterator(gameContent() / "scenes"))
        if (entry.path().extension() == ".json") scenes.push_back(entry.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    std::vector<CaptionCase> out;
    for (const std::string& s : scenes)
        for (auto [w, h] : {std::pair{540, 810}, std::pair{1080, 1920}, std::pair{400, 1000}}) out.push_back({s, w, h});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Scenes, CaptionFit, ::testing::ValuesIn(captionCases()),
                         [](const ::testing::TestParamInfo<CaptionCase>& info) {
                             return info.param.scene + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
