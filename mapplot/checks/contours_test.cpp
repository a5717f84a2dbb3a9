#include "contours.h"

#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <string>
#include <vector>

namespace
{

/* A grid of the energies by phi position, each a column by psi position;
 * NAN is a cell without a row. */
grid gridof(const std::vector<std::vector<double>> &columns, double step, double first)
{
    grid g = {};

    g.m[0] = (long)columns.size();
    g.m[1] = (long)columns[0].size();
    g.step = step;
    g.first[0] = g.first[1] = first;
    for (const auto &column : columns)
        for (double e : column) {
            g.energy.push_back(isnan(e) ? 0.0 : e);
            g.has.push_back(!isnan(e));
        }
    return g;
}

struct xy {
    double x, y;
};

xy xyof(const grid &g, const contourpoint &c)
{
    if (c.alongphi)
        return {c.along, g.place(1, (double)c.across)};
    return {g.place(0, (double)c.across), c.along};
}

bool near(const xy &a, const xy &b)
{
    return fabs(a.x - b.x) < 1e-9 && fabs(a.y - b.y) < 1e-9;
}

std::string textof(const xy &a, const xy &b)
{
    return "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ")-(" + std::to_string(b.x) +
           ", " + std::to_string(b.y) + ")";
}

/* What holds of every contour: no segment without length, and no edge
 * crossed at two points. */
void expectwellmade(const grid &g, const contourline &line)
{
    for (const contourline::segment &s : line.segments)
        EXPECT_FALSE(near(xyof(g, line.points[s.from]), xyof(g, line.points[s.to])))
            << "a segment without length at "
            << textof(xyof(g, line.points[s.from]), xyof(g, line.points[s.to]));
    for (size_t a = 0; a < line.points.size(); a++)
        for (size_t b = a + 1; b < line.points.size(); b++) {
            const contourpoint &p = line.points[a], &q = line.points[b];

            EXPECT_FALSE(p.alongphi == q.alongphi && p.across == q.across &&
                         fabs(p.along - q.along) < 1e-9)
                << "points " << a << " and " << b << " on one edge at the same place";
        }
}

const double N = NAN;

/* A low cell in the middle, the others 4 above it: the contour of level L
 * crosses each edge from the middle L/4 of the way out, 2.5 L degrees. */
const std::vector<std::vector<double>> LOWCELL = {{4, 4, 4}, {4, 0, 4}, {4, 4, 4}};
const std::vector<std::vector<double>> LOWCELLHOLE = {{4, 4, 4}, {4, 0, 4}, {4, 4, N}};
/* Planes rising 2 a step along phi and along psi: the level L lies L / 2
 * steps from the first grid value, at -5 + 5 L degrees on a grid of 10
 * degrees whose first position is at -5. */
const std::vector<std::vector<double>> PHIPLANE = {{0, 0, 0}, {2, 2, 2}, {4, 4, 4}};
const std::vector<std::vector<double>> PSIPLANE = {{0, 2, 4}, {0, 2, 4}, {0, 2, 4}};
/* Two low corners across from each other: the mean of the four, 1.5,
 * decides whether the middle of the square is inside. */
const std::vector<std::vector<double>> SADDLE = {{0, 3}, {3, 0}};

TEST(ContourTracer, SegmentsWhereTheLevelCrossesTheEdges)
{
    const struct {
        const char *what;
        std::vector<std::vector<double>> energy;
        double first;
        int level;
        std::vector<std::vector<xy>> segments;
    } cases[] = {
        {"a low cell at (10, 10): a diamond 2.5 degrees around it",
         LOWCELL,
         0.0,
         1,
         {{{10, 7.5}, {7.5, 10}},
          {{10, 12.5}, {7.5, 10}},
          {{12.5, 10}, {10, 7.5}},
          {{12.5, 10}, {10, 12.5}}}},
        {"a low cell, level 3: the diamond 7.5 degrees around it",
         LOWCELL,
         0.0,
         3,
         {{{10, 2.5}, {2.5, 10}},
          {{10, 17.5}, {2.5, 10}},
          {{17.5, 10}, {10, 2.5}},
          {{17.5, 10}, {10, 17.5}}}},
        {"a low cell beside a cell without a row: no segment in the square it is a corner of",
         LOWCELLHOLE,
         0.0,
         1,
         {{{10, 7.5}, {7.5, 10}}, {{10, 12.5}, {7.5, 10}}, {{12.5, 10}, {10, 7.5}}}},
        {"a plane along phi, level 1: a straight line halfway between the grid values",
         PHIPLANE,
         -5.0,
         1,
         {{{0, -5}, {0, 5}}, {{0, 5}, {0, 15}}}},
        {"a plane along phi, level 2: the line through the grid values at the level",
         PHIPLANE,
         -5.0,
         2,
         {{{5, -5}, {5, 5}}, {{5, 5}, {5, 15}}}},
        {"a plane along phi, level 3",
         PHIPLANE,
         -5.0,
         3,
         {{{10, -5}, {10, 5}}, {{10, 5}, {10, 15}}}},
        {"a plane along psi, level 1", PSIPLANE, -5.0, 1, {{{-5, 0}, {5, 0}}, {{5, 0}, {15, 0}}}},
        /* The corners at 0 cross at 1/3 of the edges from them (level 1)
         * or 2/3 (level 2). */
        {"a saddle, level 1 below the middle: the low corners cut off",
         SADDLE,
         0.0,
         1,
         {{{0, 10.0 / 3}, {10.0 / 3, 0}}, {{10, 20.0 / 3}, {20.0 / 3, 10}}}},
        {"a saddle, level 2 above the middle: the high corners cut off",
         SADDLE,
         0.0,
         2,
         {{{20.0 / 3, 0}, {10, 10.0 / 3}}, {{10.0 / 3, 10}, {0, 20.0 / 3}}}},
        {"the level only at a grid value at the far corner: no segment",
         {{0, 0}, {0, 1}},
         0.0,
         1,
         {}},
        {"the level only at a grid value at the near corner: no segment",
         {{1, 0}, {0, 0}},
         0.0,
         1,
         {}},
        /* 1 + 1 = 2 at (10, 10): the squares around it either side of
         * the line each touch it at their corner. */
        {"a diagonal plane through a grid value at the level: no segment of the square "
         "it only touches",
         {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}},
         0.0,
         2,
         {{{20, 0}, {10, 10}}, {{10, 10}, {0, 20}}}},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const grid g = gridof(c.energy, 10.0, c.first);
        const contourline line = contourtracer(g, 3).trace(c.level);
        std::vector<bool> found(c.segments.size(), false);

        expectwellmade(g, line);
        for (const contourline::segment &s : line.segments) {
            const xy a = xyof(g, line.points[s.from]), b = xyof(g, line.points[s.to]);
            bool expected = false;

            for (size_t k = 0; k < c.segments.size() && !expected; k++)
                if (!found[k] && ((near(a, c.segments[k][0]) && near(b, c.segments[k][1])) ||
                                  (near(a, c.segments[k][1]) && near(b, c.segments[k][0]))))
                    expected = found[k] = true;
            EXPECT_TRUE(expected) << "a segment not expected: " << textof(a, b);
        }
        for (size_t k = 0; k < c.segments.size(); k++)
            EXPECT_TRUE(found[k]) << "missing: " << textof(c.segments[k][0], c.segments[k][1]);
    }
}

/* A bowl whose levels 1 to 3 lie wholly inside the grid, at no grid value
 * (4 (L - 0.1) is no sum of two squares): each a closed line, every point
 * the end of two segments, as many segments as points. */
TEST(ContourTracer, LevelsAroundABowlAreClosed)
{
    std::vector<std::vector<double>> energy(9, std::vector<double>(9));

    for (int i = 0; i < 9; i++)
        for (int j = 0; j < 9; j++)
            energy[(size_t)i][(size_t)j] = ((i - 4) * (i - 4) + (j - 4) * (j - 4)) / 4.0 + 0.1;
    const grid g = gridof(energy, 10.0, 0.0);
    const contourtracer tracer(g, 3);

    for (int level = 1; level <= 3; level++) {
        SCOPED_TRACE("level " + std::to_string(level));
        const contourline line = tracer.trace(level);
        std::map<size_t, int> ends;

        expectwellmade(g, line);
        for (const contourline::segment &s : line.segments) {
            ends[s.from]++;
            ends[s.to]++;
        }
        EXPECT_GE(line.segments.size(), 4u);
        EXPECT_EQ(line.segments.size(), line.points.size());
        EXPECT_EQ(ends.size(), line.points.size());
        for (const auto &e : ends)
            EXPECT_EQ(e.second, 2) << "point " << e.first;
    }
}

} // namespace
