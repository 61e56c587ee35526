// The drag pattern the tool drags share, and the opacity step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/drag_pattern.h"
#include "game/effects.h"
#include "game/game_manager.h"

namespace game {
namespace {

using Journal = std::vector<std::string>;

// A DragPattern that writes the three events and the three hook calls into one journal, so a
// single comparison checks which calls came and how events and hooks interleave.
class JournalDrag final : public DragPattern {
public:
    explicit JournalDrag(Journal& j) : j_(&j) {
        ActionDownEvent.subscribe([this] { j_->push_back("down event"); });
        ActionMoveEvent.subscribe([this] { j_->push_back("move event"); });
        ActionUpEvent.subscribe([this] { j_->push_back("up event"); });
    }
    Journal* j_;

protected:
    void pressed() override { j_->push_back("pressed"); }
    void dragged() override { j_->push_back("dragged at " + position()); }
    void released() override { j_->push_back("released"); }

private:
    // Hundredths of a unit, cut toward zero: 1.25 reads 125, and a rounding error such as -0.00001
    // still reads 0, which keeps the journal text exact.
    std::string position() const {
        const engine::Vec3 p = object().transform().position();
        return std::to_string(static_cast<int>(p.x * 100)) + "," + std::to_string(static_cast<int>(p.y * 100));
    }
};

// Screen 720x1080, camera size 5 at the origin: 108 pixels a world unit.
engine::Vec2 screenOf(float x, float y) { return {360.0f + x * 108.0f, 540.0f - y * 108.0f}; }

class DragPatternTest : public ::testing::Test {
protected:
    // The screen size must fit the constants in screenOf: 1080 pixels over a view 10 units high
    // gives 108. The tool gets a depth other than zero so that a test can see whether a drag keeps
    // it.
    DragPatternTest() {
        world.camera().setScreenSize(720, 1080);
        tool.transform().setPosition({1.0f, 2.0f, 0.5f});
        tool.add<engine::BoxCollider>();
        tool.addBehaviour<JournalDrag>(journal);
    }
    void step() { world.runFrame(static_cast<double>(world.frame()) / 60.0); }
    // The pointer is set before the frame runs, so that frame already sees it. World (1.25, 1.75)
    // becomes pixel (495, 351).
    void pointer(bool down, float x, float y) {
        world.input().setPointer(down, screenOf(x, y));
        step();
    }

    engine::World world;
    engine::GameObject& tool = world.createObject("tool");
    Journal journal;
};

TEST_F(DragPatternTest, FollowsWithItsGripPointAndGoesBackWhereItWasPickedUp) {
    step();  // the tool joins the frame
    // Hidden by hand first, so the check after the press proves that the press shows the cursor;
    // the same is done again before the release.
    world.input().setCursorVisible(false);
    pointer(true, 1.25f, 1.75f);  // grabbed a quarter unit off its centre
    EXPECT_TRUE(world.input().cursorVisible());
    EXPECT_EQ(GameManager::Instance().is_old_position, (engine::Vec3{1.0f, 2.0f, 0.5f}));
    // The grip was (0.25, -0.25) from the centre, so a pointer at (0.25, -0.25) puts the centre at
    // (0, 0).
    pointer(true, 0.25f, -0.25f);
    EXPECT_NEAR(tool.transform().position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(tool.transform().position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(tool.transform().position().z, 0.5f, 1e-4f);  // keeps its depth
    world.input().setCursorVisible(false);
    pointer(false, 0.25f, -0.25f);
    EXPECT_EQ(tool.transform().position(), (engine::Vec3{1.0f, 2.0f, 0.5f}));
    EXPECT_TRUE(world.input().cursorVisible());
    // On press and release the event comes before the hook, on a move after it. Neither the press
    // nor the release adds a drag entry.
    EXPECT_EQ(journal, (Journal{"down event", "pressed", "dragged at 0,0", "move event", "up event", "released"}));
}

TEST(NotificationList, RaisesInOrderAndForgetsWhatUnsubscribed) {
    NotificationList list;
    Journal j;
    list.raise();  // empty: nothing
    const auto a = list.subscribe([&] { j.push_back("a"); });
    // Declared before the subscription because the callback captures it by reference and needs the
    // id that subscribe returns.
    NotificationList::Id b = 0;
    b = list.subscribe([&] {
        j.push_back("b");
        list.unsubscribe(b);  // a callback may unsubscribe itself while raised
    });
    // Stands behind the callback that removes itself, so its entry in the first raise shows that
    // the removal does not skip the next subscriber.
    list.subscribe([&] { j.push_back("c"); });
    list.raise();
    list.unsubscribe(a);
    list.raise();
    EXPECT_EQ(j, (Journal{"a", "b", "c", "c"}));
    EXPECT_EQ(list.subscriberCount(), 1u);
}

TEST(Opacity, StepResetsTheTintToWhiteAndDoesNotClamp) {
    engine::World world;
    engine::GameObject& mark = world.createObject("mark");
    mark.add<engine::SpriteRenderer>().color = engine::Color{0.2f, 0.4f, 0.6f, 0.8f};
    EXPECT_FLOAT_EQ(stepOpacity(mark, 0.5f), 1.3f);
    EXPECT_EQ(mark.get<engine::SpriteRenderer>().color, (engine::Color{1.0f, 1.0f, 1.0f, 1.3f}));
    // Takes the opacity from 1.3 to about -0.2, so the missing clamp is seen below zero as well as
    // above one.
    stepOpacity(mark, -1.5f);
    EXPECT_FLOAT_EQ(spriteAlpha(mark), 1.3f - 1.5f);
}

}  // namespace
}  // namespace game
