#include "analysis/mapgrid.h"

#include <math.h>

#include <algorithm>
#include <unordered_set>

#include "analysis/angles.h"
#include "analysis/util.h"

const char NOSTEP[] = "no grid step can be told from the angles";

namespace
{

/* The smallest gap above ONGRID between the values of angle k, INFINITY
 * for none. The distinct values only, told apart by their bits: a repeat
 * adds no gap above ONGRID, nor does 0 next to -0; an angle that is not
 * finite adds none. An angle as in the row before (phi, mostly) is not
 * looked up again. */
double smallestgap(const std::vector<maprow> &rows, int k)
{
    std::unordered_set<uint64_t> seen;
    std::vector<double> values;
    uint64_t last = 0;

    for (size_t r = 0; r < rows.size(); r++) {
        const double angle = reduceangle(k == 0 ? rows[r].phi : rows[r].psi);
        const uint64_t bits = bitsof(angle);

        if (isfinite(angle) && (r == 0 || bits != last) && seen.insert(bits).second)
            values.push_back(angle);
        last = bits;
    }
    std::sort(values.begin(), values.end());
    double s = INFINITY;
    for (size_t v = 1; v < values.size(); v++)
        if (values[v] - values[v - 1] > ONGRID && values[v] - values[v - 1] < s)
            s = values[v] - values[v - 1];
    return s;
}

/* round(q) for q from -0 to 2^52, by integer arithmetic. */
long nearest(double q)
{
    long k = (long)q;

    return q - (double)k >= 0.5 ? k + 1 : k;
}

/* The step and the number of grid values: given, or the smallest gap
 * between the values of either angle. */
std::string stepof(const std::vector<maprow> &rows, double given, struct mapgrid *g)
{
    double s = given;

    if (!(s > 0.0)) {
        s = std::min(smallestgap(rows, 0), smallestgap(rows, 1));
        if (!isfinite(s))
            return NOSTEP;
    }
    double n = round(360.0 / s);
    if (!(n >= 1.0) || fabs(360.0 / s - n) > 1e-6 * (360.0 / s) || n > 1e9)
        return format("the grid step %g does not divide 360 degrees", s);
    g->n = (long)n;
    g->step = 360.0 / n;
    return "";
}

/* The origin of a grid through the angle a: a whole number of steps from
 * it, in [0, step), and 0 where a lies within ONGRID of a multiple of the
 * step, so that the grids of most maps have their usual values. */
double originof(double a, double step)
{
    const double v = reduceangle(a);
    if (!isfinite(v))
        return 0.0;
    double o = v - (double)nearest(v / step) * step;

    if (fabs(o) <= ONGRID)
        return 0.0;
    return o < 0.0 ? o + step : o;
}

/* The index of the grid value of angle k that a lies on, or -1. */
long indexof(const struct mapgrid &g, int k, double a)
{
    double d = reduceangle(a) - g.origin[k];

    if (!isfinite(d))
        return -1;
    if (d < 0.0) /* at most ONGRID below the first value, or above the last */
        d += 360.0;
    /* d / step lies from -0 to n + 1: d is below 360 + step, n at most 1e9. */
    const long q = nearest(d / g.step);

    if (fabs(d - (double)q * g.step) > ONGRID)
        return -1;
    return q >= g.n ? q - g.n : q; /* q % n, without a division */
}

} // namespace

failure placerows(const std::vector<maprow> &rows, double step, struct mapgrid *g,
                  std::vector<uint64_t> &place)
{
    if (rows.empty())
        return {"no data rows"};
    std::string bad = stepof(rows, step, g);
    if (!bad.empty())
        return {bad};
    g->origin[0] = originof(rows[0].phi, g->step);
    g->origin[1] = originof(rows[0].psi, g->step);
    place.resize(rows.size());
    for (size_t r = 0; r < rows.size(); r++) {
        const double angle[2] = {rows[r].phi, rows[r].psi};
        long index[2];

        for (int k = 0; k < 2; k++)
            if ((index[k] = indexof(*g, k, angle[k])) < 0) {
                /* A grid between the multiples of its step is named by
                 * its origin too: 30 lies on no grid of step 10 through 5. */
                std::string bad = format(k == 0 ? "phi %g is not on the grid of step %g"
                                                : "psi %g is not on the grid of step %g",
                                         angle[k], g->step);
                if (g->origin[k] != 0.0)
                    bad += format(" through %g", g->origin[k]);
                return {bad, rows[r].line};
            }
        place[r] = (uint64_t)index[0] * (uint64_t)g->n + (uint64_t)index[1];
    }
    return {};
}

double gridvalue(const struct mapgrid &g, int k, double angle)
{
    const long i = indexof(g, k, angle);
    const double d = i < 0 ? 0.0 : gridangle(g, k, i) - reduceangle(angle);

    return angle + shorterway(d);
}
