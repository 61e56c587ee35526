// A choice index against its list, at the edges that content can reach.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/list_index.h"

namespace game {
namespace {

TEST(ListIndex, FromZeroAndFromOneAtTheEdges) {
    const std::vector<int> three{7, 8, 9};
    struct Case {
        int index;
        int first;
        bool held;
    };
    for (const Case& c : {Case{0, 0, true}, Case{2, 0, true}, Case{3, 0, false}, Case{-1, 0, false},
                          Case{INT_MIN, 0, false}, Case{INT_MAX, 0, false}, Case{1, 1, true}, Case{3, 1, true},
                          Case{0, 1, false}, Case{4, 1, false}, Case{INT_MIN, 1, false}, Case{INT_MAX, 1, false}})
        EXPECT_EQ(holdsIndex(three, c.index, c.first), c.held) << c.index << " from " << c.first;
    EXPECT_FALSE(holdsIndex(std::vector<int>{}, 0));
}

}  // namespace
}  // namespace game
