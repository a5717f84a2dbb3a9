#include "analysis/blockbasins.h"

#include <gtest/gtest.h>
#include <math.h>

#include "analysis/thermal.h"
#include "analysis/util.h"

namespace
{

/* A 90-degree grid of two basins: minima at (0, 0), 0 kcal/mol, and at
 * (180, 180), 1 kcal/mol, the other cells at 3. */
struct twobasins {
    basinanalysis a;
    size_t mina, minb, saddle;

    twobasins()
    {
        std::vector<maprow> rows;
        long line = 3;

        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) {
                const double e = i == 0 && j == 0 ? 0.0 : i == 2 && j == 2 ? 1.0 : 3.0;
                rows.push_back({90.0 * i, 90.0 * j, e, 0.0, false, line++});
            }
        EXPECT_EQ(findbasins(rows, 0.0, 0.5, 300.0, &a).what, "");
        EXPECT_EQ(a.basins.size(), 2u);
        mina = a.basins[0].minimum;
        minb = a.basins[1].minimum;
        saddle = a.basins[1].saddlecell;
    }
};

TEST(BlockBasins, FiguresFromTheWeightsOfOneBlock)
{
    twobasins m;
    const double rt = thermalenergy(300.0);
    std::vector<double> w(m.a.cells.size(), 0.0);

    w[m.mina] = 3.0;
    w[m.minb] = 1.0;
    const basinfigures f = figuresof(m.a, w, 0);
    EXPECT_EQ(f.population, (std::vector<double>{0.75, 0.25}));
    EXPECT_EQ(f.freeenergy[0], 0.0);
    EXPECT_FALSE(signbit(f.freeenergy[0]));
    EXPECT_DOUBLE_EQ(f.freeenergy[1], rt * log(3.0));
    /* No sample on the saddle cell: no barrier in this block. */
    EXPECT_TRUE(isnan(f.barrier[1]));
    EXPECT_TRUE(isnan(f.fourth[0]));

    w[m.saddle] = 0.25;
    const basinfigures g = figuresof(m.a, w, 0);
    EXPECT_DOUBLE_EQ(g.barrier[1], rt * log(4.0)); /* -RT ln(0.25 / 1) */
    EXPECT_DOUBLE_EQ(g.population[0] + g.population[1], 1.0);

    /* A block with no weight on the reference basin gives it no free energies. */
    std::vector<double> only(m.a.cells.size(), 0.0);
    only[m.minb] = 2.0;
    const basinfigures h = figuresof(m.a, only, 0);
    EXPECT_EQ(h.population, (std::vector<double>{0.0, 1.0}));
    EXPECT_TRUE(isnan(h.freeenergy[0]) && isnan(h.freeenergy[1]));
}

/* Weights far apart, or near the largest double: the figures are ratios of
 * weights and stay finite, however small a ratio or large a sum. */
TEST(BlockBasins, FiguresOfHugeAndTinyWeightsStayFinite)
{
    twobasins m;
    const double rt = thermalenergy(300.0);
    size_t other = 0; /* a cell of the first basin besides its minimum */
    while (m.a.cells[other].basin != 0 || other == m.mina)
        other++;

    std::vector<double> w(m.a.cells.size(), 0.0);
    w[m.mina] = w[other] = 1.5e308;
    w[m.minb] = 1e308;
    const basinfigures f = figuresof(m.a, w, 0);
    EXPECT_DOUBLE_EQ(f.population[0], 0.75);
    EXPECT_DOUBLE_EQ(f.population[1], 0.25);
    EXPECT_DOUBLE_EQ(f.freeenergy[1], rt * log(3.0));

    /* Ratios of 1e-400 and 1e-450: below the smallest double. */
    std::vector<double> v(m.a.cells.size(), 0.0);
    v[m.mina] = 1e200;
    v[m.minb] = 1e-200;
    v[m.a.basins[0].saddlecell] = 1e-250;
    const basinfigures g = figuresof(m.a, v, 0);
    EXPECT_NEAR(g.freeenergy[1], rt * 400.0 * log(10.0), 1e-12 * rt * 400.0 * log(10.0));
    EXPECT_NEAR(g.barrier[0], rt * 450.0 * log(10.0), 1e-12 * rt * 450.0 * log(10.0));
    std::vector<size_t> path;
    ASSERT_TRUE(findpath(m.a, m.mina, m.minb, &path));
    for (size_t c : path)
        if (!(v[c] > 0.0))
            v[c] = 1e-250;
    const pathfigures p = pathfiguresof(m.a, path, v);
    EXPECT_TRUE(isfinite(p.forward) && isfinite(p.back));
}

TEST(BlockBasins, RowsPlacedOnCellsAndSummedOverBlocks)
{
    twobasins m;
    cellblocks cb;

    /* Rows by angle in any convention: -180 is 180, 360 is 0. */
    ASSERT_FALSE(placeblocks(m.a, {360.0, -180.0}, {0.0, 180.0}, {3, 4}, {1, 2, 3, 4, 5, 6}, 3,
                             "m.map", &cb));
    EXPECT_EQ(blockof(cb, 1)[m.mina], 2.0);
    EXPECT_EQ(blockof(cb, 2)[m.minb], 6.0);
    EXPECT_EQ(blocksum(cb, 0, 3)[m.minb], 15.0);
    EXPECT_EQ(blocksum(cb, 1, 3)[m.mina], 5.0);
    EXPECT_EQ(blocksum(cb, 0, 3)[m.saddle], 0.0);

    const failure off =
        placeblocks(m.a, {0.0, 45.0}, {0.0, 0.0}, {3, 4}, {1, 1, 1, 1}, 2, "m.map", &cb);
    EXPECT_EQ(off.what, "45 0 is no cell of m.map");
    EXPECT_EQ(off.line, 4);
    const failure twice =
        placeblocks(m.a, {0.0, 360.0}, {0.0, 0.0}, {3, 4}, {1, 1, 1, 1}, 2, "m.map", &cb);
    EXPECT_EQ(twice.what, "360 0 is a cell given twice");
    EXPECT_EQ(twice.line, 4);
}

/* A bin-centred grid (origin 45 on a 90-degree grid): rows at its
 * centres in any convention are its cells, rows between them none. */
TEST(BlockBasins, RowsPlacedOnABinCentredGrid)
{
    std::vector<maprow> rows;
    long line = 3;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            rows.push_back({-135.0 + 90.0 * i, -135.0 + 90.0 * j, i == 0 && j == 0 ? 0.0 : 1.0, 0.0,
                            false, line++});
    basinanalysis a;
    ASSERT_EQ(findbasins(rows, 0.0, 0.5, 300.0, &a).what, "");
    const size_t low = a.basins[0].minimum; /* (-135, -135) */
    cellblocks cb;

    ASSERT_FALSE(
        placeblocks(a, {225.0, 135.0}, {-495.0, 45.0004}, {3, 4}, {1, 2, 3, 4}, 2, "m.map", &cb));
    EXPECT_EQ(blocksum(cb, 0, 2)[low], 3.0);
    EXPECT_EQ(blocksum(cb, 0, 2)[nearestcell(a, 135.0, 45.0)], 7.0);
    for (double phi : {0.0, 180.0, 134.9, 45.5})
        EXPECT_EQ(placeblocks(a, {phi}, {45.0}, {3}, {1, 1}, 2, "m.map", &cb).what,
                  format("%g 45 is no cell of m.map", phi));
}

TEST(BlockBasins, PathHeightsNeedEveryCellOfThePath)
{
    twobasins m;
    const double rt = thermalenergy(300.0);
    std::vector<size_t> path;
    ASSERT_TRUE(findpath(m.a, m.mina, m.minb, &path));
    std::vector<double> w(m.a.cells.size(), 0.0);

    w[m.mina] = 8.0;
    w[m.minb] = 2.0;
    EXPECT_TRUE(isnan(pathfiguresof(m.a, path, w).forward));
    for (size_t k = 1; k + 1 < path.size(); k++)
        w[path[k]] = 1.0;
    const pathfigures p = pathfiguresof(m.a, path, w);
    EXPECT_DOUBLE_EQ(p.forward, rt * log(8.0));
    EXPECT_DOUBLE_EQ(p.back, rt * log(2.0));
}

} // namespace
