#include "analysis/blockbasins.h"

#include <math.h>

#include <algorithm>

#include "analysis/angles.h"
#include "analysis/util.h"

/* Whether a cell's grid angles are phi and psi, within ONGRID. */
static bool isat(const basinanalysis &a, size_t cell, double phi, double psi)
{
    const gridcell &c = a.cells[cell];

    return angledistance(gridangle(a, 0, c.i), phi) <= ONGRID &&
           angledistance(gridangle(a, 1, c.j), psi) <= ONGRID;
}

/* The grid index of angle k (0 phi, 1 psi) nearest to x, any convention. */
static long gridindex(const basinanalysis &a, int k, double x)
{
    const double from = fmod(x - a.origin[k], 360.0);
    const long i = lround((from < 0.0 ? from + 360.0 : from) / a.step);

    return i % a.n;
}

failure placeblocks(const basinanalysis &a, const std::vector<double> &phi,
                    const std::vector<double> &psi, const std::vector<long> &line,
                    const std::vector<double> &weights, int blocks, const char *map, cellblocks *cb)
{
    /* The cells by grid place, so that a table of a fine map is placed in
     * time proportional to its rows, not to rows x cells. */
    const gridplaces at = cellplaces(a);

    cb->blocks = blocks;
    cb->w.assign(a.cells.size() * (size_t)blocks, 0.0);
    std::vector<bool> placed(a.cells.size(), false);
    for (size_t r = 0; r < phi.size(); r++) {
        const size_t c = at.find((uint64_t)gridindex(a, 0, phi[r]) * (uint64_t)a.n +
                                 (uint64_t)gridindex(a, 1, psi[r]));

        if (c == NOCELL || !isat(a, c, phi[r], psi[r]))
            return {format("%g %g is no cell of %s", phi[r], psi[r], map), line[r]};
        if (placed[c])
            return {format("%g %g is a cell given twice", phi[r], psi[r]), line[r]};
        placed[c] = true;
        for (int k = 0; k < blocks; k++)
            cb->w[c * (size_t)blocks + (size_t)k] = weights[r * (size_t)blocks + (size_t)k];
    }
    return {};
}

std::vector<double> blocksum(const cellblocks &cb, int first, int last)
{
    const size_t cells = cb.w.size() / (size_t)cb.blocks;
    std::vector<double> sum(cells, 0.0);

    for (size_t c = 0; c < cells; c++)
        for (int k = first; k < last; k++)
            sum[c] += cb.w[c * (size_t)cb.blocks + (size_t)k];
    return sum;
}

std::vector<double> blockof(const cellblocks &cb, int k)
{
    return blocksum(cb, k, k + 1);
}

/* -RT ln(x / y), NaN unless both hold weight; + 0.0 for 0, not -0. The
 * ratio is taken wider, where no ratio of two doubles underflows to 0 or
 * overflows. */
static double logratio(double rt, long double x, long double y)
{
    return x > 0.0L && y > 0.0L ? (double)(-rt * logl(x / y)) + 0.0 : NAN;
}

basinfigures figuresof(const basinanalysis &a, const std::vector<double> &w, int most)
{
    const size_t n = a.basins.size();
    /* Summed wider, where sums of weights near the largest double do not
     * overflow. */
    std::vector<long double> weight(n, 0.0L), fourthw(n, 0.0L), fourthwt(n, 0.0L);
    long double total = 0.0L;
    basinfigures f;

    for (size_t c = 0; c < a.cells.size(); c++) {
        const size_t b = (size_t)a.cells[c].basin;

        weight[b] += w[c];
        total += w[c];
        if (a.cells[c].hasfourth) {
            fourthw[b] += (long double)w[c] * a.cells[c].fourth;
            fourthwt[b] += w[c];
        }
    }
    for (size_t b = 0; b < n; b++) {
        const basin &s = a.basins[b];

        f.population.push_back(total > 0.0L ? (double)(weight[b] / total) : NAN);
        f.freeenergy.push_back(logratio(a.rt, weight[b], weight[(size_t)most]));
        f.barrier.push_back(s.barrier ? logratio(a.rt, w[s.saddlecell], w[s.minimum]) : NAN);
        f.fourth.push_back(fourthwt[b] > 0.0L ? (double)(fourthw[b] / fourthwt[b]) : NAN);
    }
    return f;
}

pathfigures pathfiguresof(const basinanalysis &a, const std::vector<size_t> &path,
                          const std::vector<double> &w)
{
    /* The cells are in the order of their energies: the last is the highest. */
    const size_t top = *std::max_element(path.begin(), path.end());

    for (size_t c : path)
        if (!(w[c] > 0.0))
            return {NAN, NAN};
    return {logratio(a.rt, w[top], w[path.front()]), logratio(a.rt, w[top], w[path.back()])};
}
