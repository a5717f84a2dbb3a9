#include "convergenceplot.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "analysis/angles.h"
#include "fonttext.h"
#include "plotmodel.h"
#include "svgtext.h"

/* Picture layout in pixels: the plot, the legend beside it, the caption
 * under it. */
static const int WIDTH = 860, HEIGHT = 580;
static const int LEFT = 80, TOP = 70, PLOTW = 480, PLOTH = 400;
static const int LEGENDX = LEFT + PLOTW + 30, LEGENDPITCH = 34;
/* The room of the heading and the line under it, cut to fit. */
static const int HEADROOM = WIDTH - LEFT - 20;

/* The basins' colours (Okabe and Ito's, told apart by most eyes), each
 * at a contrast of 3:1 at least against white, and the greys after them. */
static const char *const COLOURS[CURVEMAX] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7",
                                              "#8a6d00", "#3a7ca5", "#000000", "#767676"};

/* An angle from -180 up to 180. */
static double fromminus180(double a)
{
    const double r = fmod(a + 180.0, 360.0);

    return (r < 0.0 ? r + 360.0 : r) - 180.0;
}

convergencemodel convergenceof(const basinanalysis &a, const cellblocks &cb, double t)
{
    const int n = cb.blocks;
    const size_t drawn = std::min(a.basins.size(), CURVEMAX);
    convergencemodel m = {n,   t,  std::vector<convergencecurve>(drawn), a.basins.size(), 0.0,
                          0.0, 0.0};

    /* The weights of the first k and the last k blocks, a block added to
     * each at a time: summing each anew took 0.71 s against 0.16 s for
     * 1000 blocks of a 10-degree map, in the release build. */
    std::vector<double> firstw(a.cells.size(), 0.0), lastw(a.cells.size(), 0.0);
    for (int k = 1; k <= n; k++) {
        const std::vector<double> one = blockof(cb, k - 1), back = blockof(cb, n - k);
        for (size_t c = 0; c < a.cells.size(); c++) {
            firstw[c] += one[c];
            lastw[c] += back[c];
        }
        const basinfigures first = figuresof(a, firstw, 0), last = figuresof(a, lastw, 0);

        for (size_t b = 0; b < drawn; b++) {
            m.curves[b].forward.push_back(100.0 * first.population[b]);
            m.curves[b].backward.push_back(100.0 * last.population[b]);
        }
    }
    const std::vector<blockpopulation> all = blockpopulations(a, cb);
    double top = 0.0;
    for (size_t b = 0; b < a.basins.size(); b++) {
        if (b >= drawn) {
            m.rest += 100.0 * all[b].all;
            continue;
        }
        convergencecurve &c = m.curves[b];
        const gridcell &min = a.cells[a.basins[b].minimum];
        c.all = 100.0 * all[b].all;
        c.se = 100.0 * all[b].se;
        c.phi = fromminus180(gridangle(a, 0, min.i));
        c.psi = fromminus180(gridangle(a, 1, min.j));
        /* fmax passes over NaN: a population without weight is not drawn. */
        for (int k = 0; k < n; k++)
            top = fmax(top, fmax(c.forward[(size_t)k], c.backward[(size_t)k]));
        top = fmax(top, isnan(c.se) ? c.all : c.all + c.se);
    }
    /* The axis to the largest population drawn, rounded up to a step, at
     * most 100 % (the band may end above it). */
    top = fmin(fmax(top, 1.0), 100.0);
    m.step = nicestep(top);
    m.top = fmin(uptostep(top, m.step), 100.0);
    return m;
}

/* The pixels of a share of the run and of a population, the population
 * within the plot: a band of an error larger than its population, or one
 * past the top of the axis, ends at its edge. */
static double xof(double share)
{
    return LEFT + PLOTW * share;
}
static double yof(const convergencemodel &m, double percent)
{
    return TOP + PLOTH - PLOTH * fmin(fmax(percent, 0.0), m.top) / m.top;
}

/* The axes: the share of the run from 0 to 1, a tick every 0.1; the
 * population from 0 to the top, a tick every step; each labelled. */
static void putaxes(FILE *fp, const convergencemodel &m)
{
    for (int k = 0; k <= 10; k++) {
        const numbertext x = decimals(xof(k / 10.0), 1);

        fprintf(fp,
                "<line x1=\"%s\" y1=\"%d\" x2=\"%s\" y2=\"%d\" stroke=\"#000000\"/>\n"
                "<text x=\"%s\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\">%s</text>\n",
                x.text, TOP + PLOTH, x.text, TOP + PLOTH + 6, x.text, TOP + PLOTH + 20,
                steptext(k / 10.0, 0.1).c_str());
    }
    putenergyticks(fp, LEFT, TOP + PLOTH, PLOTH, m.top, m.step);
    fprintf(fp,
            "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#000000\" "
            "stroke-width=\"1\"/>\n"
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\">share of the run "
            "used (k of the %d blocks)</text>\n"
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\" "
            "transform=\"rotate(-90 %d %d)\">population (%%)</text>\n",
            LEFT, TOP, PLOTW, PLOTH, LEFT + PLOTW / 2, TOP + PLOTH + 40, m.blocks, LEFT - 50,
            TOP + PLOTH / 2, LEFT - 50, TOP + PLOTH / 2);
}

/* A curve through the populations at k / N, k = 1 to N, broken where one
 * is NaN; none where all are. */
static void putcurve(FILE *fp, const convergencemodel &m, const std::vector<double> &values,
                     const char *colour, bool dashed, const char *title)
{
    std::string d;
    bool on = false;

    for (size_t k = 0; k < values.size(); k++) {
        if (isnan(values[k])) {
            on = false;
            continue;
        }
        d += on ? "L" : "M";
        d += decimals(xof((double)(k + 1) / m.blocks), 1).text;
        d += " ";
        d += decimals(yof(m, values[k]), 1).text;
        on = true;
    }
    if (d.empty())
        return;
    fprintf(fp,
            "<path fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\"%s "
            "d=\"%s\"><title>%s</title></path>\n",
            colour, dashed ? " stroke-dasharray=\"6 3\"" : "", d.c_str(), title);
}

/* Each basin's band, its population from all blocks plus and minus its
 * error (a line alone without an error, nothing where no block holds
 * weight), then its two curves. */
static void putcurves(FILE *fp, const convergencemodel &m)
{
    for (size_t b = 0; b < m.curves.size(); b++) {
        const convergencecurve &c = m.curves[b];
        const char *colour = COLOURS[b];

        if (isnan(c.all))
            continue;
        if (!isnan(c.se))
            fprintf(fp,
                    "<rect x=\"%d\" y=\"%s\" width=\"%d\" height=\"%s\" fill=\"%s\" "
                    "fill-opacity=\"0.15\"/>\n",
                    LEFT, decimals(yof(m, c.all + c.se), 1).text, PLOTW,
                    decimals(yof(m, c.all - c.se) - yof(m, c.all + c.se), 1).text, colour);
        fprintf(fp,
                "<line x1=\"%d\" y1=\"%s\" x2=\"%d\" y2=\"%s\" stroke=\"%s\" stroke-width=\"0.8\" "
                "stroke-dasharray=\"1 2\"/>\n",
                LEFT, decimals(yof(m, c.all), 1).text, LEFT + PLOTW,
                decimals(yof(m, c.all), 1).text, colour);
    }
    for (size_t b = 0; b < m.curves.size(); b++) {
        const std::string n = std::to_string(b + 1);

        putcurve(fp, m, m.curves[b].forward, COLOURS[b], false,
                 ("basin " + n + " forward").c_str());
        putcurve(fp, m, m.curves[b].backward, COLOURS[b], true,
                 ("basin " + n + " backward").c_str());
    }
}

/* What the legend says of a population where no block holds weight on
 * the map: the table's blocks are all empty there. */
static const char NOWEIGHT[] = "no weight";

/* The legend beside the plot: each basin's colour, number, population
 * from all blocks with its error and minimum; the basins not drawn; then
 * what the lines and the bands are. */
static void putlegend(FILE *fp, const convergencemodel &m)
{
    int y = TOP + 12;

    for (size_t b = 0; b < m.curves.size(); b++, y += LEGENDPITCH) {
        const convergencecurve &c = m.curves[b];
        const std::string population = isnan(c.all) ? NOWEIGHT : populationtext(c.all, c.se);

        fprintf(fp,
                "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"3\"/>\n"
                "<text x=\"%d\" y=\"%d\" font-size=\"12\">basin %zu: ",
                LEGENDX, y - 4, LEGENDX + 20, y - 4, COLOURS[b], LEGENDX + 26, y, b + 1);
        putlabeltext(fp, population.c_str());
        fprintf(fp,
                "</text>\n<text x=\"%d\" y=\"%d\" font-size=\"12\" fill=\"#555555\">at &#966; "
                "%s, &#968; %s</text>\n",
                LEGENDX + 26, y + 15, decimals(c.phi, 1).text, decimals(c.psi, 1).text);
    }
    if (m.basins > m.curves.size()) {
        fprintf(fp, "<text x=\"%d\" y=\"%d\" font-size=\"12\">and %zu more basins: ", LEGENDX, y,
                m.basins - m.curves.size());
        putxmltext(fp, isnan(m.rest) ? NOWEIGHT : percentof(m.rest).text);
        fputs("</text>\n", fp);
        y += 18;
    }
    y += 8;
    fprintf(
        fp,
        "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#000000\" stroke-width=\"1.5\"/>"
        "<text x=\"%d\" y=\"%d\" font-size=\"12\">first k blocks</text>\n"
        "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#000000\" stroke-width=\"1.5\" "
        "stroke-dasharray=\"6 3\"/><text x=\"%d\" y=\"%d\" font-size=\"12\">last k "
        "blocks</text>\n"
        "<rect x=\"%d\" y=\"%d\" width=\"20\" height=\"10\" fill=\"#000000\" "
        "fill-opacity=\"0.15\"/><text x=\"%d\" y=\"%d\" font-size=\"12\">all, &#177; "
        "error</text>\n",
        LEGENDX, y - 4, LEGENDX + 20, y - 4, LEGENDX + 26, y, LEGENDX, y + 14, LEGENDX + 20, y + 14,
        LEGENDX + 26, y + 18, LEGENDX, y + 27, LEGENDX + 26, y + 36);
}

void putconvergencesvg(FILE *fp, const char *path, const char *header, const convergencemodel &m)
{
    static const char TITLE[] = "Convergence of the basin populations";
    const char *name = filepart(path);

    fprintf(fp,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
            "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, sans-serif\">\n<title>%s: ",
            WIDTH, HEIGHT, WIDTH, HEIGHT, TITLE);
    putxmltext(fp, name);
    fprintf(fp,
            "</title>\n<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n"
            "<text x=\"%d\" y=\"24\" font-size=\"16\">",
            WIDTH, HEIGHT, LEFT);
    putxmltext(fp, fittext((std::string(TITLE) + ": " + name).c_str(), 16, HEADROOM).c_str());
    fprintf(fp, "</text>\n<text x=\"%d\" y=\"42\" font-size=\"12\" fill=\"#555555\">", LEFT);
    putxmltext(fp, fittext(header, 12, HEADROOM).c_str());
    fputs("</text>\n", fp);
    putcurves(fp, m);
    putaxes(fp, m);
    putlegend(fp, m);
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"12\">Each basin's population at %s K from the "
            "first k of the %d blocks of the run (solid) and</text>\n"
            "<text x=\"%d\" y=\"%d\" font-size=\"12\">from the last k (dashed); the band: from all "
            "blocks, plus and minus its standard error over them</text>\n</svg>\n",
            LEFT, HEIGHT - 30, decimals(m.t, 1).text, m.blocks, LEFT, HEIGHT - 12);
}
