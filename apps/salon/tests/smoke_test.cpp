/*
 * Checks that a default-constructed Options has a width of 540.
 */
#include <gtest/gtest.h>
#include "options.h"
TEST(Options, Defaults) { frontend::Options o; EXPECT_EQ(o.width, 540); }
