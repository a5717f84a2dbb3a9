#include "smoothfill.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "svgtext.h"
#include "text/fixedtext.h"

/* The fill of a square: none, the plateau's, or a colour as 0xrrggbb. */
static const long NOFILL = -1, PLATEAU = 1L << 24;

/* The widest square of the fill, in degrees: 3.75 pixels. Squares of 2
 * degrees made the 10-degree example map 1.9 MB, against 1.2 MB. */
static const double WIDEST = 2.5;

/* The parts each cell's square is split into along either axis: one for
 * every WIDEST degrees of the step or less; a step of WIDEST degrees or
 * finer is not split. */
static long smoothsplit(double step)
{
    /* The step of a grid is 360 divided by its number of cells, which may
     * round it a little above a multiple of the widest square. */
    const long n = (long)ceil(step / WIDEST - 1e-9);

    return n < 1 ? 1 : n;
}

/* Where a point lies along an axis of the grid: the position of its
 * nearest grid value, and between the positions lower and lower + 1, t
 * from 0 to 1. */
struct axisspot {
    long near, lower;
    double t;
};

/* The spot of the place at, in degrees from the axes' first angle. */
static axisspot spotof(const grid &g, int axis, double at)
{
    const long m = g.m[axis];
    double k = (at - g.first[axis]) / g.step;

    /* A place on a grid value (the centre of the middle square of an odd
     * split) is there, and not by a rounding a little before it. */
    if (fabs(k - nearbyint(k)) < 1e-9)
        k = nearbyint(k);
    const long near = (long)floor(k + 0.5);
    long lower = (long)floor(k);

    lower = lower < 0 ? 0 : lower > m - 2 ? m - 2 : lower;
    return {near < 0 ? 0 : near > m - 1 ? m - 1 : near, lower, k - (double)lower};
}

/* One square of the finer grid along an axis: its edges on the plot in
 * tenths of a degree (a square cut at an edge of the plot keeps the part
 * on it), and the spot of its centre. */
struct piece {
    long low, high;
    axisspot at;
};

/* The squares along an axis that show on the plot, in order; an edge that
 * two neighbours share is rounded from the same number, so that no gap
 * opens between them. */
static std::vector<piece> piecesof(const grid &g, int axis, long n)
{
    std::vector<piece> out;

    for (long q = 0; q < g.m[axis] * n; q++) {
        const double low = fmax(g.place(axis, (double)q / n - 0.5), 0.0);
        const double high = fmin(g.place(axis, (double)(q + 1) / n - 0.5), 360.0);
        const long tlow = lround(low * 10.0), thigh = lround(high * 10.0);

        if (thigh > tlow)
            out.push_back({tlow, thigh, spotof(g, axis, (low + high) / 2)});
    }
    return out;
}

/* a + t (b - a), as it has always been computed; where b - a is beyond a
 * double (rotations of either sign: energies are from 0 to DBL_MAX), the
 * same point as (1 - t) a + t b, which is not. */
static double between(double a, double b, double t)
{
    const double d = b - a;

    return isfinite(d) ? a + t * d : (1 - t) * a + t * b;
}

/* The value at the spots u along phi and v along psi. */
static smoothvalue valueof(const grid &g, bool rotation, const axisspot &u, const axisspot &v)
{
    const std::vector<double> &value = rotation ? g.rotation : g.energy;
    const size_t near = g.at(u.near, v.near);
    const size_t c[4] = {g.at(u.lower, v.lower), g.at(u.lower + 1, v.lower),
                         g.at(u.lower, v.lower + 1), g.at(u.lower + 1, v.lower + 1)};
    /* Only the values that weigh in: a point on a grid line lies between
     * two, a point on a grid value at one. */
    const double w[4] = {(1 - u.t) * (1 - v.t), u.t * (1 - v.t), (1 - u.t) * v.t, u.t * v.t};
    bool all = true;

    if (!g.has[near])
        return {smoothvalue::NODATA, 0.0};
    if (rotation && g.plateau[near])
        return {smoothvalue::PLATEAU, 0.0};
    for (int k = 0; k < 4; k++)
        all = all && (w[k] == 0.0 || (g.has[c[k]] && !(rotation && g.plateau[c[k]])));
    if (!all)
        return {smoothvalue::VALUE, value[near]};
    return {smoothvalue::VALUE, between(between(value[c[0]], value[c[1]], u.t),
                                        between(value[c[2]], value[c[3]], u.t), v.t)};
}

smoothvalue smoothat(const grid &g, bool rotation, double u, double v)
{
    return valueof(g, rotation, spotof(g, 0, u), spotof(g, 1, v));
}

/* The fill of the square of u along phi and v along psi. */
static long fillof(const plotmodel &model, const piece &u, const piece &v)
{
    const smoothvalue x = valueof(model.g, model.mode.rotation != 0, u.at, v.at);

    if (x.kind == smoothvalue::NODATA)
        return NOFILL;
    if (x.kind == smoothvalue::PLATEAU)
        return PLATEAU;
    const colourstop s = colourof(model.scale, x.value);
    return (long)s.r << 16 | (long)s.g << 8 | (long)s.b;
}

static fixedpiece tenthsof(long t)
{
    return fixedpieceof((double)t / 10.0, 1);
}

/* "#rrggbb" of a fill, to out (8 bytes). */
static void filltext(long fill, char *out)
{
    if (fill == PLATEAU)
        memcpy(out, PLATEAUFILL, sizeof PLATEAUFILL);
    else
        colourtext({(int)(fill >> 16), (int)(fill >> 8 & 255), (int)(fill & 255)}, out);
}

void putsmooth(FILE *fp, const plotmodel &model)
{
    const long n = smoothsplit(model.g.step);
    const std::vector<piece> across = piecesof(model.g, 0, n), up = piecesof(model.g, 1, n);
    std::vector<long> row(across.size());
    linebuf out(fp, linebuf::BLOCKS);

    out.str("<g shape-rendering=\"crispEdges\">\n");
    for (const piece &v : up) {
        const fixedpiece y = tenthsof(v.low), height = tenthsof(v.high - v.low);

        for (size_t k = 0; k < across.size(); k++)
            row[k] = fillof(model, across[k], v);
        for (size_t k = 0, end; k < row.size(); k = end) {
            char fill[8];

            for (end = k + 1; end < row.size() && row[end] == row[k];)
                end++;
            if (row[k] == NOFILL)
                continue;
            filltext(row[k], fill);
            out.str("<rect x=\"")
                .str(tenthsof(across[k].low))
                .str("\" y=\"")
                .str(y)
                .str("\" width=\"")
                .str(tenthsof(across[end - 1].high - across[k].low))
                .str("\" height=\"")
                .str(height)
                .str("\" fill=\"")
                .str(fill)
                .str("\"/>\n");
        }
    }
    out.str("</g>\n");
}
