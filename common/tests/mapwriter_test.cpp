/*
 * Pins the exact text of maps and profiles by writing them to a temporary stream and comparing all
 * that contentsof reads back. The number of decimals that angles get is tested apart, on bare
 * lists of angles.
 */
#include "files/mapwriter.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "streamtext.h"

namespace
{

TEST(MapWriter, AngleDecimals)
{
    const struct {
        std::vector<double> angles;
        // The fewest decimals, from one to six, that bring every angle within 1e-6: 360/7 is
        // 51.4285714, which five decimals miss by 1.4e-6 and six by 4e-7.
        int decimals;
    } CASES[] = {
        {{0.0, 10.0, 350.0, 360.0, -180.0}, 1}, /* a 10-degree grid */
        {{2.5, -177.5}, 1},                     /* bin centres of a 5-degree grid */
        {{3.75, 0.0}, 2},                       /* one angle needs two */
        {{10.0000004}, 1},                      /* within 1e-6 at one decimal */
        {{10.000002}, 6},                       /* 1e-6 only at six */
        {{360.0 / 7}, 6},                       /* 51.428571: 6 is enough */
        {{1.0 / 3}, 6},                         /* never exact: the most there are */
        {{0.125, 0.125, 0.5}, 3},               /* repeated values */
        {{}, 1},
    };
    for (const auto &c : CASES)
        EXPECT_EQ(angledecimals(c.angles), c.decimals) << (c.angles.empty() ? 0.0 : c.angles[0]);
}

TEST(MapWriter, MapBytes)
{
    FILE *fp = tmpfile();

    // A negative zero must come out without its sign, in the angles as in the value.
    writemap(fp, "a title", "phi psi F",
             {{0.0, -0.0, -0.0}, {0.0, 7.5, 1.0 / 3}, {-180.0, 360.0, 12.3456785}});
    EXPECT_EQ(contentsof(fp), "a title\nphi psi F\n"
                              "0.0 0.0 0.000000\n"
                              "0.0 7.5 0.333333\n"
                              "-180.0 360.0 12.345678\n");
    fclose(fp);

    fp = tmpfile();
    // One angle that needs two decimals sets them for both angle columns: 5.0 becomes 5.00, while
    // the value keeps its six.
    writemap(fp, "t", "phi psi F", {{3.75, 0.0, 2.0}, {5.0, 1.25, 0.0}});
    EXPECT_EQ(contentsof(fp), "t\nphi psi F\n3.75 0.00 2.000000\n5.00 1.25 0.000000\n");
    fclose(fp);
}

TEST(MapWriter, ProfileBytes)
{
    FILE *fp = tmpfile();

    writeprofile(fp, "info", {{-170.0, 2.0}, {-0.0, 0.0}, {180.0, 0.5}});
    EXPECT_EQ(contentsof(fp), "info\nb1 -170.0 2.000000\nb2 0.0 0.000000\nb3 180.0 0.500000\n");
    fclose(fp);

    fp = tmpfile();
    writeprofile(fp, "none", {});
    EXPECT_EQ(contentsof(fp), "none\n");
    fclose(fp);
}

} // namespace
