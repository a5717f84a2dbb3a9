#include "smoothfill.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

namespace
{

const double N = NAN;  /* a cell without a row */
const double P = -200; /* a rotation on spinfuse's plateau */

/* The rows of a map of 90-degree cells, at the angles origin + 90 k: the
 * energies by psi (a line of the table each), then phi; with rotations,
 * the rotations the same way, P for a row on the plateau (its energy 20). */
std::vector<maprow> rowsof(double origin, const std::vector<std::vector<double>> &energy,
                           const std::vector<std::vector<double>> &rotation = {})
{
    std::vector<maprow> rows;
    long line = 3;

    for (size_t j = 0; j < 4; j++)
        for (size_t i = 0; i < 4; i++) {
            const bool r = !rotation.empty(), plateau = r && rotation[j][i] == P;

            if (!isnan(energy[j][i]))
                rows.push_back({origin + 90.0 * (double)i, origin + 90.0 * (double)j,
                                plateau ? 20.0 : energy[j][i], r ? rotation[j][i] : 0.0, r,
                                line++});
        }
    return rows;
}

grid gridof(const std::vector<maprow> &rows, bool rotation, double lo)
{
    plotmode mode = {};
    plotmodel model = {};
    basinanalysis analysis;

    mode.rotation = rotation;
    mode.max = 10.0;
    mode.lo = lo;
    const failure f = makemodel(rows, mode, &model, &analysis);
    EXPECT_FALSE(f) << f.what;
    return model.g;
}

/* Energies at the angles 0, 90, 180 and 270, the lowest 0 at (0, 0); no
 * row at (180, 180). */
const std::vector<maprow> ENERGY =
    rowsof(0.0, {{0, 4, 6, 8}, {2, 10, 7, 5}, {3, 9, N, 1}, {5, 6, 4, 2}});
/* Bin-centred grid values at 45, 135, 225 and 315 degrees, 3 apart along
 * phi and the same along psi. */
const std::vector<maprow> CENTRED =
    rowsof(45.0, {{0, 3, 6, 9}, {0, 3, 6, 9}, {0, 3, 6, 9}, {0, 3, 6, 9}});
/* Rotations on a grid from 0, the cell at (180, 0) on the plateau. */
const std::vector<maprow> ROTATION =
    rowsof(0.0, {{0, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
           {{10, -10, P, 20}, {30, 50, 0, 40}, {0, 0, 0, 0}, {0, 0, 0, 0}});

/* The values worked out by hand from the grid values around each point:
 * bilinearly between four, linearly between two on a grid line, and the
 * nearest grid value where one that weighs in is missing. */
TEST(SmoothAt, ValuesBetweenTheGridValues)
{
    const struct {
        const char *what;
        const std::vector<maprow> &rows;
        bool rotation;
        double lo, u, v;
        int kind;
        double value;
    } cases[] = {
        {"the middle of a square: the mean of its four", ENERGY, false, 0, 45, 45,
         smoothvalue::VALUE, 4.0},
        /* Along psi 0, 4/3; along psi 90, 2 + 8/3; then 4/3 + 2/3 10/3. */
        {"a third along phi, two thirds along psi", ENERGY, false, 0, 30, 60, smoothvalue::VALUE,
         32.0 / 9},
        {"on the grid line of psi 0: between its two", ENERGY, false, 0, 30, 0, smoothvalue::VALUE,
         4.0 / 3},
        {"on the grid line of phi 90: between its two", ENERGY, false, 0, 90, 30,
         smoothvalue::VALUE, 6.0},
        {"on a grid value", ENERGY, false, 0, 90, 90, smoothvalue::VALUE, 10.0},
        {"across 360 along phi: between 270 and 0", ENERGY, false, 0, 315, 0, smoothvalue::VALUE,
         4.0},
        {"across 360 along psi: between 270 and 0", ENERGY, false, 0, 0, 315, smoothvalue::VALUE,
         2.5},
        {"beside the cell without a row: the nearest grid value, (90, 90)", ENERGY, false, 0, 110,
         110, smoothvalue::VALUE, 10.0},
        {"beside the cell without a row: the nearest grid value, (270, 180)", ENERGY, false, 0, 250,
         170, smoothvalue::VALUE, 1.0},
        {"on a grid line beside the cell without a row: between its two", ENERGY, false, 0, 120, 90,
         smoothvalue::VALUE, 9.0},
        {"nearest to the cell without a row: no data", ENERGY, false, 0, 160, 160,
         smoothvalue::NODATA, 0.0},
        /* Position 0 at -45 repeats 315 (9), position 1 at 45 is 0. */
        {"bin-centred, from 0, at 15: two thirds from 315 to 45", CENTRED, false, 0, 15, 45,
         smoothvalue::VALUE, 3.0},
        {"bin-centred, from 0, at 350: 35/90 from 315 to 45", CENTRED, false, 0, 350, 45,
         smoothvalue::VALUE, 5.5},
        /* From -180 the edges lie halfway between 135 (3) and 225 (6). */
        {"bin-centred, from -180, at the first edge", CENTRED, false, -180, 0, 225,
         smoothvalue::VALUE, 4.5},
        {"bin-centred, from -180, at the last edge", CENTRED, false, -180, 360, 225,
         smoothvalue::VALUE, 4.5},
        {"rotations: the mean of four", ROTATION, true, 0, 45, 45, smoothvalue::VALUE, 20.0},
        {"rotations: nearest to the plateau", ROTATION, true, 0, 150, 0, smoothvalue::PLATEAU, 0.0},
        {"rotations: beside the plateau, the nearest grid value", ROTATION, true, 0, 120, 0,
         smoothvalue::VALUE, -10.0},
        {"the energy of the same map: the plateau's energy as any other", ROTATION, false, 0, 120,
         0, smoothvalue::VALUE, 1.0 + 19.0 / 3},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const smoothvalue s = smoothat(gridof(c.rows, c.rotation, c.lo), c.rotation, c.u, c.v);

        EXPECT_EQ(s.kind, c.kind);
        if (c.kind == smoothvalue::VALUE) {
            EXPECT_NEAR(s.value, c.value, 1e-12);
        }
    }
}

} // namespace
