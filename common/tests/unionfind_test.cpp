#include "analysis/unionfind.h"

#include <gtest/gtest.h>

/* The root of a join is the one of the set joined into, however long the
 * chains below the two roots: both the basins and the tree name a set by
 * its first member this way. */
TEST(UnionFind, TheSetJoinedIntoKeepsItsRoot)
{
    unionfind s(8);

    s.join(7, 6); /* {6, 7} named 6 */
    s.join(6, 5); /* {5, 6, 7} named 5: 7 two steps below it */
    s.join(4, 3);
    s.join(3, 7); /* {3, 4} into the set of 7, named 5 */
    for (size_t k : {3, 4, 5, 6, 7})
        EXPECT_EQ(s.find(k), 5u) << k;
    s.join(0, 1);
    s.join(5, 4); /* a join within one set changes nothing */
    EXPECT_EQ(s.find(0), 1u);
    EXPECT_EQ(s.find(1), 1u);
    EXPECT_EQ(s.find(2), 2u);
    EXPECT_EQ(s.find(7), 5u);
    s.join(1, 2);
    s.join(7, 0); /* the set of 7 into that of 0, named 2 */
    for (size_t k = 0; k < 8; k++)
        EXPECT_EQ(s.find(k), 2u) << k;
}
