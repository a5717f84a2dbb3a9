#include "svg.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basinmarks.h"
#include "contours.h"
#include "fonttext.h"
#include "maplayout.h"
#include "smoothfill.h"
#include "text/fixedtext.h"

static const char NODATA[] = "url(#nodata)";

/* The title, the gradient of the colour bar, the pattern of the cells
 * without data and the lines above the plot: the map's first line under the
 * title, but for the line of the minimum that gridfuse and spinfuse write
 * ("MINIMUM: PHI= ..."), whose angles are always from -180 to 180 and would
 * go against the axes from 0; the caption gives the minimum on the axes. */
static void putframe(FILE *fp, const char *what, const char *name, const char *header,
                     const colourscale &scale, int width)
{
    fprintf(fp,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
            "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, sans-serif\">\n<title>%s: ",
            width, HEIGHT, width, HEIGHT, what);
    putxmltext(fp, name);
    fputs("</title>\n<defs>\n"
          "<linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">\n",
          fp);
    for (int k = 0; k < scale.n; k++) {
        char colour[8];

        colourtext(scale.stops[k], colour);
        fprintf(fp, "<stop offset=\"%s\" stop-color=\"%s\"/>\n",
                decimals((double)k / (scale.n - 1), 2).text, colour);
    }
    fprintf(fp,
            "</linearGradient>\n"
            "<pattern id=\"nodata\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
            "<rect width=\"4\" height=\"4\" fill=\"#ffffff\"/>"
            "<path d=\"M0 4L4 0\" stroke=\"#999999\" stroke-width=\"0.5\"/></pattern>\n"
            "</defs>\n<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n"
            "<text x=\"%d\" y=\"24\" font-size=\"16\">",
            width, HEIGHT, LEFT);
    putxmltext(fp, fittext((std::string(what) + ": " + name).c_str(), 16, HEADROOM).c_str());
    fputs("</text>\n", fp);
    if (strncmp(header + strspn(header, " \t"), "MINIMUM:", 8) == 0)
        return;
    fprintf(fp, "<text x=\"%d\" y=\"42\" font-size=\"12\" fill=\"#555555\">", LEFT);
    putxmltext(fp, fittext(header, 12, LINEROOM).c_str());
    fputs("</text>\n", fp);
}

/* The part of the square of position k of an axis that lies on the plot,
 * the angles nearest to its grid value: empty (size 0) for a position
 * outside the plot whose square does not reach it. */
struct span {
    double low, high;
};
static span spanof(const grid &g, int axis, long k)
{
    const double x = g.place(axis, (double)k), h = g.step / 2;

    return {fmax(x - h, 0.0), fmin(x + h, 360.0)};
}

/* Each grid point is drawn as the square of the angles nearest to it, cut
 * at the edges of the plot; the squares of one position start at the same
 * place and have the same size in either angle. */
static void putcells(FILE *fp, const plotmodel &model)
{
    const grid &g = model.g;
    std::vector<fixedpiece> start[2], size[2];
    std::vector<char> shown[2];
    linebuf out(fp, linebuf::BLOCKS);

    for (int a = 0; a < 2; a++)
        for (long k = 0; k < g.m[a]; k++) {
            const span s = spanof(g, a, k);

            start[a].push_back(fixedpieceof(s.low, 1));
            size[a].push_back(fixedpieceof(s.high - s.low, 1));
            shown[a].push_back(s.high > s.low);
        }
    out.str("<g shape-rendering=\"crispEdges\">\n");
    for (long i = 0; i < g.m[0]; i++)
        for (long j = 0; j < g.m[1]; j++) {
            const size_t at = g.at(i, j), si = (size_t)i, sj = (size_t)j;
            char fill[8];

            if (!g.has[at] || !shown[0][si] || !shown[1][sj])
                continue;
            if (model.mode.rotation && g.plateau[at])
                memcpy(fill, PLATEAUFILL, sizeof fill);
            else
                colourtext(
                    colourof(model.scale, model.mode.rotation ? g.rotation[at] : g.energy[at]),
                    fill);
            out.str("<rect x=\"")
                .str(start[0][si])
                .str("\" y=\"")
                .str(start[1][sj])
                .str("\" width=\"")
                .str(size[0][si])
                .str("\" height=\"")
                .str(size[1][sj])
                .str("\" fill=\"")
                .str(fill)
                .str("\"/>\n");
        }
    out.str("</g>\n");
}

/* "Mx0 y0Lx1 y1" of a path. */
static void putsegment(linebuf &out, const fixedpiece &x0, const fixedpiece &y0,
                       const fixedpiece &x1, const fixedpiece &y1)
{
    out.str("M").str(x0).str(" ").str(y0).str("L").str(x1).str(" ").str(y1);
}

/* Cuts the segment from (x[0], y[0]) to (x[1], y[1]) to the plot, by the
 * parameters t of the segment's points (Liang and Barsky); a point cut at
 * an edge is put on it exactly, so that no rounding takes it past the edge.
 * Returns whether a part of some length is left. */
static bool cuttoplot(double x[2], double y[2])
{
    const double dx = x[1] - x[0], dy = y[1] - y[0];
    /* Edge e as -d t <= q or d t <= q: x >= 0, x <= 360, y >= 0, y <= 360. */
    const double d[4] = {-dx, dx, -dy, dy}, q[4] = {x[0], 360.0 - x[0], y[0], 360.0 - y[0]};
    const double at[4] = {0.0, 360.0, 0.0, 360.0};
    double t[2] = {0.0, 1.0};
    int cut[2] = {-1, -1};

    for (int e = 0; e < 4; e++) {
        if (d[e] == 0.0) {
            if (q[e] < 0.0)
                return false;
            continue;
        }
        const double te = q[e] / d[e];
        const int end = d[e] < 0.0 ? 0 : 1;
        if (end == 0 ? te > t[0] : te < t[1]) {
            t[end] = te;
            cut[end] = e;
        }
    }
    if (!(t[0] < t[1]))
        return false;
    const double x0 = x[0], y0 = y[0];
    for (int end = 0; end < 2; end++) {
        if (cut[end] < 0)
            continue;
        x[end] = cut[end] < 2 ? at[cut[end]] : x0 + t[end] * dx;
        y[end] = cut[end] >= 2 ? at[cut[end]] : y0 + t[end] * dy;
    }
    return true;
}

/* Each level's contour as one path of segments "Mx0 y0Lx1 y1" ("%.2f"); a
 * level without segments has none. Squares that reach beyond the plot have
 * their segments cut at its edges; a segment that only touches the plot is
 * left out. */
static void putcontours(FILE *fp, const plotmodel &model)
{
    const grid &g = model.g;
    const contourtracer tracer(g, model.levels);
    std::vector<fixedpiece> place[2], along;
    linebuf out(fp, linebuf::BLOCKS);
    const auto xy = [&](const contourpoint &c, double *x, double *y) {
        *x = c.alongphi ? c.along : g.place(0, (double)c.across);
        *y = c.alongphi ? g.place(1, (double)c.across) : c.along;
    };
    const auto point = [&](size_t p, const contourpoint &c) {
        if (c.alongphi)
            out.str(along[p]).str(" ").str(place[1][(size_t)c.across]);
        else
            out.str(place[0][(size_t)c.across]).str(" ").str(along[p]);
    };

    for (int a = 0; a < 2; a++)
        for (long k = 0; k < g.m[a]; k++)
            place[a].push_back(fixedpieceof(g.place(a, (double)k), 2));
    out.str("<g fill=\"none\" stroke=\"#000000\" stroke-linecap=\"round\">\n");
    for (int level = 1; level <= model.levels; level++) {
        const contourline line = tracer.trace(level);
        bool started = false;

        along.clear();
        for (const contourpoint &c : line.points)
            along.push_back(fixedpieceof(c.along, 2));
        for (const contourline::segment &s : line.segments) {
            double x[2], y[2];

            xy(line.points[s.from], &x[0], &y[0]);
            xy(line.points[s.to], &x[1], &y[1]);
            const bool inside = fmin(fmin(x[0], x[1]), fmin(y[0], y[1])) >= 0.0 &&
                                fmax(fmax(x[0], x[1]), fmax(y[0], y[1])) <= 360.0;
            if (!inside && !cuttoplot(x, y))
                continue;
            if (!started) {
                out.str("<path id=\"contour").integer(level).str("\" stroke-width=\"");
                out.str(level % 5 == 0 ? "1.2" : "0.6").str("\" d=\"");
                started = true;
            }
            if (inside) {
                out.str("M");
                point(s.from, line.points[s.from]);
                out.str("L");
                point(s.to, line.points[s.to]);
            } else
                putsegment(out, fixedpieceof(x[0], 2), fixedpieceof(y[0], 2), fixedpieceof(x[1], 2),
                           fixedpieceof(y[1], 2));
        }
        if (started)
            out.str("\"><title>").integer(level).str(" kcal/mol</title></path>\n");
    }
    out.str("</g>\n");
}

/* Lines between neighbouring cells of different basins, along the edges of
 * the squares that the cells fill, "%.2f" of the places: from position k,
 * along the line half a step after it, and across it the span of its
 * square. A line on the frame or beyond it is not drawn: the frame is the
 * edge of both squares. The lines are drawn twice, a black line over a
 * wider white one, so that they show on every colour of the scale: the
 * white edges on the dark blues, the black on the yellows and creams. */
static void putborders(FILE *fp, const grid &g)
{
    std::vector<fixedpiece> mid[2], low[2], high[2];
    std::vector<char> midshown[2], shown[2];
    linebuf out(fp, linebuf::BLOCKS);

    for (int a = 0; a < 2; a++)
        for (long k = 0; k < g.m[a]; k++) {
            const double x = g.place(a, (double)k + 0.5);
            const span s = spanof(g, a, k);

            mid[a].push_back(fixedpieceof(x, 2));
            midshown[a].push_back(x > 0.0 && x < 360.0);
            low[a].push_back(fixedpieceof(s.low, 2));
            high[a].push_back(fixedpieceof(s.high, 2));
            shown[a].push_back(s.high > s.low);
        }
    for (int pass = 0; pass < 2; pass++) {
        out.str(pass == 0 ? "<path fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2.6\" d=\""
                          : "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"0.8\" d=\"");
        for (long i = 0; i < g.m[0]; i++)
            for (long j = 0; j < g.m[1]; j++) {
                int b = g.basin[g.at(i, j)];

                if (b < 0)
                    continue;
                const size_t si = (size_t)i, sj = (size_t)j;

                if (i + 1 < g.m[0] && midshown[0][si] && shown[1][sj] &&
                    g.basin[g.at(i + 1, j)] >= 0 && g.basin[g.at(i + 1, j)] != b)
                    putsegment(out, mid[0][si], low[1][sj], mid[0][si], high[1][sj]);
                if (j + 1 < g.m[1] && midshown[1][sj] && shown[0][si] &&
                    g.basin[g.at(i, j + 1)] >= 0 && g.basin[g.at(i, j + 1)] != b)
                    putsegment(out, low[0][si], mid[1][sj], high[0][si], mid[1][sj]);
            }
        out.str(pass == 0 ? "\"/>\n" : "\"><title>basin borders</title></path>\n");
    }
}

/* Each basin's saddle as a small white diamond. */
static void putsaddles(FILE *fp, const plotmodel &model)
{
    for (const axispoint &p : model.saddles)
        fprintf(
            fp,
            "<path d=\"M%s %sl2.5 2.5l-2.5 2.5l-2.5 -2.5z\" fill=\"#ffffff\" stroke=\"#000000\" "
            "stroke-width=\"0.6\"><title>saddle</title></path>\n",
            decimals(p.u, 2).text, decimals(p.v - 2.5, 2).text);
}

/* The path as a line through its cells, a piece at a time; the step of a
 * piece that crosses an edge is cut there, and a point cut onto the cell
 * it came from is left out. A path of one cell is a dot. */
static void putpath(FILE *fp, const plotmodel &model)
{
    linebuf out(fp, linebuf::BLOCKS);

    out.str("<path id=\"path\" fill=\"none\" stroke=\"#d81b60\" stroke-width=\"1.6\" "
            "stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\"");
    for (const std::vector<axispoint> &piece : model.path) {
        std::vector<axispoint> p = piece;
        const size_t n = p.size();

        if (n < 2)
            continue;
        for (size_t end : {(size_t)0, n - 1}) {
            const size_t other = end == 0 ? 1 : n - 2;
            double x[2] = {p[other].u, p[end].u}, y[2] = {p[other].v, p[end].v};

            p[end] = cuttoplot(x, y) ? axispoint{x[1], y[1]} : p[other];
        }
        for (size_t k = 0; k < n; k++)
            if (k == 0 || p[k].u != p[k - 1].u || p[k].v != p[k - 1].v)
                out.str(k == 0 ? "M" : "L")
                    .str(fixedpieceof(p[k].u, 2))
                    .str(" ")
                    .str(fixedpieceof(p[k].v, 2));
    }
    out.str("\"><title>path from basin ")
        .integer(model.pathfrom + 1)
        .str(" to basin ")
        .integer(model.pathto + 1)
        .str("</title></path>\n");
    if (model.path.size() == 1 && model.path[0].size() == 1)
        fprintf(fp, "<circle cx=\"%s\" cy=\"%s\" r=\"2\" fill=\"#d81b60\"/>\n",
                decimals(model.path[0][0].u, 2).text, decimals(model.path[0][0].v, 2).text);
}

/* The plot, where one unit is one degree, psi upwards: the cells over the
 * pattern of no data, the contours, the basins' borders, the minima and
 * the frame. */
static void putplot(FILE *fp, const plotmodel &model)
{
    fprintf(fp,
            "<g transform=\"translate(%d,%d) scale(%s,%s)\">\n"
            "<rect width=\"360\" height=\"360\" fill=\"%s\"/>\n",
            LEFT, TOP + SIDE, decimals(SIDE / 360.0, 1).text, decimals(-SIDE / 360.0, 1).text,
            NODATA);
    const numbertext cx = decimals(model.minu, 1), cy = decimals(model.minv, 1);

    if (model.mode.smooth)
        putsmooth(fp, model);
    else
        putcells(fp, model);
    putcontours(fp, model);
    if (model.mode.basins) {
        putborders(fp, model.g);
        putsaddles(fp, model);
    }
    if (model.mode.path)
        putpath(fp, model);
    if (model.mode.basins)
        putminima(fp, model);
    /* An error map has no minimum to mark. */
    if (!model.mode.error) {
        fputs("<circle ", fp);
        if (globalbasin(model) >= 0)
            fprintf(fp, "id=\"minimum%d\" ", globalbasin(model) + 1);
        fprintf(fp,
                "cx=\"%s\" cy=\"%s\" r=\"4\" fill=\"#ffffff\" stroke=\"#000000\" "
                "stroke-width=\"1.2\"/>\n"
                "<circle cx=\"%s\" cy=\"%s\" r=\"1.2\" fill=\"#000000\"/>\n",
                cx.text, cy.text, cx.text, cy.text);
    }
    fputs("<rect width=\"360\" height=\"360\" fill=\"none\" stroke=\"#000000\" "
          "stroke-width=\"0.7\"/>\n</g>\n",
          fp);
}

/* A tick at place along an axis (the colour bar's and psi's run upwards,
 * phi's to the right), drawn across it from pixel from to pixel to, and its
 * label at pixel labelat across it, if it has one: beside a tick of an
 * upright axis the label stands 4 pixels lower, its baseline near the tick. */
static void puttick(FILE *fp, bool upright, double place, int from, int to, int labelat,
                    const char *style, const char *label)
{
    const numbertext at = decimals(place, 1);

    if (upright)
        fprintf(fp, "<line x1=\"%d\" y1=\"%s\" x2=\"%d\" y2=\"%s\" stroke=\"#000000\"/>\n", from,
                at.text, to, at.text);
    else
        fprintf(fp, "<line x1=\"%s\" y1=\"%d\" x2=\"%s\" y2=\"%d\" stroke=\"#000000\"/>\n", at.text,
                from, at.text, to);
    if (label == NULL)
        return;
    if (upright)
        fprintf(fp, "<text x=\"%d\" y=\"%s\" %s>%s</text>\n", labelat, decimals(place + 4, 1).text,
                style, label);
    else
        fprintf(fp, "<text x=\"%s\" y=\"%d\" %s>%s</text>\n", at.text, labelat, style, label);
}

/* Both axes from lo to lo + 360, a tick every 60 degrees. */
static void putaxes(FILE *fp, double lo)
{
    for (int a = 0; a <= 360; a += 60) {
        char label[16];

        snprintf(label, sizeof label, "%d", a + (int)lo);
        puttick(fp, false, LEFT + SIDE * a / 360.0, TOP + SIDE, TOP + SIDE + 6, TOP + SIDE + 20,
                "font-size=\"12\" text-anchor=\"middle\"", label);
        puttick(fp, true, TOP + SIDE - SIDE * a / 360.0, LEFT - 6, LEFT, LEFT - 9,
                "font-size=\"12\" text-anchor=\"end\"", label);
    }
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\">"
            "&#966; (degrees)</text>\n"
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\" "
            "transform=\"rotate(-90 %d %d)\">&#968; (degrees)</text>\n",
            LEFT + SIDE / 2, TOP + SIDE + 40, LEFT - 45, TOP + SIDE / 2, LEFT - 45, TOP + SIDE / 2);
}

/* A key below the colour bar: a small square of the fill, labelled. */
static void putkey(FILE *fp, int y, const char *fill, const char *label)
{
    fprintf(fp,
            "<rect x=\"%d\" y=\"%d\" width=\"12\" height=\"12\" fill=\"%s\" stroke=\"#000000\" "
            "stroke-width=\"0.5\"/>\n<text x=\"%d\" y=\"%d\" font-size=\"12\">%s</text>\n",
            BARX, y, fill, BARX + 16, y + 10, label);
}

/* An end of the colour scale, as the colour bar and the caption give it: to
 * as few decimals as show it, none or one (a given maximum of 12.34 reads
 * 12.3). */
static numbertext scaleend(double v)
{
    return decimals(v, v == floor(v) ? 0 : 1);
}

/* The colour bar: both ends labelled with their values and a tick every
 * tick step between them, without its label where that would come within
 * ENDGAP pixels of an end's; below it the keys. */
static const double ENDGAP = 14.0;
static void putcolourbar(FILE *fp, const plotmodel &model)
{
    const bool error = model.mode.error;
    const double low = model.scale.low, high = model.scale.high;
    const double step = error ? model.scalestep : tickstep(high - low);
    const auto place = [&](double v) { return TOP + SIDE - SIDE * (v - low) / (high - low); };
    const auto tick = [&](double v, const char *label) {
        puttick(fp, true, place(v), BARX + BARWIDTH, BARX + BARWIDTH + 4, BARX + BARWIDTH + 7,
                "font-size=\"12\"", label);
    };
    const auto end = [&](double v) {
        tick(v, error ? steptext(v, step).c_str() : scaleend(v).text);
    };
    int y = TOP + SIDE + 20;

    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"12\">%s</text>\n"
            "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"url(#scale)\" "
            "stroke=\"#000000\" stroke-width=\"0.5\"/>\n",
            BARX, TOP - 14, model.mode.rotation ? "OR (degrees)" : "kcal/mol", BARX, TOP, BARWIDTH,
            SIDE);
    end(low);
    for (long k = (long)floor(low / step) + 1; k * step < high; k++) {
        const double v = k * step;
        const bool nearend = place(v) - TOP < ENDGAP || TOP + SIDE - place(v) < ENDGAP;

        tick(v, nearend ? NULL : error ? steptext(v, step).c_str() : decimals(v, 0).text);
    }
    end(high);
    if (model.plateaukey) {
        putkey(fp, y, PLATEAUFILL, "plateau");
        y += 18;
    }
    if (model.g.holes > 0)
        putkey(fp, y, NODATA, "no data");
}

/* Where the largest error is and what the colours show, below the plot:
 * the error to hundredths, or to the decimals of a finer scale, its zeros
 * at the end kept (0.40, not 0.4, which would claim less). */
static void puterrorcaption(FILE *fp, const plotmodel &model)
{
    const double lo = model.mode.lo;
    const int places = std::max(stepplaces(model.scalestep), 2);
    const numbertext largest = decimals(model.largest.energy, places);

    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\">Largest error: &#966; = %s&#176;, "
            "&#968; = %s&#176;, dF = %s kcal/mol</text>\n"
            "<text x=\"%d\" y=\"%d\" font-size=\"12\">Colour: standard error of the free "
            "energy, 0 to %s kcal/mol. No contours</text>\n",
            LEFT, HEIGHT - 30, decimals(model.largestu + lo, 1).text,
            decimals(model.largestv + lo, 1).text, largest.text, LEFT, HEIGHT - 12,
            steptext(model.mode.max, model.scalestep).c_str());
}

/* The minimum and what the colours and the contours show, below the plot. */
static void putminimum(FILE *fp, const plotmodel &model)
{
    const plotmode &mode = model.mode;

    if (mode.error) {
        puterrorcaption(fp, model);
        return;
    }
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\">Global minimum (circle): &#966; = %s&#176;, "
            "&#968; = %s&#176;, %s = %s kcal/mol",
            LEFT, HEIGHT - 30, decimals(model.minu + mode.lo, 1).text,
            decimals(model.minv + mode.lo, 1).text, mode.free ? "F" : "E",
            decimals(model.min.energy, 2).text);
    if (mode.rotation)
        fprintf(fp, ", OR = %s", decimals(model.min.fourth, 2).text);
    fprintf(fp, "</text>\n<text x=\"%d\" y=\"%d\" font-size=\"12\">", LEFT, HEIGHT - 12);
    if (mode.rotation)
        fprintf(fp,
                "Colour: optical rotation, %s to %s degrees. Contours: energy above the "
                "minimum, 1 to %d kcal/mol</text>\n",
                scaleend(-mode.max).text, scaleend(mode.max).text, model.levels);
    else if (model.levels > 0)
        fprintf(fp,
                "Colour: %s, 0 to %s kcal/mol. Contours: every 1 kcal/mol up to %d "
                "kcal/mol</text>\n",
                abovetheminimum(mode.free, false), scaleend(mode.max).text, model.levels);
    else
        fprintf(fp,
                "Colour: %s, 0 to %s kcal/mol. Contours: none below the top of the "
                "scale</text>\n",
                abovetheminimum(mode.free, false), scaleend(mode.max).text);
}

void putsvg(FILE *fp, const char *name, const char *header, const plotmodel &model)
{
    const labellayout layout = layoutof(model);
    const int columns = keycolumns(model, layout);

    putframe(fp,
             model.mode.rotation ? "Optical rotation"
             : model.mode.error  ? "Standard error of the free energy"
                                 : abovetheminimum(model.mode.free, true),
             filepart(name), header, model.scale,
             columns > 0 ? KEYX + keycolumnwidth(model) * columns + 10 : WIDTH);
    putplot(fp, model);
    putaxes(fp, model.mode.lo);
    putcolourbar(fp, model);
    if (model.mode.basins)
        putlabels(fp, model, layout);
    if (columns > 0)
        putbasinkey(fp, model);
    putminimum(fp, model);
    fputs("</svg>\n", fp);
}
