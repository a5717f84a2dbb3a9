#include "console/viewrange.h"

#include <gtest/gtest.h>
#include <math.h>

/* The two starts in any spelling that reads wholly as them, and nothing
 * else: no other angle, no trailing text, no not-a-number. */
TEST(RangeArg, TakesZeroOrMinus180Only)
{
    const struct {
        const char *text;
        int status;
        double lo;
    } cases[] = {
        {"0", 0, 0.0},     {"-180", 0, -180.0}, {"0.0", 0, 0.0}, {"-1.8e2", 0, -180.0},
        {"-0", 0, 0.0},    {"180", 1, 0.0},     {"360", 1, 0.0}, {"-180.0001", 1, 0.0},
        {"0 ", 1, 0.0},    {"", 1, 0.0},        {"nan", 1, 0.0}, {"-inf", 1, 0.0},
        {"-180x", 1, 0.0},
    };

    for (const auto &c : cases) {
        double lo = 99.0;

        EXPECT_EQ(rangearg(c.text, &lo), c.status) << c.text;
        EXPECT_EQ(lo, c.status == 0 ? c.lo : 99.0) << c.text;
    }
    double lo = 99.0;
    ASSERT_EQ(rangearg("-0", &lo), 0);
    EXPECT_TRUE(signbit(lo)) << "-0 is kept as read";
}
