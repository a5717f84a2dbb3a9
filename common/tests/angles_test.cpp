#include "analysis/angles.h"

#include <gtest/gtest.h>
#include <math.h>

/* Every angle lands in [0, 360), 360 itself and a negative angle that
 * rounds up to it at 0; with a tolerance, a node a rounding below 360 at 0
 * too, and nothing else moved by it. */
TEST(ReduceAngle, IntoZeroTo360)
{
    const struct {
        double a, below, reduced;
    } cases[] = {
        {0.0, 0.0, 0.0},
        {359.5, 0.0, 359.5},
        {360.0, 0.0, 0.0},
        {720.5, 0.0, 0.5},
        {-90.0, 0.0, 270.0},
        {-1e-20, 0.0, 0.0}, /* -1e-20 + 360 rounds to 360 */
        {-1e-13, 0.0, 360.0 - 1e-13},
        {-1e-13, 1e-9, 0.0},
        {360.0 - 1e-10, 0.0, 360.0 - 1e-10},
        {360.0 - 1e-10, 1e-9, 0.0},
        {720.0 - 1e-10, 1e-9, 0.0},
        {359.999, 1e-9, 359.999},
    };

    for (const auto &c : cases)
        EXPECT_EQ(reduceangle(c.a, c.below), c.reduced) << c.a << " " << c.below;
    EXPECT_TRUE(signbit(reduceangle(-0.0))) << "-0 stays -0, as fmod leaves it";
    EXPECT_TRUE(isnan(reduceangle(INFINITY)));
    EXPECT_TRUE(isnan(reduceangle(NAN)));
}

/* 180 is a Ramachandran angle and a shorter way as it is; just past it the
 * angle and the way go round to the other side. */
TEST(Angles, RoundTheCircleAtItsEdges)
{
    EXPECT_EQ(ramachandran(180.0), 180.0);
    EXPECT_EQ(ramachandran(180.5), -179.5);
    EXPECT_EQ(ramachandran(0.0), 0.0);
    EXPECT_EQ(shorterway(180.0), 180.0);
    EXPECT_EQ(shorterway(-180.0), -180.0);
    EXPECT_EQ(shorterway(181.0), -179.0);
    EXPECT_EQ(shorterway(-350.0), 10.0);
    EXPECT_EQ(angledistance(10.0, 350.0), 20.0);
    EXPECT_EQ(angledistance(-170.0, 170.0), 20.0);
    EXPECT_EQ(angledistance(0.0, 720.5), 0.5);
    EXPECT_EQ(angledistance(90.0, -90.0), 180.0);
}
