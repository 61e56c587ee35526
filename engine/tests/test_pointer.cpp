// The pointer: press, drag and release of world objects; button clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "test_support.h"

namespace engine {
namespace {

using testing::WorldHarness;
using Journal = std::vector<std::string>;

class Grab : public Behaviour {
public:
    Grab(std::string tag, Journal& j) : tag_(std::move(tag)), j_(&j) {}
    bool wantsPointer() const override { return wants; }
    void onPointerDown() override {
        note("down");
        if (onDown) onDown(*this);
    }
    void onPointerDrag() override { note("drag"); }
    void onPointerUp() override { note("up"); }
    void note(const char* what) { j_->push_back(tag_ + " " + what); }
    bool wants = true;
    std::function<void(Grab&)> onDown;

private:
    std::string tag_;
    Journal* j_;
};

// Screen 720x1080, camera size 5 at the origin: 108 pixels a world unit,
// world (0, 0) at screen (360, 540).
Vec2 screenOf(float x, float y) { return {360.0f + x * 108.0f, 540.0f - y * 108.0f}; }

class PointerTest : public ::testing::Test {
protected:
    PointerTest() { h.world.camera().setScreenSize(720, 1080); }
    GameObject& tool(const std::string& name, float x, float y, int sorting = 0) {
        GameObject& o = h.world.createObject(name);
        o.transform().setPosition({x, y, 0});
        o.add<BoxCollider>();
        o.add<SpriteRenderer>().sortingOrder = sorting;
        o.addBehaviour<Grab>(name, j);
        return o;
    }
    void press(float x, float y) {
        h.world.input().setPointer(true, screenOf(x, y));
        h.step();
    }
    void hold(int frames) { h.step(frames); }
    void release() {
        h.world.input().setPointer(false, h.world.input().pointerPosition());
        h.step();
    }
    WorldHarness h;
    Journal j;
};

TEST_F(PointerTest, PressDragEveryHeldFrameAndRelease) {
    tool("shampoo", 0, 0);
    h.step();
    press(0.2f, 0.2f);
    hold(3);  // not moving: a drag frame each
    release();
    hold(2);
    EXPECT_EQ(j, (Journal{"shampoo down", "shampoo drag", "shampoo drag", "shampoo drag", "shampoo up"}));
    EXPECT_EQ(h.world.pressedObject(), nullptr);
}

TEST_F(PointerTest, MissHitsNothing) {
    tool("shampoo", 0, 0);
    h.step();
    press(3, 3);
    hold(1);
    release();
    EXPECT_TRUE(j.empty());
}

TEST_F(PointerTest, TheTopmostObjectGetsThePress) {
    tool("low", 0, 0, 1);
    tool("high", 0.1f, 0, 5);
    tool("tie-early", 2, 0, 0);
    tool("tie-late", 2.1f, 0, 0);
    h.step();
    press(0.05f, 0);
    release();
    press(2.05f, 0);
    release();
    EXPECT_EQ(j, (Journal{"high down", "high up", "tie-late down", "tie-late up"}));
}

TEST_F(PointerTest, TheObjectNearestTheCameraGetsThePress) {
    tool("drawn-on-top", 0, 0, 9);
    tool("nearer", 0.1f, 0, 0).transform().setPosition({0.1f, 0, -1});
    h.step();
    press(0.05f, 0);
    release();
    EXPECT_EQ(j, (Journal{"nearer down", "nearer up"}));
}

TEST_F(PointerTest, ObjectsThatDoNotWantThePointerAreSkipped) {
    tool("under", 0, 0, 0);
    GameObject& over = tool("over", 0, 0, 9);
    over.findBehaviour<Grab>()->wants = false;
    GameObject& disabled = tool("disabled", 0, 0, 10);
    disabled.get<BoxCollider>().enabled = false;
    h.step();
    press(0, 0);
    release();
    EXPECT_EQ(j, (Journal{"under down", "under up"}));
}

TEST_F(PointerTest, AHeldObjectWhoseColliderIsDisabledStillGetsDragAndRelease) {
    GameObject& o = tool("bottle", 0, 0);
    h.step();
    press(0, 0);
    o.get<BoxCollider>().enabled = false;
    o.transform().setPosition({4, 4, 0});  // far from the pointer, too
    hold(2);
    release();
    EXPECT_EQ(j, (Journal{"bottle down", "bottle drag", "bottle drag", "bottle up"}));
}

TEST_F(PointerTest, ARemovedBehaviourGetsNothingMore) {
    GameObject& o = tool("comb", 0, 0);
    h.step();
    press(0, 0);
    o.removeBehaviour(*o.findBehaviour<Grab>());
    hold(2);
    release();
    EXPECT_EQ(j, (Journal{"comb down"}));
}

TEST_F(PointerTest, RemovingItselfInsideThePress) {
    GameObject& o = tool("comb", 0, 0);
    o.findBehaviour<Grab>()->onDown = [](Grab& g) { g.object().removeBehaviour(g); };
    h.step();
    press(0, 0);
    hold(1);
    release();
    EXPECT_EQ(j, (Journal{"comb down"}));
    EXPECT_TRUE(o.behaviours().empty());
}

TEST_F(PointerTest, ADestroyedPressedObjectGetsNothingMore) {
    GameObject& o = tool("comb", 0, 0);
    h.step();
    press(0, 0);
    h.world.destroy(o);
    hold(2);
    release();
    EXPECT_EQ(j, (Journal{"comb down"}));
}

// --- buttons ---------------------------------------------------------------

class ButtonTest : public PointerTest {
protected:
    // A canvas scaled so 100 canvas units are one world unit.
    ButtonTest() : canvas(h.world.createObject("Canvas")) { canvas.transform().setLocalScale({0.01f, 0.01f, 1}); }
    Button& button(const std::string& name, float x, float y, GameObject* parent = nullptr) {
        GameObject& o = h.world.createObject(name, parent != nullptr ? parent : &canvas);
        o.transform().setLocalPosition({x, y, 0});
        o.add<Image>().size = {100, 50};  // one world unit by a half
        Button& b = o.add<Button>();
        b.addListener([this, name] { clicks.push_back(name); });
        return b;
    }
    GameObject& canvas;
    std::vector<std::string> clicks;
};

TEST_F(ButtonTest, ClickIsPressAndReleaseOnTheSameButton) {
    button("play", 0, 0);
    h.step();
    press(0.4f, 0.2f);
    EXPECT_TRUE(clicks.empty());  // not on the press
    hold(5);
    release();
    EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
}

TEST_F(ButtonTest, ReleaseElsewhereIsNoClick) {
    button("play", 0, 0);
    button("rate", 0, -2);
    h.step();
    press(0, 0);
    h.world.input().movePointer(screenOf(0, -2));
    release();
    press(0, 1);  // on nothing
    h.world.input().movePointer(screenOf(0, 0));
    release();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, DisabledOrNotInteractableButtonsDoNotClick) {
    Button& b = button("play", 0, 0);
    h.step();
    b.interactable = false;
    press(0, 0);
    release();
    b.interactable = true;
    b.enabled = false;
    press(0, 0);
    release();
    b.enabled = true;
    press(0, 0);
    b.interactable = false;  // made non-interactable while held
    release();
    b.interactable = true;
    b.object().setActive(false);
    press(0, 0);
    release();
    EXPECT_TRUE(clicks.empty());
    b.object().setActive(true);
    press(0, 0);
    release();
    EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
}

// A button whose picture is hidden takes no taps (nor one that began while it
// showed); the button beneath it gets them.
TEST_F(ButtonTest, AButtonWhosePictureIsHiddenTakesNoTaps) {
    button("beneath", 0, 0);
    Button& next = button("next", 0, 0);
    Image& picture = next.object().get<Image>();
    h.step();
    picture.enabled = false;
    press(0, 0);
    release();
    picture.enabled = true;
    press(0, 0);
    picture.enabled = false;  // hidden while held
    release();
    picture.enabled = true;
    press(0, 0);
    release();
    EXPECT_EQ(clicks, (std::vector<std::string>{"beneath", "next"}));
}

TEST_F(ButtonTest, TheLatestInDepthFirstAuthoredOrderIsOnTop) {
    // Canvas children: panel (with "inpanel"), then "back". Depth first, "back"
    // comes last although "inpanel" was created after it.
    GameObject& panel = h.world.createObject("panel", &canvas);
    button("back", 0, 0);
    button("inpanel", 10, 0, &panel);
    h.step();
    press(0.15f, 0);
    release();
    button("later", 20, 0);
    h.step();
    press(0.15f, 0);
    release();
    EXPECT_EQ(clicks, (std::vector<std::string>{"back", "later"}));
}

// One press goes to one place: the canvas first, the world only where no
// canvas element takes the pointer.
TEST_F(ButtonTest, TheCanvasTakesThePressBeforeTheWorld) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> over;  // makes the canvas element over the tool
        std::vector<std::string> clicks;
        Journal tool;
    };
    const Case cases[] = {
        {"a button", [](GameObject&) {}, {"over"}, {}},
        {"a disabled button", [](GameObject& o) { o.get<Button>().enabled = false; }, {}, {}},
        {"decoration", [](GameObject& o) { o.get<Image>().raycastTarget = false; }, {}, {"tool down", "tool up"}},
        {"a hidden picture", [](GameObject& o) { o.get<Image>().enabled = false; }, {}, {"tool down", "tool up"}},
        {"an inactive card", [](GameObject& o) { o.setActive(false); }, {}, {"tool down", "tool up"}},
    };
    float x = -2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        j.clear();
        tool("tool", x, 0, 100);
        c.over(button("over", x * 100.0f, 0).object());
        h.step();
        press(x, 0);
        release();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(j, c.tool);
        x += 1.0f;
    }
}

// The canvas element that takes a press gives it to its own behaviours that
// want the pointer too (press, drag frames, release), whether its button
// clicks or not; an element beneath it and the world get nothing.
TEST_F(ButtonTest, TheElementThatTakesThePressGivesItToItsOwnBehaviours) {
    struct Case {
        const char* name;
        bool enabled;  // the button
        bool wants;    // its behaviour
        std::vector<std::string> clicks;
        Journal journal;
    };
    const Case cases[] = {
        {"a live button", true, true, {"colour"}, {"colour down", "colour drag", "colour up"}},
        {"a disabled button", false, true, {}, {"colour down", "colour drag", "colour up"}},
        {"a behaviour that takes no pointer", false, false, {}, {}},
    };
    float x = -2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        j.clear();
        tool("tool", x, 0, 100);
        button("beneath", x * 100.0f, 0).object().addBehaviour<Grab>("beneath", j);
        Button& b = button("colour", x * 100.0f, 0);
        b.enabled = c.enabled;
        b.object().addBehaviour<Grab>("colour", j).wants = c.wants;
        h.step();
        press(x, 0);
        hold(1);
        release();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(j, c.journal);
        x += 1.5f;
    }
}

// Over the button "play": what else is on the canvas there, made after it
// (so drawn on top of it).
TEST_F(ButtonTest, OnlyTheTopmostElementUnderThePointerTakesThePress) {
    struct Case {
        const char* name;
        std::function<void()> over;
        std::vector<std::string> clicks;
    };
    const auto card = [this]() -> GameObject& {
        GameObject& o = h.world.createObject("card", &canvas);
        o.add<Image>().size = {300, 300};
        return o;
    };
    const auto label = [this]() -> Text& { return h.world.createObject("label", &canvas).add<Text>(); };
    const Case cases[] = {
        {"nothing", [] {}, {"play"}},
        {"a card", [&] { card(); }, {}},
        {"a button of the card", [this] { button("ok", 0, 0); }, {"ok"}},
        {"a disabled button", [this] { button("off", 0, 0).interactable = false; }, {}},
        {"decoration", [&] { card().get<Image>().raycastTarget = false; }, {"play"}},
        {"a text label", [&] { label(); }, {}},
        {"a text label that is decoration", [&] { label().raycastTarget = false; }, {"play"}},
        {"a card elsewhere",
         [&] {
             card().transform().setLocalPosition({400, 0, 0});
         },
         {"play"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        button("play", 0, 0);
        c.over();
        h.step();
        press(0, 0);
        release();
        EXPECT_EQ(clicks, c.clicks);
        for (GameObject* o : canvas.children()) h.world.destroy(*o);
        h.step();
    }
}

// The hit area is the rectangle as drawn: turned and scaled with the object
// and its parents; an element squashed flat takes nothing.
TEST_F(ButtonTest, TheRectangleIsHitAsDrawn) {
    Button& b = button("play", 0, 0);  // 1 x 0.5 world units
    GameObject& o = b.object();
    h.step();
    const auto hits = [&](float x, float y) {
        clicks.clear();
        press(x, y);
        release();
        return !clicks.empty();
    };
    EXPECT_TRUE(hits(0.45f, 0.2f));
    EXPECT_FALSE(hits(0.2f, 0.45f));
    o.transform().setLocalEulerAngles({0, 0, 90});  // now 0.5 wide, 1 high
    EXPECT_FALSE(hits(0.45f, 0.2f));
    EXPECT_TRUE(hits(0.2f, 0.45f));
    o.transform().setLocalEulerAngles({0, 0, 0});
    canvas.transform().setLocalScale({0.02f, 0.02f, 1});  // 2 x 1
    EXPECT_TRUE(hits(0.9f, 0.45f));
    o.transform().setLocalScale({0, 1, 1});
    EXPECT_FALSE(hits(0, 0));
}

// The state a button shows: pressed while a release would click it.
TEST_F(ButtonTest, PressedWhileHeldOverItDisabledWhileItCannotClick) {
    Button& b = button("play", 0, 0);
    b.colors.pressed = {0.5f, 0.5f, 0.5f, 1};
    h.step();
    EXPECT_EQ(b.state(), ButtonState::Normal);
    EXPECT_EQ(b.tint(), (Color{1, 1, 1, 1}));
    press(0, 0);
    EXPECT_EQ(b.state(), ButtonState::Pressed);
    EXPECT_EQ(b.tint(), (Color{0.5f, 0.5f, 0.5f, 1}));
    h.world.input().movePointer(screenOf(0, 2));  // slid off: a release would not click
    hold(1);
    EXPECT_EQ(b.state(), ButtonState::Normal);
    h.world.input().movePointer(screenOf(0.1f, 0));
    hold(1);
    EXPECT_EQ(b.state(), ButtonState::Pressed);
    release();
    EXPECT_EQ(b.state(), ButtonState::Normal);
    EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
    // Pressed elsewhere and slid onto it: not pressed.
    press(0, 2);
    h.world.input().movePointer(screenOf(0, 0));
    hold(1);
    EXPECT_EQ(b.state(), ButtonState::Normal);
    release();
    b.interactable = false;
    EXPECT_EQ(b.state(), ButtonState::Disabled);
    EXPECT_EQ(b.tint(), (Color{0.78f, 0.78f, 0.78f, 0.5f}));
    press(0, 0);
    EXPECT_EQ(b.state(), ButtonState::Disabled);
    release();
    b.interactable = true;
    b.enabled = false;
    EXPECT_EQ(b.state(), ButtonState::Disabled);
}

TEST_F(ButtonTest, ATextRectangleAlsoServes) {
    GameObject& o = h.world.createObject("label", &canvas);
    Text& text = o.add<Text>();
    text.size = {200, 50};
    o.add<Button>().addListener([this] { clicks.push_back("label"); });
    h.step();
    press(0.9f, 0.2f);
    release();
    text.enabled = false;
    press(0.9f, 0.2f);
    release();
    EXPECT_EQ(clicks, (std::vector<std::string>{"label"}));
}

// What an earlier callback did is seen at the moment of delivery: an object
// deactivated or destroyed by its first behaviour's press gets nothing more,
// from none of its behaviours; one deactivated while held gets no drag and no
// release.
TEST_F(PointerTest, AnObjectTakenOutOfPlayGetsNoFurtherPointerEvents) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> onFirstDown;  // or, when null, deactivated after the press
    };
    const Case cases[] = {
        {"deactivated at the press", [](GameObject& o) { o.setActive(false); }},
        {"destroyed at the press", [](GameObject& o) { o.world().destroy(o); }},
        {"deactivated while held", nullptr},
    };
    float x = -2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        j.clear();
        GameObject& o = tool("first", x, 0);
        o.addBehaviour<Grab>("second", j);
        if (c.onFirstDown) o.findBehaviour<Grab>()->onDown = [&c](Grab& g) { c.onFirstDown(g.object()); };
        h.step();
        press(x, 0);
        if (!c.onFirstDown) o.setActive(false);
        hold(2);
        release();
        const Journal expected = c.onFirstDown ? Journal{"first down"} : Journal{"first down", "second down"};
        EXPECT_EQ(j, expected);
        x += 2.0f;
    }
}

}  // namespace
}  // namespace engine
