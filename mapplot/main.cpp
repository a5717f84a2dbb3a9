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

#include "cmdline.h"
#include "complain.h"
#include "fileoper.h"
#include "maptable.h"
#include "outfile.h"
#include "sinput.h"
#include "stdstreams.h"

static const char prog[] = "mapplot";

enum {
    GRID = ROWPOINTS /* grid values of each angle: 0, 10, ..., 360 */
};

static const double STEP = 10.0;     /* degrees between grid values */
static const double ONGRID = 0.05;   /* how far an angle may lie off its grid value */
static const double EDEFAULT = 10.0; /* default top of the energy scale, kcal/mol */
static const double EMAXLIMIT = 100.0;
static const double ORMAXLIMIT = 100000.0;
static const int ORCONTOURS = 9; /* energy contours over a rotation map: 1 to 9 kcal/mol */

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
    int rotation; /* 0: plot the energy, 1: plot the optical rotation */
    double max;   /* top of the colour scale */
    int maxgiven; /* the maximum came from the command line */
};

/* The map placed on the grid, index [phi / 10][psi / 10]. */
struct grid {
    double energy[GRID][GRID]; /* energy above the minimum */
    double rotation[GRID][GRID];
    int line[GRID][GRID]; /* line of the file holding the point; 0 for no point */
    int plateau[GRID][GRID];
    int holes;
};

static const struct usage USAGE = {
    prog, "[-r] MAP OUTPUT.svg [MAX]",
    "Draws the energy above the global minimum of a UNIRAS map file as an SVG\n"
    "heat map, colours up to MAX kcal/mol (default 10), contours every 1 kcal/mol.\n"
    "\n"
    "  -r, --rotation  draw the optical rotation (fourth column) of a merged\n"
    "                  optical rotation file instead, colours from -MAX to MAX\n"
    "                  (default: the largest rotation rounded up to a multiple\n"
    "                  of 10, at most 100000), energy contours 1 to 9\n"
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

/* Grid index of an angle, or -1 when it lies off the 10-degree grid of 0
 * to 360. */
static int gridindex(double angle)
{
    double k = floor(angle / STEP + 0.5);

    if (!(k >= 0.0 && k < GRID) || fabs(angle - k * STEP) > ONGRID)
        return -1;
    return (int)k;
}

static int badangle(const char *name, int line, const char *which, double angle)
{
    complain(prog, name, line, "%s %.2f is not on the 10-degree grid from 0 to 360", which, angle);
    return 1;
}

/* Checks data row k of the table and places it on the grid. */
static int placepoint(const char *name, const struct maptable *t, int k, int values,
                      const struct plotmode *mode, struct grid *g)
{
    int line = k + 3, i, j;

    if (!isfinite(t->phi[k]) || !isfinite(t->psi[k]) || !isfinite(t->energy[k]) ||
        (mode->rotation && !isfinite(t->fourth[k]))) {
        complain(prog, name, line, "a number that is not finite");
        return 1;
    }
    if (mode->rotation && values < 4) {
        complain(prog, name, line, "no optical rotation (fourth number)");
        return 1;
    }
    i = gridindex(t->phi[k]);
    if (i < 0)
        return badangle(name, line, "phi", t->phi[k]);
    j = gridindex(t->psi[k]);
    if (j < 0)
        return badangle(name, line, "psi", t->psi[k]);
    if (g->line[i][j] != 0) {
        complain(prog, name, line, "the grid point phi %d psi %d was given on line %d already",
                 i * (int)STEP, j * (int)STEP, g->line[i][j]);
        return 1;
    }
    g->line[i][j] = line;
    return 0;
}

/* Reads the map into the table and onto the grid, keeping the first header
 * line for the picture. Returns 0, or 1 after a message. */
static int readmap(const char *name, const struct plotmode *mode, struct maptable *t,
                   struct grid *g, char *header)
{
    char dropped[80];
    FILE *fp = argopen(prog, name);
    int i, r, failed = 0;

    if (fp == NULL)
        return 1;
    header[0] = '\0';
    get_line(fp, header, 80);
    get_line(fp, dropped, sizeof dropped);
    for (i = 0; (r = readmappoint(fp, t, i, NULL)) >= 0; i++)
        if (placepoint(name, t, i, r, mode, g) != 0) {
            failed = 1;
            break;
        }
    t->n = i;
    if (!failed && r == MAPROW_ERROR)
        failed = readerror(prog, name, fp);
    if (!failed && r != MAPROW_END) {
        maprowerror(prog, name, i, r);
        failed = 1;
    }
    if (!failed && t->n == 0) {
        complain(prog, name, 0, "no data rows");
        failed = 1;
    }
    if (fileclose(name, fp) != 0)
        failed = 1;
    return failed;
}

/* The first point with the lowest energy is the minimum. */
static struct mapminimum findminimum(const struct maptable *t)
{
    struct mapminimum min = {t->energy[0], t->phi[0], t->psi[0], t->fourth[0]};

    for (int k = 1; k < t->n; k++)
        if (t->energy[k] < min.energy) {
            min.phi = t->phi[k];
            min.psi = t->psi[k];
            min.energy = t->energy[k];
            min.fourth = t->fourth[k];
        }
    return min;
}

/* An energy so far above the minimum that the difference overflows lies
 * above every contour and colour all the same: it is drawn at the largest
 * difference there is. */
static void fillgrid(const struct maptable *t, const struct mapminimum *min, struct grid *g)
{
    g->holes = 0;
    for (int k = 0; k < t->n; k++) {
        int i = gridindex(t->phi[k]), j = gridindex(t->psi[k]);

        g->energy[i][j] = fmin(t->energy[k] - min->energy, DBL_MAX);
        g->rotation[i][j] = t->fourth[k];
        g->plateau[i][j] = t->energy[k] == PLATEAUENERGY && t->fourth[k] == PLATEAUOR;
    }
    for (int i = 0; i < GRID; i++)
        for (int j = 0; j < GRID; j++)
            if (g->line[i][j] == 0)
                g->holes++;
}

/* The largest rotation off the plateau, rounded up to a multiple of 10, and
 * no more than a maximum may be given; larger rotations take the colours of
 * the ends of the scale. */
static double defaultrotationmax(const struct grid *g)
{
    double largest = 0.0;

    for (int i = 0; i < GRID; i++)
        for (int j = 0; j < GRID; j++)
            if (g->line[i][j] != 0 && !g->plateau[i][j] && fabs(g->rotation[i][j]) > largest)
                largest = fabs(g->rotation[i][j]);
    largest = 10.0 * ceil(largest / 10.0);
    return largest < 10.0 ? 10.0 : fmin(largest, ORMAXLIMIT);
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
    snprintf(out, 8, "#%02x%02x%02x",
             (int)floor(stops[k].r + (stops[k + 1].r - stops[k].r) * u + 0.5),
             (int)floor(stops[k].g + (stops[k + 1].g - stops[k].g) * u + 0.5),
             (int)floor(stops[k].b + (stops[k + 1].b - stops[k].b) * u + 0.5));
}

/* Text from the files goes into the picture as printable ASCII only. */
static void putxmltext(FILE *fp, const char *s)
{
    for (; *s != '\0'; s++) {
        unsigned char c = (unsigned char)*s;

        if (c == '&')
            fputs("&amp;", fp);
        else if (c == '<')
            fputs("&lt;", fp);
        else if (c == '>')
            fputs("&gt;", fp);
        else if (c < 32 || c > 126)
            putc('?', fp);
        else
            putc(c, fp);
    }
}

/* Each grid point is drawn as the square of the angles nearest to it. */
static void putcells(FILE *fp, const struct grid *g, const struct plotmode *mode)
{
    fputs("<g shape-rendering=\"crispEdges\">\n", fp);
    for (int i = 0; i < GRID; i++)
        for (int j = 0; j < GRID; j++) {
            double x0 = i * STEP - STEP / 2, x1 = i * STEP + STEP / 2;
            double y0 = j * STEP - STEP / 2, y1 = j * STEP + STEP / 2;
            char fill[8];

            if (g->line[i][j] == 0)
                continue;
            if (mode->rotation && g->plateau[i][j])
                snprintf(fill, sizeof fill, "%s", PLATEAUFILL);
            else if (mode->rotation)
                colourof(ROTATIONSCALE, 5, g->rotation[i][j], -mode->max, mode->max, fill);
            else
                colourof(ENERGYSCALE, 6, g->energy[i][j], 0.0, mode->max, fill);
            x0 = x0 < 0.0 ? 0.0 : x0;
            y0 = y0 < 0.0 ? 0.0 : y0;
            x1 = x1 > 360.0 ? 360.0 : x1;
            y1 = y1 > 360.0 ? 360.0 : y1;
            fprintf(fp,
                    "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n",
                    x0, y0, x1 - x0, y1 - y0, fill);
        }
    fputs("</g>\n", fp);
}

/* Where the contour at level crosses the grid edge from point (i, j) to its
 * neighbour (i + di, j + dj), always interpolated from the lower point so
 * that the two squares sharing the edge give the same place. */
static void edgepoint(const struct grid *g, double level, int i, int j, int di, int dj, double *x,
                      double *y)
{
    double v0 = g->energy[i][j], v1 = g->energy[i + di][j + dj];
    double t = (level - v0) / (v1 - v0);

    *x = (i + di * t) * STEP;
    *y = (j + dj * t) * STEP;
}

/* The edges of a square, from its corner (i, j) counter-clockwise: bottom,
 * right, top, left, each as its start corner and direction. */
static const int EDGES[4][4] = {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {0, 0, 0, 1}};

/* The segment of the contour from edge e0 to edge e1 of the square at (i, j).
 * Writes it when fp is not NULL; returns 0, writing nothing, for a segment
 * of no length (a corner lying on the level). */
static int putsegment(FILE *fp, const struct grid *g, double level, int i, int j, int e0, int e1)
{
    double x0, y0, x1, y1;

    edgepoint(g, level, i + EDGES[e0][0], j + EDGES[e0][1], EDGES[e0][2], EDGES[e0][3], &x0, &y0);
    edgepoint(g, level, i + EDGES[e1][0], j + EDGES[e1][1], EDGES[e1][2], EDGES[e1][3], &x1, &y1);
    if (x0 == x1 && y0 == y1)
        return 0;
    if (fp != NULL)
        fprintf(fp, "M%.2f %.2fL%.2f %.2f", x0, y0, x1, y1);
    return 1;
}

/* Marching squares over the squares whose four corners hold points: a point
 * is inside the contour when its energy is below the level. Where two
 * opposite corners are inside and the other two outside, the mean of the
 * four decides whether the middle of the square is inside. Writes the
 * segments when fp is not NULL; returns how many there are. */
static int marchlevel(FILE *fp, const struct grid *g, double level)
{
    int count = 0;

    for (int i = 0; i + 1 < GRID; i++)
        for (int j = 0; j + 1 < GRID; j++) {
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            int below[4], crossed[4], n = 0;
            double mean = 0.0;

            if (!g->line[i][j] || !g->line[i + 1][j] || !g->line[i + 1][j + 1] ||
                !g->line[i][j + 1])
                continue;
            for (int c = 0; c < 4; c++) {
                below[c] = g->energy[ci[c]][cj[c]] < level;
                mean += g->energy[ci[c]][cj[c]] / 4;
            }
            for (int e = 0; e < 4; e++)
                if (below[e] != below[(e + 1) % 4])
                    crossed[n++] = e;
            if (n == 2) {
                count += putsegment(fp, g, level, i, j, crossed[0], crossed[1]);
            } else if (n == 4) {
                /* Cut off the two corners that differ from the middle. */
                int first = below[0] != (mean < level) ? 0 : 1;

                count += putsegment(fp, g, level, i, j, (first + 3) % 4, first);
                count += putsegment(fp, g, level, i, j, first + 1, first + 2);
            }
        }
    return count;
}

static void putcontours(FILE *fp, const struct grid *g, int levels)
{
    fputs("<g fill=\"none\" stroke=\"#000000\" stroke-linecap=\"round\">\n", fp);
    for (int level = 1; level <= levels; level++) {
        if (marchlevel(NULL, g, level) == 0)
            continue;
        fprintf(fp, "<path id=\"contour%d\" stroke-width=\"%s\" d=\"", level,
                level % 5 == 0 ? "1.2" : "0.6");
        marchlevel(fp, g, level);
        fprintf(fp, "\"><title>%d kcal/mol</title></path>\n", level);
    }
    fputs("</g>\n", fp);
}

static void putgradient(FILE *fp, const struct colourstop *stops, int n)
{
    fputs("<linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">\n", fp);
    for (int k = 0; k < n; k++)
        fprintf(fp, "<stop offset=\"%.2f\" stop-color=\"#%02x%02x%02x\"/>\n", (double)k / (n - 1),
                stops[k].r, stops[k].g, stops[k].b);
    fputs("</linearGradient>\n", fp);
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

static void putcolourbar(FILE *fp, const struct grid *g, const struct plotmode *mode)
{
    double low = mode->rotation ? -mode->max : 0.0, high = mode->max;
    double step = tickstep(high - low);
    int y = TOP + SIDE + 20;

    fprintf(fp, "<text x=\"%d\" y=\"%d\" font-size=\"12\">%s</text>\n", BARX, TOP - 8,
            mode->rotation ? "OR" : "kcal/mol");
    fprintf(fp,
            "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"url(#scale)\" "
            "stroke=\"#000000\" stroke-width=\"0.5\"/>\n",
            BARX, TOP, BARWIDTH, SIDE);
    for (long k = (long)ceil(low / step); k * step <= high; k++) {
        double v = k * step, ty = TOP + SIDE - SIDE * (v - low) / (high - low);

        fprintf(fp,
                "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#000000\"/>\n"
                "<text x=\"%d\" y=\"%.1f\" font-size=\"11\">%.0f</text>\n",
                BARX + BARWIDTH, ty, BARX + BARWIDTH + 4, ty, BARX + BARWIDTH + 7, ty + 4, v);
    }
    if (mode->rotation) {
        int plateau = 0;

        for (int i = 0; i < GRID; i++)
            for (int j = 0; j < GRID; j++)
                plateau += g->line[i][j] != 0 && g->plateau[i][j];
        if (plateau > 0) {
            fprintf(fp,
                    "<rect x=\"%d\" y=\"%d\" width=\"12\" height=\"12\" fill=\"%s\" "
                    "stroke=\"#000000\" stroke-width=\"0.5\"/>\n"
                    "<text x=\"%d\" y=\"%d\" font-size=\"11\">plateau</text>\n",
                    BARX, y, PLATEAUFILL, BARX + 16, y + 10);
            y += 18;
        }
    }
    if (g->holes > 0)
        fprintf(fp,
                "<rect x=\"%d\" y=\"%d\" width=\"12\" height=\"12\" fill=\"%s\" "
                "stroke=\"#000000\" stroke-width=\"0.5\"/>\n"
                "<text x=\"%d\" y=\"%d\" font-size=\"11\">no data</text>\n",
                BARX, y, NODATA, BARX + 16, y + 10);
}

static void putaxes(FILE *fp)
{
    for (int a = 0; a <= 360; a += 60) {
        double x = LEFT + SIDE * a / 360.0, y = TOP + SIDE - SIDE * a / 360.0;

        fprintf(fp,
                "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#000000\"/>\n"
                "<text x=\"%.1f\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\">%d</text>\n",
                x, TOP + SIDE, x, TOP + SIDE + 6, x, TOP + SIDE + 20, a);
        fprintf(fp,
                "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#000000\"/>\n"
                "<text x=\"%d\" y=\"%.1f\" font-size=\"12\" text-anchor=\"end\">%d</text>\n",
                LEFT - 6, y, LEFT, y, LEFT - 9, y + 4, a);
    }
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\">&#966; "
            "(degrees)</text>\n",
            LEFT + SIDE / 2, TOP + SIDE + 40);
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\" "
            "transform=\"rotate(-90 %d %d)\">&#968; (degrees)</text>\n",
            LEFT - 45, TOP + SIDE / 2, LEFT - 45, TOP + SIDE / 2);
}

static void putsvg(FILE *fp, const char *name, const char *header, const struct grid *g,
                   const struct mapminimum *min, const struct plotmode *mode)
{
    int levels = mode->rotation ? ORCONTOURS : (int)ceil(mode->max) - 1;
    const char *what = mode->rotation ? "Optical rotation" : "Energy above the minimum";

    fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", fp);
    fprintf(fp,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
            "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\">\n",
            WIDTH, HEIGHT, WIDTH, HEIGHT);
    fprintf(fp, "<title>%s: ", what);
    putxmltext(fp, name);
    fputs("</title>\n<defs>\n", fp);
    if (mode->rotation)
        putgradient(fp, ROTATIONSCALE, 5);
    else
        putgradient(fp, ENERGYSCALE, 6);
    fputs("<pattern id=\"nodata\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
          "<rect width=\"4\" height=\"4\" fill=\"#ffffff\"/>"
          "<path d=\"M0 4L4 0\" stroke=\"#999999\" stroke-width=\"0.5\"/></pattern>\n"
          "</defs>\n",
          fp);
    fprintf(fp, "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", WIDTH, HEIGHT);
    fprintf(fp, "<text x=\"%d\" y=\"24\" font-size=\"16\">%s: ", LEFT, what);
    putxmltext(fp, name);
    fprintf(fp, "</text>\n<text x=\"%d\" y=\"42\" font-size=\"12\" fill=\"#555555\">", LEFT);
    putxmltext(fp, header);
    fputs("</text>\n", fp);

    /* Inside the plot one unit is one degree, psi upwards. */
    fprintf(fp, "<g transform=\"translate(%d,%d) scale(%.1f,%.1f)\">\n", LEFT, TOP + SIDE,
            SIDE / 360.0, -SIDE / 360.0);
    fprintf(fp, "<rect width=\"360\" height=\"360\" fill=\"%s\"/>\n", NODATA);
    putcells(fp, g, mode);
    putcontours(fp, g, levels);
    fprintf(fp,
            "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"#ffffff\" stroke=\"#000000\" "
            "stroke-width=\"1.2\"/>\n"
            "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"1.2\" fill=\"#000000\"/>\n",
            min->phi, min->psi, min->phi, min->psi);
    fputs("<rect width=\"360\" height=\"360\" fill=\"none\" stroke=\"#000000\" "
          "stroke-width=\"0.7\"/>\n</g>\n",
          fp);

    putaxes(fp);
    putcolourbar(fp, g, mode);
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\">Global minimum (circle): &#966; = "
            "%.1f&#176;, &#968; = %.1f&#176;, E = %.2f kcal/mol",
            LEFT, HEIGHT - 30, min->phi, min->psi, min->energy);
    if (mode->rotation)
        fprintf(fp, ", OR = %.2f", min->fourth);
    fputs("</text>\n", fp);
    fprintf(fp, "<text x=\"%d\" y=\"%d\" font-size=\"12\">", LEFT, HEIGHT - 12);
    if (mode->rotation)
        fprintf(fp,
                "Colour: optical rotation, %.1f to %.1f. Contours: energy above the minimum, "
                "1 to %d kcal/mol</text>\n",
                -mode->max, mode->max, levels);
    else if (levels > 0)
        fprintf(fp,
                "Colour: energy above the minimum, 0 to %.1f kcal/mol. Contours: every "
                "1 kcal/mol up to %d kcal/mol</text>\n",
                mode->max, levels);
    else
        fprintf(fp,
                "Colour: energy above the minimum, 0 to %.1f kcal/mol. Contours: none below "
                "the top of the scale</text>\n",
                mode->max);
    fputs("</svg>\n", fp);
}

static int writesvg(const char *out, const char *name, const char *header, const struct grid *g,
                    const struct mapminimum *min, const struct plotmode *mode)
{
    outfile svg;
    FILE *fp = svg.open(out);

    if (fp == NULL)
        return 1;
    putsvg(fp, name, header, g, min, mode);
    if (svg.close() != 0) {
        complain(prog, out, 0, "not written");
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    static const struct option longopts[] = {{"rotation", no_argument, NULL, 'r'}, {}};
    static struct maptable table;
    static struct grid grid;
    struct plotmode mode = {0, EDEFAULT, 0};
    struct mapminimum min;
    char header[80];
    int first, opt;

    startprogram(prog);
    while ((opt = enextoption(argc, argv, "r", longopts, &USAGE)) != -1)
        mode.rotation = 1;
    first = optind;
    if (argc - first < 2 || argc - first > 3)
        eusage(&USAGE);
    if (argc - first == 3 && parsemax(argv[first + 2], &mode) != 0)
        return 1;

    if (readmap(argv[first], &mode, &table, &grid, header) != 0)
        return 1;
    min = findminimum(&table);
    fillgrid(&table, &min, &grid);
    if (mode.rotation && !mode.maxgiven)
        mode.max = defaultrotationmax(&grid);

    return writesvg(argv[first + 1], argv[first], header, &grid, &min, &mode);
}
