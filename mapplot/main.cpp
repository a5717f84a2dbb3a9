/*
 * mapplot: draws a phi/psi map as one self-contained SVG picture: a heat map
 * of the energy above the global minimum with contour lines every 1 kcal/mol,
 * or, with -r, the optical rotation of a merged optical rotation file with
 * the energy contours laid over it.
 */
#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/basins.h"
#include "analysis/maptable.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "console/sinput.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "files/mapfile.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "text/fixedtext.h"
#include "text/linereader.h"

static const char prog[] = "mapplot";

/* The finest grid drawn: 0.5 degrees, 721 x 721 squares. */
static const long FINESTGRID = 720;
static const double EDEFAULT = 10.0; /* default top of the energy scale, kcal/mol */
static const double EMAXLIMIT = 100.0;
static const double ORMAXLIMIT = 100000.0;
static const int ORCONTOURS = 9;      /* energy contours over a rotation map: 1 to 9 kcal/mol */
static const size_t OUTBLOCK = 65536; /* bytes of the picture written at a time */

/* spinfuse writes the points it capped with these two values. */
static const double PLATEAUENERGY = 20.0;
static const double PLATEAUOR = -200.0;

/* Picture layout in pixels; the plot shows 1.5 pixels per degree. */
static const int WIDTH = 740, HEIGHT = 700;
static const int LEFT = 80, TOP = 60, SIDE = 540;
static const int BARX = 660, BARWIDTH = 20;

static const char NODATA[] = "url(#nodata)";
static const char PLATEAUFILL[] = "#9e9e9e";

struct colourstop {
    int r, g, b;
};

/* Evenly spaced stops, from the bottom of the scale to its top. */
static const struct colourstop ENERGYSCALE[] = {{26, 35, 126},   {30, 136, 229}, {38, 198, 218},
                                                {156, 204, 101}, {255, 238, 88}, {255, 248, 225}};
static const struct colourstop ROTATIONSCALE[] = {
    {33, 102, 172}, {146, 197, 222}, {247, 247, 247}, {244, 165, 130}, {178, 24, 43}};

struct plotmode {
    int rotation;      /* 0: plot the energy, 1: plot the optical rotation */
    double max;        /* top of the colour scale */
    int maxgiven;      /* the maximum came from the command line */
    double lo;         /* the first angle of both axes: 0 or -180 */
    int basins;        /* outline the basins */
    double barrier, t; /* their threshold and temperature */
};

/* The map on the picture's grid: m = n + 1 positions along each axis, from
 * lo to lo + 360, the last repeating the first (the map is periodic);
 * position (k, l) is element k * m + l. */
struct grid {
    long m;
    double step;
    std::vector<double> energy;   /* energy above the minimum */
    std::vector<char> has;        /* the cell holds a row */
    std::vector<double> rotation; /* with -r only */
    std::vector<char> plateau;    /* with -r only */
    std::vector<int> basin;       /* with --basins only */
    long holes;                   /* cells of the map without a row */
};

static const struct usage USAGE = {
    prog, "[-r] [--range -180] [--basins [-b B] [-T T]] MAP OUTPUT.svg [MAX]",
    "Draws the energy above the global minimum of a UNIRAS map file as an SVG\n"
    "heat map, colours up to MAX kcal/mol (default 10), contours every 1 kcal/mol.\n"
    "OUTPUT.svg - writes the picture to standard output.\n"
    "\n"
    "  -r, --rotation  draw the optical rotation (fourth column) of a merged\n"
    "                  optical rotation file instead, colours from -MAX to MAX\n"
    "                  (default: the largest rotation rounded up to a multiple\n"
    "                  of 10, at most 100000), energy contours 1 to 9\n"
    "      --range -180  both axes from -180 to 180 (default 0 to 360)\n"
    "      --basins    outline the basins of the map, each minimum labelled with\n"
    "                  its population, as mapbasins finds them:\n"
    "  -b, --barrier B   merge basins whose barrier is below B kcal/mol (0.5)\n"
    "  -T, --temperature T  the temperature in kelvin (298.0)\n"
    "      --help      show this text\n"
    "      --version   show the version\n"};

static int parsemax(const char *text, struct plotmode *mode)
{
    double limit = mode->rotation ? ORMAXLIMIT : EMAXLIMIT;
    char *end;
    double v;

    errno = 0;
    v = strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(v >= 1.0 && v <= limit)) {
        complain(prog, text, 0, "not a maximum: give a number from 1 to %.0f", limit);
        return 1;
    }
    mode->max = v;
    mode->maxgiven = 1;
    return 0;
}

/* Reads the map, and with -r checks that every row has its rotation. */
static int readmap(const char *name, const struct plotmode *mode, std::vector<maprow> &rows,
                   char *header)
{
    if (readmaprows(prog, name, rows, header) != 0)
        return 1;
    if (rows.empty()) {
        complain(prog, name, 0, "no data rows");
        return 1;
    }
    for (const maprow &r : rows)
        if (mode->rotation && !r.hasfourth) {
            complain(prog, name, r.line, "no optical rotation (fourth number)");
            return 1;
        }
    return 0;
}

/* The first row with the lowest energy is the minimum. */
static struct mapminimum findminimum(const std::vector<maprow> &rows)
{
    struct mapminimum min = {rows[0].energy, rows[0].phi, rows[0].psi, rows[0].fourth};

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
static void fillgrid(const struct basinanalysis *a, const struct mapminimum *min,
                     const struct plotmode *mode, struct grid *g)
{
    long n = a->n, m = n + 1, first = (long)round(axisplace(mode->lo, 0.0) / a->step);

    g->m = m;
    g->step = a->step;
    g->energy.assign((size_t)(m * m), 0.0);
    g->has.assign((size_t)(m * m), 0);
    if (mode->rotation) {
        g->rotation.assign((size_t)(m * m), 0.0);
        g->plateau.assign((size_t)(m * m), 0);
    }
    if (mode->basins)
        g->basin.assign((size_t)(m * m), -1);
    g->holes = n * n - (long)a->cells.size();
    /* Cell (i, j) is at position (k, l) with i = (first + k) % n and j the
     * same of l: at k = 0 and k = n alike. */
    for (const gridcell &cell : a->cells) {
        const long k = cell.i >= first ? cell.i - first : cell.i + n - first;
        const long l = cell.j >= first ? cell.j - first : cell.j + n - first;
        const long ks[2] = {k, k == 0 ? n : -1}, ls[2] = {l, l == 0 ? n : -1};
        const double e = cell.energy - min->energy;

        for (long u : ks)
            for (long v : ls) {
                if (u < 0 || v < 0)
                    continue;
                size_t at = (size_t)(u * m + v);
                g->has[at] = 1;
                g->energy[at] = e > DBL_MAX ? DBL_MAX : e;
                if (mode->rotation) {
                    g->rotation[at] = cell.fourth;
                    g->plateau[at] = cell.energy == PLATEAUENERGY && cell.fourth == PLATEAUOR;
                }
                if (mode->basins)
                    g->basin[at] = cell.basin;
            }
    }
}

static size_t at(const struct grid *g, long k, long l)
{
    return (size_t)(k * g->m + l);
}

/* The largest rotation off the plateau, rounded up to a multiple of 10, and
 * no more than a maximum may be given; larger rotations take the colours of
 * the ends of the scale. */
static double defaultrotationmax(const struct grid *g)
{
    double largest = 0.0;

    for (long i = 0; i < g->m; i++)
        for (long j = 0; j < g->m; j++)
            if (g->has[at(g, i, j)] && !g->plateau[at(g, i, j)] &&
                fabs(g->rotation[at(g, i, j)]) > largest)
                largest = fabs(g->rotation[at(g, i, j)]);
    largest = 10.0 * ceil(largest / 10.0);
    return largest < 10.0 ? 10.0 : fmin(largest, ORMAXLIMIT);
}

/* "#%02x%02x%02x" of three channels from 0 to 255, to out (8 bytes). */
static void colourtext(int r, int g, int b, char *out)
{
    const int rgb[3] = {r, g, b};

    out[0] = '#';
    for (int c = 0; c < 3; c++) {
        out[1 + 2 * c] = "0123456789abcdef"[rgb[c] >> 4 & 15];
        out[2 + 2 * c] = "0123456789abcdef"[rgb[c] & 15];
    }
    out[7] = '\0';
}

/* The colour of value on a scale of n stops from low to high; values beyond
 * the scale take the colour of its end. */
static void colourof(const struct colourstop *stops, int n, double value, double low, double high,
                     char *out)
{
    double u = (n - 1) * (value - low) / (high - low);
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
    const int rgb[3] = {(int)(stops[k].r + (stops[k + 1].r - stops[k].r) * u + 0.5),
                        (int)(stops[k].g + (stops[k + 1].g - stops[k].g) * u + 0.5),
                        (int)(stops[k].b + (stops[k + 1].b - stops[k].b) * u + 0.5)};
    colourtext(rgb[0], rgb[1], rgb[2], out);
}

/* Text from the files goes into the picture as printable ASCII only. */
static void putxmltext(linebuf &out, const char *s)
{
    for (const char *run = s;; s++) {
        unsigned char c = (unsigned char)*s;

        if (c >= 32 && c <= 126 && c != '&' && c != '<' && c != '>')
            continue;
        out.str(std::string_view(run, (size_t)(s - run)));
        if (c == '\0')
            return;
        out.str(c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "?");
        run = s + 1;
    }
}

/* Each grid point is drawn as the square of the angles nearest to it; the
 * squares of one grid value start at the same place and have the same size
 * in either angle. */
static void putcells(linebuf &out, const struct grid *g, const struct plotmode *mode)
{
    std::vector<fixedpiece> start, size;

    for (long k = 0; k < g->m; k++) {
        double x0 = k * g->step - g->step / 2, x1 = k * g->step + g->step / 2;

        x0 = x0 < 0.0 ? 0.0 : x0;
        x1 = x1 > 360.0 ? 360.0 : x1;
        start.push_back(fixedpieceof(x0, 1));
        size.push_back(fixedpieceof(x1 - x0, 1));
    }
    out.str("<g shape-rendering=\"crispEdges\">\n");
    for (long i = 0; i < g->m; i++)
        for (long j = 0; j < g->m; j++) {
            char fill[8];

            if (!g->has[at(g, i, j)])
                continue;
            if (mode->rotation && g->plateau[at(g, i, j)])
                snprintf(fill, sizeof fill, "%s", PLATEAUFILL);
            else if (mode->rotation)
                colourof(ROTATIONSCALE, 5, g->rotation[at(g, i, j)], -mode->max, mode->max, fill);
            else
                colourof(ENERGYSCALE, 6, g->energy[at(g, i, j)], 0.0, mode->max, fill);
            out.str("<rect x=\"")
                .str(start[(size_t)i])
                .str("\" y=\"")
                .str(start[(size_t)j])
                .str("\" width=\"")
                .str(size[(size_t)i])
                .str("\" height=\"")
                .str(size[(size_t)j])
                .str("\" fill=\"")
                .str(fill)
                .str("\"/>\n");
        }
    out.str("</g>\n");
}

/* Where the contour at level crosses the grid edge from point (i, j) to its
 * neighbour (i + di, j + dj), always interpolated from the lower point so
 * that the two squares sharing the edge give the same place. */
static void edgepoint(const struct grid *g, double level, long i, long j, int di, int dj, double *x,
                      double *y)
{
    double v0 = g->energy[at(g, i, j)], v1 = g->energy[at(g, i + di, j + dj)];
    double t = (level - v0) / (v1 - v0);

    *x = (i + di * t) * g->step;
    *y = (j + dj * t) * g->step;
}

/* The edges of a square, from its corner (i, j) counter-clockwise: bottom,
 * right, top, left, each as its start corner and direction. */
static const int EDGES[4][4] = {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {0, 0, 0, 1}};

/* A square whose four corners hold points, named by its corner (i, j). */
struct square {
    int i, j;
};

/* The squares that the contours cross, level by level: a contour crosses
 * a square when the lowest energy of its corners lies below the level and
 * the highest at it or above. Those of level L are squares[first[L]] up to
 * squares[first[L + 1]], in the order of the squares. */
struct crossings {
    std::vector<size_t> first;
    std::vector<square> squares;
};

static void findcrossings(const struct grid *g, int levels, struct crossings *x)
{
    struct span {
        int i, j, from, to;
    };
    std::vector<span> spans;

    x->first.assign((size_t)levels + 2, 0);
    for (long i = 0; i + 1 < g->m; i++)
        for (long j = 0; j + 1 < g->m; j++) {
            const size_t corner[4] = {at(g, i, j), at(g, i + 1, j), at(g, i + 1, j + 1),
                                      at(g, i, j + 1)};

            if (!g->has[corner[0]] || !g->has[corner[1]] || !g->has[corner[2]] ||
                !g->has[corner[3]])
                continue;
            double low = g->energy[corner[0]], high = low;
            for (size_t c : corner) {
                low = std::min(low, g->energy[c]);
                high = std::max(high, g->energy[c]);
            }
            /* The levels above low and at most high: from floor(low) + 1 to
             * floor(high), the energies being 0 or more. */
            const int from = low < 1.0 ? 1 : low < levels ? (int)low + 1 : levels + 1;
            const int to = high < levels ? (int)high : levels;

            if (from > to)
                continue;
            spans.push_back({(int)i, (int)j, from, to});
            for (int level = from; level <= to; level++)
                x->first[(size_t)level + 1]++;
        }
    for (int level = 1; level <= levels; level++)
        x->first[(size_t)level + 1] += x->first[(size_t)level];
    std::vector<size_t> next(x->first);
    x->squares.resize(x->first[(size_t)levels + 1]);
    for (const span &s : spans)
        for (int level = s.from; level <= s.to; level++)
            x->squares[next[(size_t)level]++] = {s.i, s.j};
}

/* Where a contour crosses an edge: the coordinate along the edge, and its
 * text. */
struct crossing {
    double along;
    fixedpiece text;
};

/* The crossings of a level that a later square shares: an edge met first
 * as the top or right edge of a square is the bottom or left edge of the
 * square above or to the right, so its crossing is made once. A level
 * starts with none. */
struct sharededges {
    long top; /* i * m + j of the start corner of the last top edge */
    crossing topcrossing;
    std::vector<long> right; /* of each j, i of the start corner of the last right edge */
    std::vector<crossing> rightcrossing;
};

static crossing crossingof(const struct grid *g, struct sharededges *shared, int level, long i,
                           long j, int e)
{
    const long ci = i + EDGES[e][0], cj = j + EDGES[e][1];
    crossing c;
    double x, y;

    if (e == 0 && shared->top == ci * g->m + cj)
        return shared->topcrossing;
    if (e == 3 && shared->right[(size_t)j] == ci)
        return shared->rightcrossing[(size_t)j];
    edgepoint(g, level, ci, cj, EDGES[e][2], EDGES[e][3], &x, &y);
    c.along = EDGES[e][2] != 0 ? x : y;
    c.text = fixedpieceof(c.along, 2);
    if (e == 2) {
        shared->top = ci * g->m + cj;
        shared->topcrossing = c;
    } else if (e == 1) {
        shared->right[(size_t)j] = ci;
        shared->rightcrossing[(size_t)j] = c;
    }
    return c;
}

/* The contour of a level: its segments as one path, from edge e0 to edge
 * e1 of a square, "Mx0 y0Lx1 y1" each ("%.2f"), where the coordinate
 * across an edge is a grid value (place). A segment without length (a
 * corner lying on the level) is left out, and a level without segments. */
class contourpath
{
  public:
    contourpath(linebuf &out, const struct grid *g, const std::vector<fixedpiece> &place, int level)
        : out_(out), g_(g), place_(place), level_(level)
    {
        shared_.top = -1;
        shared_.right.assign((size_t)g->m, -1);
        shared_.rightcrossing.resize((size_t)g->m);
    }
    void segment(long i, long j, int e0, int e1)
    {
        const crossing c0 = crossingof(g_, &shared_, level_, i, j, e0);
        const crossing c1 = crossingof(g_, &shared_, level_, i, j, e1);
        const size_t across0 = (size_t)(EDGES[e0][2] != 0 ? j + EDGES[e0][1] : i + EDGES[e0][0]);
        const size_t across1 = (size_t)(EDGES[e1][2] != 0 ? j + EDGES[e1][1] : i + EDGES[e1][0]);
        /* The two points as (x, y): along an edge of phi x is what varies. */
        const double x0 = EDGES[e0][2] != 0 ? c0.along : across0 * g_->step;
        const double y0 = EDGES[e0][2] != 0 ? across0 * g_->step : c0.along;
        const double x1 = EDGES[e1][2] != 0 ? c1.along : across1 * g_->step;
        const double y1 = EDGES[e1][2] != 0 ? across1 * g_->step : c1.along;

        if (x0 == x1 && y0 == y1)
            return;
        if (!started_) {
            out_.str("<path id=\"contour").integer(level_).str("\" stroke-width=\"");
            out_.str(level_ % 5 == 0 ? "1.2" : "0.6").str("\" d=\"");
            started_ = true;
        }
        out_.str("M");
        point(e0, c0, across0);
        out_.str("L");
        point(e1, c1, across1);
    }
    void end()
    {
        if (started_)
            out_.str("\"><title>").integer(level_).str(" kcal/mol</title></path>\n");
    }

  private:
    void point(int e, const crossing &c, size_t across)
    {
        if (EDGES[e][2] != 0)
            out_.str(c.text).str(" ").str(place_[across]);
        else
            out_.str(place_[across]).str(" ").str(c.text);
    }
    linebuf &out_;
    const struct grid *g_;
    const std::vector<fixedpiece> &place_;
    int level_;
    struct sharededges shared_;
    bool started_ = false;
};

/* Marching squares: a point is inside the contour when its energy is below
 * the level, and a square is crossed when some corners are inside and some
 * not. Where two opposite corners are inside and the other two outside, the
 * mean of the four decides whether the middle of the square is inside. */
static void marchlevel(const struct grid *g, const struct crossings *x, int level,
                       contourpath &path)
{
    for (size_t k = x->first[(size_t)level]; k < x->first[(size_t)level + 1]; k++) {
        const long i = x->squares[k].i, j = x->squares[k].j;
        const long ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
        int below[4], crossed[4], n = 0;

        for (int c = 0; c < 4; c++)
            below[c] = g->energy[at(g, ci[c], cj[c])] < level;
        for (int e = 0; e < 4; e++)
            if (below[e] != below[(e + 1) % 4])
                crossed[n++] = e;
        if (n == 2) {
            path.segment(i, j, crossed[0], crossed[1]);
        } else if (n == 4) {
            double mean = 0.0;

            for (int c = 0; c < 4; c++)
                mean += g->energy[at(g, ci[c], cj[c])] / 4;
            /* Cut off the two corners that differ from the middle. */
            int first = below[0] != (mean < level) ? 0 : 1;

            path.segment(i, j, (first + 3) % 4, first);
            path.segment(i, j, first + 1, first + 2);
        }
    }
}

static void putcontours(linebuf &out, const struct grid *g, int levels)
{
    struct crossings crossed;
    std::vector<fixedpiece> place;

    findcrossings(g, levels, &crossed);
    for (long k = 0; k < g->m; k++)
        place.push_back(fixedpieceof(k * g->step, 2));
    out.str("<g fill=\"none\" stroke=\"#000000\" stroke-linecap=\"round\">\n");
    for (int level = 1; level <= levels; level++) {
        contourpath path(out, g, place, level);

        marchlevel(g, &crossed, level, path);
        path.end();
    }
    out.str("</g>\n");
}

static void putgradient(linebuf &out, const struct colourstop *stops, int n)
{
    out.str("<linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">\n");
    for (int k = 0; k < n; k++) {
        char colour[8];

        colourtext(stops[k].r, stops[k].g, stops[k].b, colour);
        out.str("<stop offset=\"")
            .fixed((double)k / (n - 1), 0, 2)
            .str("\" stop-color=\"")
            .str(colour)
            .str("\"/>\n");
    }
    out.str("</linearGradient>\n");
}

/* A tick step of 1, 2 or 5 times a power of ten giving at most ten steps. */
static double tickstep(double range)
{
    for (double s = 1.0;; s *= 10.0) {
        if (range <= 10.0 * s)
            return s;
        if (range <= 20.0 * s)
            return 2.0 * s;
        if (range <= 50.0 * s)
            return 5.0 * s;
    }
}

/* A key of the colour bar: a small square of the fill, labelled. */
static void putkey(linebuf &out, int y, const char *fill, const char *label)
{
    out.str("<rect x=\"")
        .integer(BARX)
        .str("\" y=\"")
        .integer(y)
        .str("\" width=\"12\" height=\"12\" fill=\"")
        .str(fill)
        .str("\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n<text x=\"")
        .integer(BARX + 16)
        .str("\" y=\"")
        .integer(y + 10)
        .str("\" font-size=\"11\">")
        .str(label)
        .str("</text>\n");
}

static void putcolourbar(linebuf &out, const struct grid *g, const struct plotmode *mode)
{
    double low = mode->rotation ? -mode->max : 0.0, high = mode->max;
    double step = tickstep(high - low);
    int y = TOP + SIDE + 20;

    out.str("<text x=\"")
        .integer(BARX)
        .str("\" y=\"")
        .integer(TOP - 8)
        .str("\" font-size=\"12\">")
        .str(mode->rotation ? "OR (degrees)" : "kcal/mol")
        .str("</text>\n<rect x=\"")
        .integer(BARX)
        .str("\" y=\"")
        .integer(TOP)
        .str("\" width=\"")
        .integer(BARWIDTH)
        .str("\" height=\"")
        .integer(SIDE)
        .str("\" fill=\"url(#scale)\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n");
    for (long k = (long)ceil(low / step); k * step <= high; k++) {
        double v = k * step, ty = TOP + SIDE - SIDE * (v - low) / (high - low);

        out.str("<line x1=\"")
            .integer(BARX + BARWIDTH)
            .str("\" y1=\"")
            .fixed(ty, 0, 1)
            .str("\" x2=\"")
            .integer(BARX + BARWIDTH + 4)
            .str("\" y2=\"")
            .fixed(ty, 0, 1)
            .str("\" stroke=\"#000000\"/>\n<text x=\"")
            .integer(BARX + BARWIDTH + 7)
            .str("\" y=\"")
            .fixed(ty + 4, 0, 1)
            .str("\" font-size=\"11\">")
            .fixed(v, 0, 0)
            .str("</text>\n");
    }
    if (mode->rotation) {
        int plateau = 0;

        for (long i = 0; i < g->m; i++)
            for (long j = 0; j < g->m; j++)
                plateau += g->has[at(g, i, j)] && g->plateau[at(g, i, j)];
        if (plateau > 0) {
            putkey(out, y, PLATEAUFILL, "plateau");
            y += 18;
        }
    }
    if (g->holes > 0)
        putkey(out, y, NODATA, "no data");
}

static void putaxes(linebuf &out, const struct plotmode *mode)
{
    for (int a = 0; a <= 360; a += 60) {
        double x = LEFT + SIDE * a / 360.0, y = TOP + SIDE - SIDE * a / 360.0;

        out.str("<line x1=\"")
            .fixed(x, 0, 1)
            .str("\" y1=\"")
            .integer(TOP + SIDE)
            .str("\" x2=\"")
            .fixed(x, 0, 1)
            .str("\" y2=\"")
            .integer(TOP + SIDE + 6)
            .str("\" stroke=\"#000000\"/>\n<text x=\"")
            .fixed(x, 0, 1)
            .str("\" y=\"")
            .integer(TOP + SIDE + 20)
            .str("\" font-size=\"12\" text-anchor=\"middle\">")
            .integer(a + (int)mode->lo)
            .str("</text>\n");
        out.str("<line x1=\"")
            .integer(LEFT - 6)
            .str("\" y1=\"")
            .fixed(y, 0, 1)
            .str("\" x2=\"")
            .integer(LEFT)
            .str("\" y2=\"")
            .fixed(y, 0, 1)
            .str("\" stroke=\"#000000\"/>\n<text x=\"")
            .integer(LEFT - 9)
            .str("\" y=\"")
            .fixed(y + 4, 0, 1)
            .str("\" font-size=\"12\" text-anchor=\"end\">")
            .integer(a + (int)mode->lo)
            .str("</text>\n");
    }
    out.str("<text x=\"")
        .integer(LEFT + SIDE / 2)
        .str("\" y=\"")
        .integer(TOP + SIDE + 40)
        .str("\" font-size=\"13\" text-anchor=\"middle\">&#966; (degrees)</text>\n<text x=\"")
        .integer(LEFT - 45)
        .str("\" y=\"")
        .integer(TOP + SIDE / 2)
        .str("\" font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 ")
        .integer(LEFT - 45)
        .str(" ")
        .integer(TOP + SIDE / 2)
        .str(")\">&#968; (degrees)</text>\n");
}

/* "Mx0 y0Lx1 y1" of a path. */
static void putline(linebuf &out, const fixedpiece &x0, const fixedpiece &y0, const fixedpiece &x1,
                    const fixedpiece &y1)
{
    out.str("M").str(x0).str(" ").str(y0).str("L").str(x1).str(" ").str(y1);
}

/* Lines between neighbouring cells of different basins, along the edges of
 * the squares that the cells fill: from grid value k, "%.2f" of k + h, and of
 * k - h and k + h kept within 0 to 360. */
static void putborders(linebuf &out, const struct grid *g)
{
    double h = g->step / 2;
    std::vector<fixedpiece> mid, low, high;

    for (long k = 0; k < g->m; k++) {
        double x = k * g->step;

        mid.push_back(fixedpieceof(x + h, 2));
        low.push_back(fixedpieceof(fmax(x - h, 0.0), 2));
        high.push_back(fixedpieceof(fmin(x + h, 360.0), 2));
    }
    out.str("<path fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1.5\" d=\"");
    for (long i = 0; i < g->m; i++)
        for (long j = 0; j < g->m; j++) {
            int b = g->basin[at(g, i, j)];

            if (b < 0)
                continue;
            const size_t si = (size_t)i, sj = (size_t)j;

            if (i + 1 < g->m && g->basin[at(g, i + 1, j)] >= 0 && g->basin[at(g, i + 1, j)] != b)
                putline(out, mid[si], low[sj], mid[si], high[sj]);
            if (j + 1 < g->m && g->basin[at(g, i, j + 1)] >= 0 && g->basin[at(g, i, j + 1)] != b)
                putline(out, low[si], mid[sj], high[si], mid[sj]);
        }
    out.str("\"><title>basin borders</title></path>\n");
}

/* Each basin's minimum labelled with the basin's population. */
static void putlabels(linebuf &out, const struct basinanalysis *a, const struct plotmode *mode)
{
    for (const struct basin &b : a->basins) {
        const gridcell &c = a->cells[b.minimum];
        double u = axisplace(c.i * a->step, mode->lo), v = axisplace(c.j * a->step, mode->lo);

        out.str("<text x=\"")
            .fixed(LEFT + SIDE * u / 360.0 + 4, 0, 1)
            .str("\" y=\"")
            .fixed(TOP + SIDE - SIDE * v / 360.0 - 4, 0, 1)
            .str("\" font-size=\"11\" fill=\"#000000\" stroke=\"#ffffff\" stroke-width=\"0.6\" "
                 "paint-order=\"stroke\">")
            .fixed(100.0 * b.weight / a->weight, 0, 1)
            .str("%</text>\n");
    }
}

/* The title, the legend and the plot's frame around what the map gives. */
static void puttitle(linebuf &out, const char *what, const char *name, const char *header,
                     const struct plotmode *mode)
{
    out.str("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "width=\"")
        .integer(WIDTH)
        .str("\" height=\"")
        .integer(HEIGHT)
        .str("\" viewBox=\"0 0 ")
        .integer(WIDTH)
        .str(" ")
        .integer(HEIGHT)
        .str("\" font-family=\"sans-serif\">\n<title>")
        .str(what)
        .str(": ");
    putxmltext(out, name);
    out.str("</title>\n<defs>\n");
    if (mode->rotation)
        putgradient(out, ROTATIONSCALE, 5);
    else
        putgradient(out, ENERGYSCALE, 6);
    out.str("<pattern id=\"nodata\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
            "<rect width=\"4\" height=\"4\" fill=\"#ffffff\"/>"
            "<path d=\"M0 4L4 0\" stroke=\"#999999\" stroke-width=\"0.5\"/></pattern>\n"
            "</defs>\n<rect width=\"")
        .integer(WIDTH)
        .str("\" height=\"")
        .integer(HEIGHT)
        .str("\" fill=\"#ffffff\"/>\n<text x=\"")
        .integer(LEFT)
        .str("\" y=\"24\" font-size=\"16\">")
        .str(what)
        .str(": ");
    putxmltext(out, name);
    out.str("</text>\n<text x=\"")
        .integer(LEFT)
        .str("\" y=\"42\" font-size=\"12\" fill=\"#555555\">");
    putxmltext(out, header);
    out.str("</text>\n");
}

static void putminimum(linebuf &out, const struct mapminimum *min, const struct plotmode *mode,
                       int levels)
{
    out.str("<text x=\"")
        .integer(LEFT)
        .str("\" y=\"")
        .integer(HEIGHT - 30)
        .str("\" font-size=\"13\">Global minimum (circle): &#966; = ")
        .fixed(axisplace(min->phi, mode->lo) + mode->lo, 0, 1)
        .str("&#176;, &#968; = ")
        .fixed(axisplace(min->psi, mode->lo) + mode->lo, 0, 1)
        .str("&#176;, E = ")
        .fixed(min->energy, 0, 2)
        .str(" kcal/mol");
    if (mode->rotation)
        out.str(", OR = ").fixed(min->fourth, 0, 2);
    out.str("</text>\n<text x=\"")
        .integer(LEFT)
        .str("\" y=\"")
        .integer(HEIGHT - 12)
        .str("\" font-size=\"12\">");
    if (mode->rotation)
        out.str("Colour: optical rotation, ")
            .fixed(-mode->max, 0, 1)
            .str(" to ")
            .fixed(mode->max, 0, 1)
            .str(" degrees. Contours: energy above the minimum, 1 to ")
            .integer(levels)
            .str(" kcal/mol</text>\n");
    else if (levels > 0)
        out.str("Colour: energy above the minimum, 0 to ")
            .fixed(mode->max, 0, 1)
            .str(" kcal/mol. Contours: every 1 kcal/mol up to ")
            .integer(levels)
            .str(" kcal/mol</text>\n");
    else
        out.str("Colour: energy above the minimum, 0 to ")
            .fixed(mode->max, 0, 1)
            .str(" kcal/mol. Contours: none below the top of the scale</text>\n");
}

static void putsvg(FILE *fp, const char *name, const char *header, const struct grid *g,
                   const struct basinanalysis *a, const struct mapminimum *min,
                   const struct plotmode *mode)
{
    int levels = mode->rotation ? ORCONTOURS : (int)ceil(mode->max) - 1;
    const char *what = mode->rotation ? "Optical rotation" : "Energy above the minimum";
    const double phi = axisplace(min->phi, mode->lo), psi = axisplace(min->psi, mode->lo);
    linebuf out(fp, linebuf::BLOCKS);

    puttitle(out, what, name, header, mode);
    /* Inside the plot one unit is one degree, psi upwards. */
    out.str("<g transform=\"translate(")
        .integer(LEFT)
        .str(",")
        .integer(TOP + SIDE)
        .str(") scale(")
        .fixed(SIDE / 360.0, 0, 1)
        .str(",")
        .fixed(-SIDE / 360.0, 0, 1)
        .str(")\">\n<rect width=\"360\" height=\"360\" fill=\"")
        .str(NODATA)
        .str("\"/>\n");
    putcells(out, g, mode);
    putcontours(out, g, levels);
    if (mode->basins)
        putborders(out, g);
    out.str("<circle cx=\"")
        .fixed(phi, 0, 1)
        .str("\" cy=\"")
        .fixed(psi, 0, 1)
        .str("\" r=\"4\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1.2\"/>\n<circle cx=\"")
        .fixed(phi, 0, 1)
        .str("\" cy=\"")
        .fixed(psi, 0, 1)
        .str("\" r=\"1.2\" fill=\"#000000\"/>\n<rect width=\"360\" height=\"360\" fill=\"none\" "
             "stroke=\"#000000\" stroke-width=\"0.7\"/>\n</g>\n");
    putaxes(out, mode);
    putcolourbar(out, g, mode);
    if (mode->basins)
        putlabels(out, a, mode);
    putminimum(out, min, mode, levels);
    out.str("</svg>\n");
}

static int writesvg(const char *out, const char *name, const char *header, const struct grid *g,
                    const struct basinanalysis *a, const struct mapminimum *min,
                    const struct plotmode *mode)
{
    /* The picture goes out in few large writes, through pages that the map
     * took before; the buffer outlives the stream. */
    std::unique_ptr<char[]> buffer(new char[OUTBLOCK]);
    outfile svg;
    FILE *fp = svg.open(out, true);

    if (fp == NULL)
        return 1;
    if (fp != stdout)
        setvbuf(fp, buffer.get(), _IOFBF, OUTBLOCK);
    putsvg(fp, name, header, g, a, min, mode);
    if (svg.close() != 0) {
        complain(prog, out, 0, "not written");
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    static const struct option longopts[] = {{"rotation", no_argument, NULL, 'r'},
                                             {"range", required_argument, NULL, 'R'},
                                             {"basins", no_argument, NULL, 'B'},
                                             {"barrier", required_argument, NULL, 'b'},
                                             {"temperature", required_argument, NULL, 'T'},
                                             {}};
    struct plotmode mode = {0, EDEFAULT, 0, 0.0, 0, 0.5, TDEFAULT};
    struct basinanalysis analysis;
    struct grid grid;
    struct mapminimum min;
    std::vector<maprow> rows;
    std::string bad;
    char header[LINELENGTH];
    long badline;
    int first, opt;

    startprogram(prog);
    while ((opt = enextoption(argc, argv, "rb:T:", longopts, &USAGE)) != -1)
        if (opt == 'r')
            mode.rotation = 1;
        else if (opt == 'B')
            mode.basins = 1;
        else if (opt == 'R' && (numberarg(NULL, optarg, &mode.lo) != 0 ||
                                (mode.lo != 0.0 && mode.lo != -180.0))) {
            complain(prog, optarg, 0, "the range starts at 0 or at -180");
            return 1;
        } else if ((opt == 'b' && barrierarg(prog, optarg, &mode.barrier) != 0) ||
                   (opt == 'T' && temperaturearg(prog, optarg, &mode.t) != 0))
            return 1;
    first = optind;
    if (argc - first < 2 || argc - first > 3)
        eusage(&USAGE);
    if (argc - first == 3 && parsemax(argv[first + 2], &mode) != 0)
        return 1;

    if (sameoutput(argv[first + 1], true, argv[first])) {
        complain(prog, argv[first + 1], 0, "is the map to draw; not replaced");
        return 1;
    }

    if (readmap(argv[first], &mode, rows, header) != 0)
        return 1;
    if (mode.basins)
        bad = findbasins(rows, 0.0, mode.barrier, mode.t, &analysis, &badline);
    else
        bad = findcells(rows, 0.0, &analysis, &badline);
    if (bad.empty() && analysis.n > FINESTGRID)
        bad = "a grid finer than 0.5 degrees is not drawn";
    else if (bad.empty() && mode.lo != 0.0 && analysis.n % 2 != 0)
        bad = "a grid step that does not divide 180 cannot start at -180";
    if (!bad.empty()) {
        complain(prog, argv[first], badline, "%s", bad.c_str());
        return 1;
    }
    min = findminimum(rows);
    fillgrid(&analysis, &min, &mode, &grid);
    /* The drawing takes the pages of what it needs no more. */
    std::vector<maprow>().swap(rows);
    if (!mode.basins)
        std::vector<gridcell>().swap(analysis.cells);
    if (mode.rotation && !mode.maxgiven)
        mode.max = defaultrotationmax(&grid);

    return writesvg(argv[first + 1], argv[first], header, &grid, &analysis, &min, &mode);
}
