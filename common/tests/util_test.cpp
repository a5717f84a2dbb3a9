#include "analysis/util.h"

#include <gtest/gtest.h>

#include <string>

/* The text printf writes, cut at 511 characters however long the names
 * it is given. */
TEST(Format, PrintfTextCutAt511)
{
    EXPECT_EQ(format("phi %g is not on the grid of step %g", 35.0, 10.0),
              "phi 35 is not on the grid of step 10");
    EXPECT_EQ(format("line %ld: %s", 12L, "x"), "line 12: x");
    const std::string name(600, 'c');
    const std::string cut = format("-c %s: no column named %s", name.c_str(), "x");
    EXPECT_EQ(cut.size(), 511u);
    EXPECT_EQ(cut, ("-c " + name).substr(0, 511));
}

/* 0 and -0 are told apart, and equal values agree. */
TEST(BitsOf, TellsZeroFromMinusZero)
{
    EXPECT_NE(bitsof(0.0), bitsof(-0.0));
    EXPECT_EQ(bitsof(-0.0), UINT64_C(1) << 63);
    EXPECT_EQ(bitsof(1.0), UINT64_C(0x3ff0000000000000));
    EXPECT_EQ(bitsof(0.1 + 0.2), bitsof(0.30000000000000004));
}
