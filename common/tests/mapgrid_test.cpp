#include "analysis/mapgrid.h"

#include <gtest/gtest.h>

#include <math.h>

namespace
{

/* The rows of a complete grid of the given step, each angle from its first
 * value, phi-major, with the last value of each angle repeating the first
 * one a turn on where edge is set. */
std::vector<maprow> gridrows(double step, double phi0, double psi0, bool edge)
{
    const long n = lround(360.0 / step) + (edge ? 1 : 0);
    std::vector<maprow> rows;
    long line = 3;

    for (long i = 0; i < n; i++)
        for (long j = 0; j < n; j++)
            rows.push_back({phi0 + i * step, psi0 + j * step, (double)(i + j), 0.0, false, line++});
    return rows;
}

struct layout {
    const char *what;
    double step, phi0, psi0;
    bool edge;
    double origin[2];
};

/* Every row lands on the cell of the same angles, whatever the convention:
 * the places of one grid written in several ways agree cell by cell. */
TEST(PlaceRows, OneGridInEveryConvention)
{
    const layout layouts[] = {
        {"0..360 with the 360 edges", 10, 0, 0, true, {0, 0}},
        {"-180..180 with the 180 edges", 10, -180, -180, true, {0, 0}},
        {"bin centres -175..175", 10, -175, -175, false, {5, 5}},
        {"bin centres 5..355", 10, 5, 5, false, {5, 5}},
        {"phi centred, psi on the multiples", 10, -175, 0, false, {5, 0}},
        {"5-degree, -180..180", 5, -180, -180, true, {0, 0}},
        {"2.5-degree bin centres", 5, 2.5, -177.5, false, {2.5, 2.5}},
        {"an odd origin", 7.5, 1.25, 1.25, false, {1.25, 1.25}},
    };
    for (const layout &l : layouts) {
        std::vector<maprow> rows = gridrows(l.step, l.phi0, l.psi0, l.edge);
        struct mapgrid g;
        std::vector<uint64_t> place;

        ASSERT_EQ(placerows(rows, 0.0, &g, place).what, "") << l.what;
        EXPECT_DOUBLE_EQ(g.step, l.step) << l.what;
        EXPECT_EQ(g.n, lround(360.0 / l.step)) << l.what;
        EXPECT_DOUBLE_EQ(g.origin[0], l.origin[0]) << l.what;
        EXPECT_DOUBLE_EQ(g.origin[1], l.origin[1]) << l.what;
        for (size_t r = 0; r < rows.size(); r++) {
            const long i = (long)(place[r] / (uint64_t)g.n), j = (long)(place[r] % (uint64_t)g.n);
            /* The grid value of the place is the row's angle modulo 360. */
            EXPECT_NEAR(remainder(gridangle(g, 0, i) - rows[r].phi, 360.0), 0.0, 1e-9) << l.what;
            EXPECT_NEAR(remainder(gridangle(g, 1, j) - rows[r].psi, 360.0), 0.0, 1e-9) << l.what;
        }
    }
}

TEST(PlaceRows, AnglesARoundingOffTheirGridValue)
{
    /* Written with four decimals: 0.0004 off, on both sides of 0 and 360;
     * the step given, since no gap between them divides 360. */
    std::vector<maprow> rows = {{0.0004, 359.9996, 1, 0, false, 3},
                                {10.0, -0.0004, 2, 0, false, 4},
                                {359.9996, 10.0004, 3, 0, false, 5}};
    struct mapgrid g;
    std::vector<uint64_t> place;

    ASSERT_EQ(placerows(rows, 10.0, &g, place).what, "");
    EXPECT_EQ(g.origin[0], 0.0);
    EXPECT_EQ(g.origin[1], 0.0);
    EXPECT_EQ(place[0], 0u);
    EXPECT_EQ(place[1], 36u * 1 + 0);
    EXPECT_EQ(place[2], 0u * 36 + 1);

    const double wantphi[] = {0, 10, 360}, wantpsi[] = {360, 0, 10};
    for (size_t r = 0; r < rows.size(); r++) {
        EXPECT_NEAR(gridvalue(g, 0, rows[r].phi), wantphi[r], 1e-12) << r;
        EXPECT_NEAR(gridvalue(g, 1, rows[r].psi), wantpsi[r], 1e-12) << r;
    }
    EXPECT_EQ(gridvalue(g, 0, 5.0), 5.0); /* on no grid value: as it is */
}

TEST(PlaceRows, Refusals)
{
    const struct {
        const char *what;
        std::vector<maprow> rows;
        double step;
        const char *message;
        long line;
    } cases[] = {
        {"no rows", {}, 0, "no data rows", 0},
        {"one row", {{0, 0, 1, 0, false, 3}}, 0, NOSTEP, 0},
        {"a gap that does not divide 360",
         {{0, 0, 1, 0, false, 3}, {7, 0, 1, 0, false, 4}},
         0,
         "the grid step 7 does not divide 360 degrees",
         0},
        {"a row between the bin centres",
         {{5, 5, 1, 0, false, 3}, {15, 5, 1, 0, false, 4}, {20, 5, 1, 0, false, 9}},
         10,
         "phi 20 is not on the grid of step 10 through 5",
         9},
        {"an angle that is no number",
         {{0, 0, 1, 0, false, 3}, {10, 0, 1, 0, false, 4}, {NAN, 0, 1, 0, false, 5}},
         0,
         "phi nan is not on the grid of step 10",
         5},
        {"an infinite first angle",
         {{INFINITY, 0, 1, 0, false, 3}, {10, 10, 1, 0, false, 4}},
         0,
         "phi inf is not on the grid of step 10",
         3},
        {"psi off a given step",
         {{-175, -175, 1, 0, false, 3}, {-165, -170, 1, 0, false, 7}},
         10,
         "psi -170 is not on the grid of step 10 through 5",
         7},
    };
    for (const auto &c : cases) {
        struct mapgrid g;
        std::vector<uint64_t> place;
        const failure f = placerows(c.rows, c.step, &g, place);

        EXPECT_EQ(f.what, c.message) << c.what;
        EXPECT_EQ(f.line, c.line) << c.what;
    }
}

} // namespace
