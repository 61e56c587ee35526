// A choice index against its list, at the edges that content can reach.

#include <gtest/gtest.h>

#include <climits>
#include <string>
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

// The one line every activity writes for a choice outside its list.
TEST(ListIndex, TheLineForAChoiceOutsideItsList) {
    struct Case {
        int index;
        std::size_t size;
        int first;
        std::string line;
    };
    const Case cases[] = {
        {7, 6, 0, "DressupScene: E_btn1(7): no entry 7 in earingChar (6 entries, 0 to 5); the choice is ignored"},
        {-1, 6, 0, "DressupScene: E_btn1(-1): no entry -1 in earingChar (6 entries, 0 to 5); the choice is ignored"},
        {0, 12, 1, "DressupScene: E_btn1(0): no entry 0 in earingChar (12 entries, 1 to 12); the choice is ignored"},
        {1, 1, 0, "DressupScene: E_btn1(1): no entry 1 in earingChar (1 entry, 0 to 0); the choice is ignored"},
        {0, 0, 0, "DressupScene: E_btn1(0): no entry 0 in earingChar (0 entries); the choice is ignored"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outsideListLine("DressupScene", "E_btn1", c.index, "earingChar", c.size, c.first), c.line);
}

// Where a step counter (no choice) picks from a list, an index outside it is
// a content error naming the list, which the callback's line carries.
TEST(ListIndex, AnEntryOutsideItsListIsAContentErrorNamingTheList) {
    std::vector<int> three{7, 8, 9};
    EXPECT_EQ(entryOf(three, 2, "arrows"), 9);
    EXPECT_EQ(entryOf(three, 1, "arrows", 1), 7);
    entryOf(three, 0, "arrows") = 6;
    EXPECT_EQ(three[0], 6) << "the entry itself";
    struct Case {
        int index;
        int first;
        std::string what;
    };
    const Case cases[] = {{3, 0, "no entry 3 in arrows (3 entries, 0 to 2)"},
                          {-1, 0, "no entry -1 in arrows (3 entries, 0 to 2)"},
                          {0, 1, "no entry 0 in arrows (3 entries, 1 to 3)"}};
    for (const Case& c : cases) {
        try {
            entryOf(three, c.index, "arrows", c.first);
            ADD_FAILURE() << c.what;
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.what);
        }
    }
}

}  // namespace
}  // namespace game
