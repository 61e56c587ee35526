// GameManager: one record, every field zero at first, the same object on
// every call.

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/game_manager.h"

namespace game {
namespace {

// The thirty-five fields.
// clang-format off
#define SALON_GAME_MANAGER_FIELDS(X)                                                                    \
    X(is_old_position) X(wateralpha) X(shampoalpha) X(waterdrops) X(buble) X(buble_remove)              \
    X(colralpha1) X(colralpha2) X(colralpha3) X(colralpha4) X(colralpha5) X(colralpha6) X(colralpha7)   \
    X(blushalpha1) X(blushalpha2) X(shadealpha1) X(shadealpha2) X(lineralpha1) X(lineralpha2)           \
    X(maskraalpha1) X(maskraalpha2) X(lipstickalpha) X(dotchk1) X(dotchk2) X(dotchk3) X(dotchk4)        \
    X(enterscen1) X(enterscen2) X(enterscen3) X(enterscen4)                                             \
    X(hairenterscen1) X(hairenterscen2) X(hairenterscen3) X(hairenterscen4) X(waterdropalpha)
// clang-format on

bool isZero(bool v) { return !v; }
bool isZero(int v) { return v == 0; }
bool isZero(engine::Vec3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

int nonZeroFields(const GameManager& gm) {
    int n = 0;
#define X(f) n += isZero(gm.f) ? 0 : 1;
    SALON_GAME_MANAGER_FIELDS(X)
#undef X
    return n;
}

// A fresh process: the death-test machinery re-runs this test alone in a new
// process ("threadsafe" style), where nothing has touched the GameManager yet.
TEST(GameManagerDeathTest, EveryFieldIsZeroInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const GameManager& gm = GameManager::Instance();
            std::exit(nonZeroFields(gm) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GameManager, InstanceIsOneObjectThatKeepsItsValues) {
    GameManager& a = GameManager::Instance();
    GameManager& b = GameManager::Instance();
    EXPECT_EQ(&a, &b);
    const int before = a.dotchk3;
    a.dotchk3 = 2;
    EXPECT_EQ(GameManager::Instance().dotchk3, 2);
    a.dotchk3 = before;
}

}  // namespace
}  // namespace game
