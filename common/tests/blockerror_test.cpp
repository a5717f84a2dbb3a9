/*
 * Checks the mean and standard error taken over block values, where NaN marks an undefined block,
 * and the merging of consecutive blocks in a flat table of weights.
 */
#include "analysis/blockerror.h"

#include <gtest/gtest.h>
#include <math.h>

TEST(BlockError, TheStandardErrorOfTheMeanOverTheDefinedBlocks)
{
    /* 1, 2, 3, 4: mean 2.5, squares 5, se sqrt(5 / 12). */
    blockestimate e = blockerror({1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(e.mean, 2.5);
    EXPECT_DOUBLE_EQ(e.se, sqrt(5.0 / 12.0));
    EXPECT_EQ(e.n, 4);

    /* Undefined blocks are left out, not taken as 0. */
    e = blockerror({NAN, 1.0, NAN, 3.0});
    EXPECT_EQ(e.mean, 2.0);
    EXPECT_DOUBLE_EQ(e.se, 1.0);
    EXPECT_EQ(e.n, 2);

    // One defined block still gives a mean, but no spread can be had from it, so se is NaN, not 0.
    e = blockerror({NAN, 7.0, NAN});
    EXPECT_EQ(e.mean, 7.0);
    EXPECT_TRUE(isnan(e.se));
    EXPECT_EQ(e.n, 1);

    e = blockerror({NAN, NAN});
    EXPECT_TRUE(isnan(e.mean) && isnan(e.se));
    EXPECT_EQ(e.n, 0);
}

TEST(BlockError, ASmallSpreadOfLargeValuesKeepsItsDigits)
{
    /* 1e9 + 1, 1e9 + 2, ...: the same error as 1, 2, 3, 4. */
    const blockestimate e = blockerror({1e9 + 1.0, 1e9 + 2.0, 1e9 + 3.0, 1e9 + 4.0});
    // Squares near 1e18 are 128 apart as doubles, so subtracting sums of raw squares would lose
    // the 5.
    EXPECT_NEAR(e.se, sqrt(5.0 / 12.0), 1e-9);
}

TEST(BlockError, MergedBlocksSumConsecutiveOnesRowByRow)
{
    const std::vector<double> w = {1, 2, 3, 4, 5, 6, /* row 2: */ 10, 20, 30, 40, 50, 60};
    // Six blocks a row become three: 1 + 2, 3 + 4, 5 + 6, never summing across rows.
    EXPECT_EQ(mergeblocks(w, 6, 3), (std::vector<double>{3, 7, 11, 30, 70, 110}));
    EXPECT_EQ(mergeblocks(w, 6, 2), (std::vector<double>{6, 15, 60, 150}));
    EXPECT_EQ(mergeblocks(w, 6, 6), w);
}
