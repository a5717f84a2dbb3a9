#include "plotmodel.h"

#include <float.h>
#include <math.h>

#include <algorithm>

#include "analysis/angles.h"
#include "analysis/basins.h"
#include "analysis/blockbasins.h"
#include "analysis/blockerror.h"

static const int ORCONTOURS = 9; /* energy contours over a rotation map: 1 to 9 kcal/mol */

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

double nicestep(double range)
{
    const double unit = pow(10.0, floor(log10(range / 10.0)));

    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (range <= 10.0 * m * unit * (1.0 + 1e-12))
            return m * unit;
    return 10.0 * unit;
}

double uptostep(double v, double step)
{
    return step * ceil(v / step - 1e-9);
}

/* The first row with the lowest energy, sign 1, is the minimum; with the
 * largest, sign -1, an error map's largest error. */
static mapminimum findextreme(const std::vector<maprow> &rows, double sign)
{
    mapminimum x = {rows[0].energy, rows[0].phi, rows[0].psi, rows[0].fourth};

    for (const maprow &r : rows)
        if (sign * r.energy < sign * x.energy)
            x = {r.energy, r.phi, r.psi, r.fourth};
    return x;
}

/* Where an angle stands on an axis from lo to lo + 360, in degrees from lo. */
static double axisplace(double angle, double lo)
{
    double r = fmod(angle - lo, 360.0);

    return r < 0.0 ? r + 360.0 : r;
}

/* The positions of one axis of the view from lo on a grid of the origin:
 * the grid value at position 0, the place of position 0 and the number of
 * positions (see struct grid). A grid value within a billionth of a step of
 * lo counts as at lo, as it would be but for the rounding of the step. */
struct axisview {
    long value, m;
    double first;
};
static axisview viewof(double origin, const basinanalysis &a, double lo)
{
    const double steps = axisplace(lo, origin) / a.step; /* from the origin up to lo */
    const long next = (long)ceil(steps - 1e-9);          /* the first value at or after lo */
    const double gap = ((double)next - steps) * a.step;

    if (gap < 1e-9 * a.step)
        return {next % a.n, a.n + 1, 0.0};
    return {(next - 1 + a.n) % a.n, a.n + 2, gap - a.step};
}

/* An energy so far above the minimum that the difference overflows lies
 * above every contour and colour all the same: it is drawn at the largest
 * difference there is. Each cell of the map fills every position of its
 * grid value. */
static void fillgrid(const basinanalysis &a, double base, const plotmode &mode, grid *g)
{
    const long n = a.n;
    const axisview view[2] = {viewof(a.origin[0], a, mode.lo), viewof(a.origin[1], a, mode.lo)};
    const size_t size = (size_t)(view[0].m * view[1].m);

    g->step = a.step;
    for (int k = 0; k < 2; k++) {
        g->m[k] = view[k].m;
        g->first[k] = view[k].first;
    }
    g->energy.assign(size, 0.0);
    g->has.assign(size, 0);
    if (mode.rotation) {
        g->rotation.assign(size, 0.0);
        g->plateau.assign(size, 0);
    }
    if (mode.basins)
        g->basin.assign(size, -1);
    g->holes = n * n - (long)a.cells.size();
    for (const gridcell &cell : a.cells) {
        const double e = cell.energy - base;

        for (long u = (cell.i - view[0].value + n) % n; u < g->m[0]; u += n)
            for (long v = (cell.j - view[1].value + n) % n; v < g->m[1]; v += n) {
                size_t at = g->at(u, v);
                g->has[at] = 1;
                g->energy[at] = e > DBL_MAX ? DBL_MAX : e;
                if (mode.rotation) {
                    g->rotation[at] = cell.fourth;
                    g->plateau[at] = cell.energy == PLATEAUENERGY && cell.fourth == PLATEAUROTATION;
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

        labels.push_back({axisplace(gridangle(a, 0, c.i), lo), axisplace(gridangle(a, 1, c.j), lo),
                          100.0 * b.weight / a.weight, NAN});
    }
    return labels;
}

/* Where a cell lies on the axes. */
static axispoint placeof(const basinanalysis &a, size_t cell, double lo)
{
    const gridcell &c = a.cells[cell];

    return {axisplace(gridangle(a, 0, c.i), lo), axisplace(gridangle(a, 1, c.j), lo)};
}

/* The saddles of the basins, a cell that is the saddle of several once. */
static std::vector<axispoint> saddlesof(const basinanalysis &a, double lo)
{
    std::vector<size_t> cells;
    std::vector<axispoint> out;

    for (const basin &b : a.basins)
        if (b.barrier && std::find(cells.begin(), cells.end(), b.saddlecell) == cells.end()) {
            cells.push_back(b.saddlecell);
            out.push_back(placeof(a, b.saddlecell, lo));
        }
    return out;
}

void addpath(const struct basinanalysis &a, const std::vector<size_t> &cells, plotmodel *model)
{
    const double lo = model->mode.lo;
    std::vector<std::vector<axispoint>> &pieces = model->path;

    pieces.assign(1, {placeof(a, cells[0], lo)});
    for (size_t k = 1; k < cells.size(); k++) {
        const axispoint p = pieces.back().back(), q = placeof(a, cells[k], lo);
        /* Each step along an axis the shorter way round. */
        const double du = shorterway(q.u - p.u), dv = shorterway(q.v - p.v);

        if (p.u + du != q.u || p.v + dv != q.v) {
            pieces.back().push_back({p.u + du, p.v + dv});
            pieces.push_back({{q.u - du, q.v - dv}});
        }
        pieces.back().push_back(q);
    }
    model->pathfrom = a.cells[cells.front()].basin;
    model->pathto = a.cells[cells.back()].basin;
}

/* The scale of an error map: from 0 to the largest error rounded up to a
 * step, at least ERRORMAXLOW and at most EMAXLIMIT, the largest maximum
 * that may be given (a scale to near a double's largest puts its ticks
 * beyond one), or to the maximum given, ticks a step apart. */
static void errorscale(const std::vector<maprow> &rows, plotmodel *model)
{
    double &max = model->mode.max;

    model->largest = findextreme(rows, -1.0);
    model->largestu = axisplace(model->largest.phi, model->mode.lo);
    model->largestv = axisplace(model->largest.psi, model->mode.lo);
    if (!model->mode.maxgiven) {
        const double e = fmax(model->largest.energy, ERRORMAXLOW);
        max = fmin(uptostep(e, nicestep(e)), EMAXLIMIT);
    }
    model->scalestep = nicestep(max);
}

failure makemodel(const std::vector<maprow> &rows, const plotmode &mode, plotmodel *model,
                  struct basinanalysis *a)
{
    basinanalysis &analysis = *a;
    failure f = mode.basins || mode.path ? findbasins(rows, 0.0, mode.barrier, mode.t, &analysis)
                                         : findcells(rows, 0.0, &analysis);
    if (!f && analysis.n > FINESTGRID)
        f = {"a grid finer than 0.5 degrees is not drawn"};
    if (f)
        return f;
    model->mode = mode;
    model->min = findextreme(rows, 1.0);
    model->minu = axisplace(model->min.phi, mode.lo);
    model->minv = axisplace(model->min.psi, mode.lo);
    /* An error map is drawn as its errors are, from 0, without contours. */
    fillgrid(analysis, mode.error ? 0.0 : model->min.energy, mode, &model->g);
    if (mode.error)
        errorscale(rows, model);
    if (mode.rotation && !mode.maxgiven)
        model->mode.max = defaultrotationmax(model->g);
    if (mode.rotation)
        model->scale = {ROTATIONSCALE, 5, -model->mode.max, model->mode.max};
    else
        model->scale = {ENERGYSCALE, 6, 0.0, model->mode.max};
    model->levels = mode.rotation ? ORCONTOURS : mode.error ? 0 : (int)ceil(model->mode.max) - 1;
    model->plateaukey = mode.rotation && onplateau(model->g);
    if (mode.basins) {
        model->labels = labelsof(analysis, mode.lo);
        model->saddles = saddlesof(analysis, mode.lo);
    }
    return {};
}

std::vector<blockpopulation> blockpopulations(const struct basinanalysis &a, const cellblocks &cb)
{
    /* Populations need no basin to measure from: the first serves. */
    const basinfigures all = figuresof(a, blocksum(cb, 0, cb.blocks), 0);
    std::vector<std::vector<double>> byblock(a.basins.size());
    std::vector<blockpopulation> p;

    for (int k = 0; k < cb.blocks; k++) {
        const basinfigures one = figuresof(a, blockof(cb, k), 0);
        for (size_t b = 0; b < a.basins.size(); b++)
            byblock[b].push_back(one.population[b]);
    }
    for (size_t b = 0; b < a.basins.size(); b++)
        p.push_back({all.population[b], blockerror(byblock[b]).se});
    return p;
}

void addblocks(const struct basinanalysis &a, const cellblocks &cb, plotmodel *model)
{
    const std::vector<blockpopulation> p = blockpopulations(a, cb);
    for (size_t b = 0; b < a.basins.size(); b++)
        if (!isnan(p[b].se) && !isnan(p[b].all))
            model->labels[b] = {model->labels[b].u, model->labels[b].v, 100.0 * p[b].all,
                                100.0 * p[b].se};
    model->errors = true;
}
