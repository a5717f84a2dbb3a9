#include "analysis/basins.h"
#include "analysis/gridplaces.h"
#include "analysis/thermal.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{

std::vector<maprow> rowsof(const std::vector<std::vector<double>> &values)
{
    std::vector<maprow> rows;
    long line = 3;

    for (const auto &v : values)
        rows.push_back({v[0], v[1], v[2], 0.0, false, line++});
    return rows;
}

struct basinanalysis analyse(const std::vector<std::vector<double>> &values, double threshold)
{
    struct basinanalysis a;

    EXPECT_EQ(findbasins(rowsof(values), 0.0, threshold, 298.0, &a).what, "");
    return a;
}

/* The phi of the minimum of the basin of each cell, by the cell's phi:
 * for maps along psi 0. */
std::map<long, long> minimumbyphi(const struct basinanalysis &a)
{
    std::map<long, long> to;

    for (const gridcell &c : a.cells)
        to[c.i * 10] = a.cells[a.basins[(size_t)c.basin].minimum].i * 10;
    return to;
}

/* Plateaus along psi 0 between two wells, each cell's basin by hand from
 * its steps to the plateau's cells with a lower neighbour. The first cells
 * in order used to take the plateau's cells that came after them, and a
 * plateau without a lower neighbour shaped against the order of its cells
 * split into minima of its own. */
TEST(FindBasins, PlateauCellsGoTheWayOfTheirNearestLowerEdge)
{
    const struct {
        const char *what;
        std::vector<std::vector<double>> rows;
        std::map<long, long> minimum; /* by phi */
    } cases[] = {
        {"a plateau of four, each half to its own side (was 0 0 0 0 50 50)",
         {{0, 0, 0}, {10, 0, 5}, {20, 0, 5}, {30, 0, 5}, {40, 0, 5}, {50, 0, 1}},
         {{0, 0}, {10, 0}, {20, 0}, {30, 50}, {40, 50}, {50, 50}}},
        {"a plateau of three: the middle cell's two nearer cells tie, the first in order wins",
         {{0, 0, 1}, {10, 0, 5}, {20, 0, 5}, {30, 0, 5}, {40, 0, 0}},
         {{0, 0}, {10, 0}, {20, 0}, {30, 40}, {40, 40}}},
        {"a plateau of five, steps 0 1 2 1 0: the middle by the tie, the rest by their side",
         {{0, 0, 0}, {10, 0, 3}, {20, 0, 3}, {30, 0, 3}, {40, 0, 3}, {50, 0, 3}, {60, 0, 2}},
         {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 60}, {50, 60}, {60, 60}}},
        {"a plateau across 0/360: 0 reaches the edge at 350 (0 and 10 were a minimum)",
         {{340, 0, 0}, {350, 0, 4}, {0, 0, 4}, {10, 0, 4}, {20, 0, 4}, {30, 0, 1}},
         {{340, 340}, {350, 340}, {0, 340}, {10, 30}, {20, 30}, {30, 30}}},
    };

    for (const auto &k : cases)
        EXPECT_EQ(minimumbyphi(analyse(k.rows, 0.0)), k.minimum) << k.what;
}

/* A minimum plateau of three cells joined corner to corner, (0, 20) after
 * (10, 10) in the order, whose only plateau neighbour comes after it: one
 * minimum at the first cell, also with no threshold (it was two basins
 * with a barrier of 0). */
TEST(FindBasins, PlateauWithoutALowerNeighbourIsOneMinimum)
{
    struct basinanalysis a =
        analyse({{0, 20, 1}, {10, 10, 1}, {0, 0, 1}, {20, 20, 3}, {20, 0, 2}}, 0.0);
    ASSERT_EQ(a.basins.size(), 1u);
    EXPECT_EQ(a.basins[0].cells, 5);
    EXPECT_EQ(a.cells[a.basins[0].minimum].i, 0);
    EXPECT_EQ(a.cells[a.basins[0].minimum].j, 0);
}

/* A double well mirror-symmetric in phi (wells at -90 and 90) under a flat
 * cap of 10: every cell off the mirror columns (phi 0 and 180, which the
 * first basin takes) lies in the other basin from its mirror image. The
 * cap's cells all went to the first basin's side before: 930 : 366. */
TEST(FindBasins, MirrorSymmetricWellsUnderACapSplitSymmetrically)
{
    std::vector<std::vector<double>> rows;
    const auto away = [](int a, int b) {
        const int d = std::abs(a - b) % 360;
        return (double)std::min(d, 360 - d);
    };
    for (int phi = -180; phi < 180; phi += 10)
        for (int psi = -180; psi < 180; psi += 10) {
            const double well = std::min(away(phi, -90), away(phi, 90));
            const double e = 0.004 * well * well + 0.0005 * away(psi, 180) * away(psi, 180);
            rows.push_back({(double)phi, (double)psi, std::round(std::min(10.0, e) * 100) / 100});
        }
    struct basinanalysis a = analyse(rows, 0.5);
    ASSERT_EQ(a.basins.size(), 2u);
    std::map<std::pair<long, long>, int> basinat;
    for (const gridcell &c : a.cells)
        basinat[{c.i, c.j}] = c.basin;
    for (const auto &[place, b] : basinat) {
        const long mirror = (36 - place.first) % 36;
        const int across = basinat[std::make_pair(mirror, place.second)];
        if (mirror == place.first)
            EXPECT_EQ(b, 0) << place.first;
        else
            EXPECT_NE(b, across) << place.first << " " << place.second;
    }
    EXPECT_EQ(a.basins[0].cells, 612 + 72);
    EXPECT_EQ(a.basins[1].cells, 612);
}

TEST(FindBasins, PlateauIsOneBasinAtItsFirstCell)
{
    struct basinanalysis a = analyse({{20, 20, 1}, {10, 10, 1}, {10, 20, 1}, {20, 10, 1}}, 0.0);
    ASSERT_EQ(a.basins.size(), 1u);
    EXPECT_EQ(a.cells[a.basins[0].minimum].i, 1); /* phi 10, psi 10 comes first */
    EXPECT_EQ(a.cells[a.basins[0].minimum].j, 1);
    EXPECT_FALSE(a.basins[0].barrier);
}

/* Two minima joined only across 0/360 in both angles: a cell at (350, 350)
 * is the diagonal neighbour of (0, 0). */
TEST(FindBasins, BasinWrapsAcrossZeroInBothAngles)
{
    struct basinanalysis a =
        analyse({{0, 0, 0}, {350, 350, 1}, {340, 340, 2}, {330, 330, 0.5}}, 0.0);
    ASSERT_EQ(a.basins.size(), 2u);
    EXPECT_EQ(a.basins[0].cells, 2); /* (0, 0) and (350, 350) */
    EXPECT_EQ(a.basins[1].cells, 2);
    EXPECT_DOUBLE_EQ(a.basins[1].saddle, 2.0);
    EXPECT_EQ(a.basins[1].to, 0);
    /* Without the wrap (350, 350) would lie 35 cells away and be its own. */
}

TEST(FindBasins, FiveDegreeGridAndAMissingCell)
{
    /* 5-degree steps; the cell at 10 is missing, so 0 and 15 never touch. */
    struct basinanalysis a = analyse({{0, 0, 0}, {5, 0, 1}, {15, 0, 0.2}, {20, 0, 1}}, 5.0);
    EXPECT_DOUBLE_EQ(a.step, 5.0);
    EXPECT_EQ(a.n, 72);
    ASSERT_EQ(a.basins.size(), 2u);
    EXPECT_FALSE(a.basins[0].barrier);
    EXPECT_FALSE(a.basins[1].barrier);
}

/* A 1-degree patch across 0/360 in both angles, two wells in it, read on
 * its own (a grid far larger than the map, whose cells are found by a
 * search) and inside a full 1-degree map (found in a table of every
 * place): each cell of the patch ends in the same basin minimum. */
TEST(FindBasins, SparseFineGridAsInAFullOne)
{
    std::vector<std::vector<double>> patch, full;
    for (int phi = -12; phi <= 12; phi++)
        for (int psi = -12; psi <= 12; psi++) {
            double e = std::min((phi + 6) * (phi + 6) + psi * psi,
                                (phi - 6) * (phi - 6) + (psi - 3) * (psi - 3) + 1);
            patch.push_back({(double)((phi + 360) % 360), (double)((psi + 360) % 360), e});
        }
    full = patch;
    for (int phi = 13; phi <= 347; phi++)
        for (int psi = 0; psi < 360; psi++)
            full.push_back({(double)phi, (double)psi, 1000.0});
    for (int phi = -12; phi <= 12; phi++)
        for (int psi = 13; psi <= 347; psi++)
            full.push_back({(double)((phi + 360) % 360), (double)psi, 1000.0});

    struct basinanalysis a = analyse(patch, 0.0), b = analyse(full, 0.0);
    ASSERT_EQ(a.n, 360);
    ASSERT_EQ(b.cells.size(), 129600u);
    /* Each cell's place, to the place of its basin's minimum. */
    auto minimaof = [](const struct basinanalysis &x) {
        std::map<std::pair<long, long>, std::pair<long, long>> to;
        for (const gridcell &c : x.cells) {
            const gridcell &m = x.cells[x.basins[(size_t)c.basin].minimum];
            to[{c.i, c.j}] = {m.i, m.j};
        }
        return to;
    };
    auto ma = minimaof(a), mb = minimaof(b);
    std::set<std::pair<long, long>> minima;
    for (const auto &[cell, minimum] : ma) {
        EXPECT_EQ(minimum, mb[cell]) << cell.first << " " << cell.second;
        minima.insert(minimum);
    }
    EXPECT_EQ(minima.size(), 2u);
}

/* The order of the cells: by energy over the whole range of a double, the
 * two zeros alike and then by place. */
TEST(FindBasins, CellsInTheOrderOfTheirEnergiesThenPlaces)
{
    struct basinanalysis a = analyse({{0, 0, 1},
                                      {10, 0, 0.0},
                                      {20, 0, -1e308},
                                      {30, 0, 5e-324},
                                      {40, 0, -0.0},
                                      {50, 0, -5e-324},
                                      {60, 0, 1e308},
                                      {70, 0, -1}},
                                     0.0);
    const long phi[] = {20, 70, 50, 10, 40, 30, 0, 60};
    ASSERT_EQ(a.cells.size(), 8u);
    for (size_t c = 0; c < 8; c++)
        EXPECT_EQ(a.cells[c].i * 10, phi[c]) << c;
}

/* A cell given twice keeps the row of lower energy, the earlier on a tie,
 * with its fourth number: on a 10-degree grid, whose places are in a
 * table, and on a 0.01-degree one, whose places are searched. */
TEST(FindBasins, CellGivenTwiceKeepsTheLowerEarlierRow)
{
    const struct {
        double second; /* the energy of the cell's second row; the first's is 1 */
        double fourth; /* the fourth number kept */
    } cases[] = {{0.5, 2.0}, {1.0, 1.0}, {1.5, 1.0}};

    for (double other : {10.0, 0.01})
        for (const auto &k : cases) {
            std::vector<maprow> rows = {{0, 0, 1.0, 1.0, true, 3},
                                        {other, 0, 5.0, 3.0, true, 4},
                                        {360, 0, k.second, 2.0, true, 5}};
            struct basinanalysis a;

            ASSERT_EQ(findbasins(rows, 0.0, 0.5, 298.0, &a).what, "");
            ASSERT_EQ(a.cells.size(), 2u) << other;
            EXPECT_EQ(a.cells[0].i, 0);
            EXPECT_EQ(a.cells[0].energy, std::min(1.0, k.second));
            EXPECT_EQ(a.cells[0].fourth, k.fourth) << other << " " << k.second;
        }
}

TEST(FindBasins, RefusalsNameTheLine)
{
    struct basinanalysis a;

    /* The step found is the smallest gap, 10; 25 lies off that grid. */
    failure f = findbasins(rowsof({{0, 0, 0}, {10, 0, 1}, {25, 0, 1}}), 0.0, 0.5, 298.0, &a);
    EXPECT_EQ(f.what, "phi 25 is not on the grid of step 10");
    EXPECT_EQ(f.line, 5);
    /* A step given overrules the angles: 12.5 would be on a 2.5 grid. */
    f = findbasins(rowsof({{0, 0, 0}, {10, 0, 1}, {0, 12.5, 1}}), 10.0, 0.5, 298.0, &a);
    EXPECT_EQ(f.what, "psi 12.5 is not on the grid of step 10");
    EXPECT_EQ(f.line, 5);
    f = findbasins(rowsof({{30, 30, 0}}), 0.0, 0.5, 298.0, &a);
    EXPECT_EQ(f.what, NOSTEP);
    EXPECT_EQ(f.line, 0);
    EXPECT_EQ(findbasins({}, 0.0, 0.5, 298.0, &a).what, "no data rows");
}

/* The cells without the basins: those findbasins keeps, the lower and
 * earlier row of a place given twice among them, by place; on a 10-degree
 * grid, whose places are in a table, and on a 0.01-degree one, whose places
 * are searched. */
TEST(FindCells, TheCellsOfFindBasinsByPlace)
{
    for (double step : {10.0, 0.01}) {
        std::vector<maprow> rows;
        long line = 3;
        for (int k = 0; k < 30; k++) {
            /* Rows out of order, some places twice, a tie among them. */
            const int phi = (k * 7) % 12, psi = (k * 5) % 9;
            const double energy = k % 4 == 0 ? 2.0 : (double)((k * 13) % 11);

            rows.push_back({phi * step, psi * step - 360.0, energy, (double)k, k % 3 == 0, line++});
        }
        struct basinanalysis cells, basins;

        ASSERT_EQ(findcells(rows, 0.0, &cells).what, "");
        ASSERT_EQ(findbasins(rows, 0.0, 0.5, 298.0, &basins).what, "");
        EXPECT_EQ(cells.n, basins.n) << step;
        EXPECT_EQ(cells.step, basins.step);
        EXPECT_TRUE(cells.basins.empty());
        std::vector<gridcell> expected = basins.cells;
        std::sort(expected.begin(), expected.end(), [](const gridcell &x, const gridcell &y) {
            return x.i < y.i || (x.i == y.i && x.j < y.j);
        });
        ASSERT_EQ(cells.cells.size(), expected.size()) << step;
        for (size_t c = 0; c < expected.size(); c++) {
            EXPECT_EQ(cells.cells[c].i, expected[c].i) << step << " " << c;
            EXPECT_EQ(cells.cells[c].j, expected[c].j) << step << " " << c;
            EXPECT_EQ(cells.cells[c].energy, expected[c].energy) << step << " " << c;
            EXPECT_EQ(cells.cells[c].fourth, expected[c].fourth) << step << " " << c;
            EXPECT_EQ(cells.cells[c].hasfourth, expected[c].hasfourth) << step << " " << c;
        }
    }
}

TEST(FindCells, RefusalsAsFindBasins)
{
    const struct {
        std::vector<maprow> rows;
        double step; /* 0 for none given */
    } cases[] = {{rowsof({{0, 0, 0}, {10, 0, 1}, {25, 0, 1}}), 0.0},
                 {rowsof({{0, 0, 0}, {10, 0, 1}, {0, 12.5, 1}}), 10.0},
                 {rowsof({{30, 30, 0}}), 0.0},
                 {rowsof({{0, 0, 0}, {7, 0, 1}}), 0.0},
                 {{}, 0.0}};

    for (const auto &k : cases) {
        struct basinanalysis a, b;
        const failure bad = findbasins(k.rows, k.step, 0.5, 298.0, &b);
        const failure cells = findcells(k.rows, k.step, &a);

        EXPECT_NE(bad.what, "") << k.rows.size();
        EXPECT_EQ(cells.what, bad.what);
        EXPECT_EQ(cells.line, bad.line) << bad.what;
    }
}

/* The two kinds of lookup over the same rows: the row kept at each place
 * (the lower energy, the earlier row on a tie) as a plain scan finds it, the
 * same places visited in the same order, and a number set at a place found
 * there; places before the first and after the last held among those
 * looked up. */
TEST(BasinsGridPlaces, TableAndSearchAgree)
{
    const uint64_t n = 37, places = n * n;
    std::vector<maprow> rows;
    std::vector<uint64_t> place;
    for (int k = 0; k < 400; k++) {
        /* Places 3 to 1199 only, some held by several rows, ties too. */
        place.push_back(3 + (uint64_t)(k * 7919) % 300 * 4);
        rows.push_back({0, 0, (double)(k / 11 % 4), 0, false, k + 3L});
    }
    std::vector<size_t> expected(places, NOCELL);
    for (size_t r = 0; r < rows.size(); r++) {
        size_t &e = expected[place[r]];
        if (e == NOCELL || rows[r].energy < rows[e].energy)
            e = r;
    }
    const size_t held = (size_t)std::count_if(expected.begin(), expected.end(),
                                              [](size_t e) { return e != NOCELL; });
    ASSERT_LT(held, rows.size()); /* some places twice */

    gridplaces table(rows, place, places, true), search(rows, place, places, false);
    for (gridplaces *g : {&table, &search}) {
        EXPECT_EQ(g->size(), held);
        for (uint64_t p = 0; p < places; p++)
            ASSERT_EQ(g->find(p), expected[p]) << p << (g == &table ? " table" : " search");
        std::vector<std::pair<uint64_t, size_t>> seen;
        g->each([&](uint64_t p, size_t number) { seen.emplace_back(p, number); });
        ASSERT_EQ(seen.size(), held);
        for (size_t k = 0; k < seen.size(); k++) {
            EXPECT_EQ(seen[k].second, expected[seen[k].first]);
            if (k > 0) {
                EXPECT_LT(seen[k - 1].first, seen[k].first);
            }
        }
        g->held(seen[1].first) = 12345;
        EXPECT_EQ(g->find(seen[1].first), 12345u);
        EXPECT_EQ(g->find(seen[0].first), expected[seen[0].first]);
        EXPECT_EQ(g->find(seen[2].first), expected[seen[2].first]);
    }
}

/* A basin's mean energy over its thermal weights, Eown + ownenergy /
 * ownweight, against the sums worked by hand: for a basin 1000 kcal/mol
 * above the lowest, whose plain weights underflow to 0 (a mean from them
 * is 0 / 0), as for the lowest one; at one temperature, then at another
 * with weighbasins, which starts the sums anew. */
TEST(FindBasins, MeanEnergyOfEachBasinFromItsOwnMinimum)
{
    /* Basin 1: 0 and a cap of 2000; basin 2: 1001, 1000 (its minimum),
     * 1002, and 1000.5 off the line. */
    struct basinanalysis a = analyse(
        {{0, 0, 0}, {10, 0, 2000}, {20, 0, 1001}, {30, 0, 1000}, {40, 0, 1002}, {30, 10, 1000.5}},
        0.5);
    ASSERT_EQ(a.basins.size(), 2u);
    for (double t : {298.0, 5000.0}) {
        weighbasins(t, &a);
        const double rt = thermalenergy(t);
        const double w[4] = {1.0, exp(-1.0 / rt), exp(-2.0 / rt), exp(-0.5 / rt)};
        const double high = 1000.0 + (w[1] + 2.0 * w[2] + 0.5 * w[3]) / (w[0] + w[1] + w[2] + w[3]);
        const double low = 2000.0 * exp(-2000.0 / rt) / (1.0 + exp(-2000.0 / rt));
        const struct basin &b0 = a.basins[0], &b1 = a.basins[1];

        EXPECT_EQ(b1.weight == 0.0, t == 298.0);
        EXPECT_NEAR((double)(b1.ownenergy / b1.ownweight) + 1000.0, high, 1e-12 * high) << t;
        EXPECT_NEAR((double)(b0.ownenergy / b0.ownweight), low, 1e-12 * (1.0 + low)) << t;
    }
}

} // namespace

namespace
{

/* The cell at phi and psi (multiples of 10 from 0) of an analysis. */
size_t cellat(const struct basinanalysis &a, long phi, long psi)
{
    for (size_t c = 0; c < a.cells.size(); c++)
        if (a.cells[c].i * 10 == phi && a.cells[c].j * 10 == psi)
            return c;
    return NOCELL;
}

/* The places of a path's cells as phi, psi pairs. */
std::vector<std::pair<long, long>> placesof(const struct basinanalysis &a,
                                            const std::vector<size_t> &path)
{
    std::vector<std::pair<long, long>> out;
    for (size_t c : path)
        out.push_back({a.cells[c].i * 10, a.cells[c].j * 10});
    return out;
}

/* Two ways between (0, 0) and (40, 0): four steps over a pass of 5 at
 * (20, 0), or eight round by psi 30 over passes of the height given. */
TEST(FindPath, TheLowerOfTwoPassesThenTheShorterWay)
{
    const struct {
        double round;                            /* the energy at psi 30 */
        std::vector<std::pair<long, long>> path; /* phi, psi */
    } cases[] = {
        {2.0,
         {{0, 0}, {0, 10}, {0, 20}, {10, 30}, {20, 30}, {30, 30}, {40, 20}, {40, 10}, {40, 0}}},
        {6.0, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}},
        /* passes of one height: the fewer steps */
        {5.0, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}},
    };
    for (const auto &k : cases) {
        struct basinanalysis a = analyse({{0, 0, 0},
                                          {10, 0, 1},
                                          {20, 0, 5},
                                          {30, 0, 1},
                                          {40, 0, 0.5},
                                          {0, 10, 1},
                                          {0, 20, 1},
                                          {10, 30, k.round},
                                          {20, 30, k.round},
                                          {30, 30, k.round},
                                          {40, 20, 1},
                                          {40, 10, 1}},
                                         0.0);
        std::vector<size_t> path;
        ASSERT_TRUE(findpath(a, cellat(a, 0, 0), cellat(a, 40, 0), &path));
        EXPECT_EQ(placesof(a, path), k.path) << k.round;
    }
}

/* From (340, 0) to (10, 0): across 0/360 over a pass of 3, not the long
 * way round over cells of 3.5; and no path where the cells at 350 and 0
 * are missing. */
TEST(FindPath, AcrossThePeriodicEdge)
{
    std::vector<std::vector<double>> rows = {{340, 0, 0}, {350, 0, 2}, {0, 0, 3}, {10, 0, 1}};
    for (int phi = 20; phi < 340; phi += 10)
        rows.push_back({(double)phi, 0, 3.5});
    struct basinanalysis a = analyse(rows, 0.0);
    std::vector<size_t> path;
    ASSERT_TRUE(findpath(a, cellat(a, 340, 0), cellat(a, 10, 0), &path));
    const std::vector<std::pair<long, long>> across = {{340, 0}, {350, 0}, {0, 0}, {10, 0}};
    EXPECT_EQ(placesof(a, path), across);

    struct basinanalysis apart = analyse({{340, 0, 0}, {10, 0, 1}, {100, 0, 2}, {110, 0, 2}}, 0.0);
    EXPECT_FALSE(findpath(apart, cellat(apart, 340, 0), cellat(apart, 10, 0), &path));
    ASSERT_TRUE(findpath(apart, cellat(apart, 10, 0), cellat(apart, 10, 0), &path));
    EXPECT_EQ(path.size(), 1u);
}

/* From (0, 0) to (20, 0) by one of three cells between, at psi 0, 10 and
 * 350: the lowest highest energy, then the least sum, then the first cell
 * in order (the lower psi index on one energy). */
TEST(FindPath, TiesByTheSumThenByTheOrderOfTheCells)
{
    const struct {
        double at0, at10, at350;
        long psi; /* of the cell taken */
    } cases[] = {
        {1, 1, 1, 0}, {1, 0.5, 1, 10}, {1, 1, 0.5, 350}, {0.7, 0.5, 0.5, 10}, {3, 2, 2.5, 10}};
    for (const auto &k : cases) {
        struct basinanalysis a = analyse(
            {{0, 0, 0}, {20, 0, 0.2}, {10, 0, k.at0}, {10, 10, k.at10}, {10, 350, k.at350}}, 0.0);
        std::vector<size_t> path;
        ASSERT_TRUE(findpath(a, cellat(a, 0, 0), cellat(a, 20, 0), &path));
        ASSERT_EQ(path.size(), 3u);
        EXPECT_EQ(a.cells[path[1]].j * 10, k.psi) << k.at0 << " " << k.at10 << " " << k.at350;
    }
}

/* The saddle of each basin is the lowest of those between it and the
 * basins it touches, and each pair's is the first of the higher cells of
 * the pairs of neighbours across them, on a map of three wells. */
TEST(FindBasins, SaddlesOfTouchingBasins)
{
    /* Wells at phi 0, 40 and 80 along psi 0, a cell of 4 between the first
     * two and of 3 then 2 between the others, which also touch across
     * (60, 10) at 2.5. */
    struct basinanalysis a = analyse({{0, 0, 0},
                                      {10, 0, 2},
                                      {20, 0, 4},
                                      {30, 0, 1},
                                      {40, 0, 0.5},
                                      {50, 0, 1},
                                      {60, 0, 3},
                                      {70, 0, 2},
                                      {80, 0, 1.5},
                                      {60, 10, 2.5}},
                                     0.0);
    ASSERT_EQ(a.basins.size(), 3u);
    ASSERT_EQ(a.touching.size(), 2u);
    EXPECT_EQ(a.touching[0].a, 0);
    EXPECT_EQ(a.touching[0].b, 1);
    EXPECT_EQ(a.touching[0].cell, cellat(a, 20, 0));
    EXPECT_EQ(a.touching[1].a, 1);
    EXPECT_EQ(a.touching[1].b, 2);
    EXPECT_EQ(a.touching[1].cell, cellat(a, 60, 10));
    EXPECT_EQ(a.basins[0].saddlecell, cellat(a, 20, 0));
    EXPECT_EQ(a.basins[1].saddlecell, cellat(a, 60, 10));
    EXPECT_EQ(a.basins[2].saddlecell, cellat(a, 60, 10));
}

} // namespace
