#include "plotmodel.h"

#include <float.h>
#include <math.h>

#include "analysis/basins.h"

static const int ORCONTOURS = 9; /* energy contours over a rotation map: 1 to 9 kcal/mol */

/* spinfuse writes the points it capped with these two values. */
static const double PLATEAUENERGY = 20.0;
static const double PLATEAUOR = -200.0;

/* From the bottom of the scale to its top. */
static const colourstop ENERGYSCALE[] = {{26, 35, 126},   {30, 136, 229}, {38, 198, 218},
                                         {156, 204, 101}, {255, 238, 88}, {255, 248, 225}};
static const colourstop ROTATIONSCALE[] = {
    {33, 102, 172}, {146, 197, 222}, {247, 247, 247}, {244, 165, 130}, {178, 24, 43}};

colourstop colourof(const colourscale &scale, double value)
{
    const int n = scale.n;
    const colourstop *stops = scale.stops;
    double u = (n - 1) * (value - scale.low) / (scale.high - scale.low);
    int k;

    if (!(u > 0.0))
        u = 0.0;
    if (u > n - 1)
        u = n - 1;
    k = (int)u;
    if (k > n - 2)
        k = n - 2;
    u -= k;
    /* Truncation is floor here: a channel lies between two stops' values,
     * 0 to 255, and u between 0 and 1. */
    return {(int)(stops[k].r + (stops[k + 1].r - stops[k].r) * u + 0.5),
            (int)(stops[k].g + (stops[k + 1].g - stops[k].g) * u + 0.5),
            (int)(stops[k].b + (stops[k + 1].b - stops[k].b) * u + 0.5)};
}

/* The first row with the lowest energy is the minimum. */
static mapminimum findminimum(const std::vector<maprow> &rows)
{
    mapminimum min = {rows[0].energy, rows[0].phi, rows[0].psi, rows[0].fourth};

    for (const maprow &r : rows)
        if (r.energy < min.energy)
            min = {r.energy, r.phi, r.psi, r.fourth};
    return min;
}

/* Where an angle stands on an axis from lo to lo + 360, in degrees from lo. */
static double axisplace(double angle, double lo)
{
    double r = fmod(angle - lo, 360.0);

    return r < 0.0 ? r + 360.0 : r;
}

/* An energy so far above the minimum that the difference overflows lies
 * above every contour and colour all the same: it is drawn at the largest
 * difference there is. The cells of the map fill the picture's grid, those
 * at 0 degrees again at 360. */
static void fillgrid(const basinanalysis &a, const mapminimum &min, const plotmode &mode, grid *g)
{
    long n = a.n, m = n + 1, first = (long)round(axisplace(mode.lo, 0.0) / a.step);

    g->m = m;
    g->step = a.step;
    g->energy.assign((size_t)(m * m), 0.0);
    g->has.assign((size_t)(m * m), 0);
    if (mode.rotation) {
        g->rotation.assign((size_t)(m * m), 0.0);
        g->plateau.assign((size_t)(m * m), 0);
    }
    if (mode.basins)
        g->basin.assign((size_t)(m * m), -1);
    g->holes = n * n - (long)a.cells.size();
    /* Cell (i, j) is at position (k, l) with i = (first + k) % n and j the
     * same of l: at k = 0 and k = n alike. */
    for (const gridcell &cell : a.cells) {
        const long k = cell.i >= first ? cell.i - first : cell.i + n - first;
        const long l = cell.j >= first ? cell.j - first : cell.j + n - first;
        const long ks[2] = {k, k == 0 ? n : -1}, ls[2] = {l, l == 0 ? n : -1};
        const double e = cell.energy - min.energy;

        for (long u : ks)
            for (long v : ls) {
                if (u < 0 || v < 0)
                    continue;
                size_t at = g->at(u, v);
                g->has[at] = 1;
                g->energy[at] = e > DBL_MAX ? DBL_MAX : e;
                if (mode.rotation) {
                    g->rotation[at] = cell.fourth;
                    g->plateau[at] = cell.energy == PLATEAUENERGY && cell.fourth == PLATEAUOR;
                }
                if (mode.basins)
                    g->basin[at] = cell.basin;
            }
    }
}

/* The largest rotation off the plateau, rounded up to a multiple of 10, and
 * no more than a maximum may be given; larger rotations take the colours of
 * the ends of the scale. */
static double defaultrotationmax(const grid &g)
{
    double largest = 0.0;

    for (size_t k = 0; k < g.has.size(); k++)
        if (g.has[k] && !g.plateau[k] && fabs(g.rotation[k]) > largest)
            largest = fabs(g.rotation[k]);
    largest = 10.0 * ceil(largest / 10.0);
    return largest < 10.0 ? 10.0 : fmin(largest, ORMAXLIMIT);
}

static bool onplateau(const grid &g)
{
    for (size_t k = 0; k < g.has.size(); k++)
        if (g.has[k] && g.plateau[k])
            return true;
    return false;
}

static std::vector<basinlabel> labelsof(const basinanalysis &a, double lo)
{
    std::vector<basinlabel> labels;

    for (const basin &b : a.basins) {
        const gridcell &c = a.cells[b.minimum];

        labels.push_back({axisplace(c.i * a.step, lo), axisplace(c.j * a.step, lo),
                          100.0 * b.weight / a.weight});
    }
    return labels;
}

std::string makemodel(const std::vector<maprow> &rows, const plotmode &mode, plotmodel *model,
                      long *badline)
{
    basinanalysis analysis;
    std::string bad;

    if (mode.basins)
        bad = findbasins(rows, 0.0, mode.barrier, mode.t, &analysis, badline);
    else
        bad = findcells(rows, 0.0, &analysis, badline);
    if (bad.empty() && analysis.n > FINESTGRID)
        bad = "a grid finer than 0.5 degrees is not drawn";
    else if (bad.empty() && mode.lo != 0.0 && analysis.n % 2 != 0)
        bad = "a grid step that does not divide 180 cannot start at -180";
    if (!bad.empty())
        return bad;
    model->mode = mode;
    model->min = findminimum(rows);
    model->minu = axisplace(model->min.phi, mode.lo);
    model->minv = axisplace(model->min.psi, mode.lo);
    fillgrid(analysis, model->min, mode, &model->g);
    if (mode.rotation && !mode.maxgiven)
        model->mode.max = defaultrotationmax(model->g);
    if (mode.rotation)
        model->scale = {ROTATIONSCALE, 5, -model->mode.max, model->mode.max};
    else
        model->scale = {ENERGYSCALE, 6, 0.0, model->mode.max};
    model->levels = mode.rotation ? ORCONTOURS : (int)ceil(model->mode.max) - 1;
    model->plateaukey = mode.rotation && onplateau(model->g);
    if (mode.basins)
        model->labels = labelsof(analysis, mode.lo);
    return "";
}
