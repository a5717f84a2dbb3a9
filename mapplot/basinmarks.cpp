#include "basinmarks.h"

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maplayout.h"
#include "svgtext.h"

int globalbasin(const plotmodel &model)
{
    for (size_t k = 0; k < model.labels.size(); k++)
        if (model.labels[k].u == model.minu && model.labels[k].v == model.minv)
            return (int)k;
    return -1;
}

/* The minimum of every other basin as a small white circle with a dark
 * edge, seen on the darkest and the lightest colours alike. */
void putminima(FILE *fp, const plotmodel &model)
{
    const int global = globalbasin(model);

    for (size_t k = 0; k < model.labels.size(); k++)
        if ((int)k != global)
            fprintf(fp,
                    "<circle id=\"minimum%zu\" cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"#ffffff\" "
                    "stroke=\"#000000\" stroke-width=\"0.8\"/>\n",
                    k + 1, decimals(model.labels[k].u, 1).text, decimals(model.labels[k].v, 1).text,
                    decimals(MINIMUMR, 1).text);
}

/* The pixel of a place on the plot. */
static double xpixel(double u)
{
    return LEFT + SIDE * u / 360.0;
}
static double ypixel(double v)
{
    return TOP + SIDE - SIDE * v / 360.0;
}

/* Each basin's marker and the texts of its label, "K: P %" (or "K: P +- S
 * %") and "K", K its number in mapbasins' table. */
static std::vector<labelmark> marksof(const plotmodel &model)
{
    const int global = globalbasin(model);
    std::vector<labelmark> marks;

    for (size_t k = 0; k < model.labels.size(); k++) {
        const basinlabel &b = model.labels[k];
        char number[24];

        snprintf(number, sizeof number, "%zu", k + 1);
        marks.push_back({xpixel(b.u), ypixel(b.v), (int)k == global ? GLOBALBOX : MINIMUMBOX,
                         b.percent, std::string(number) + ": " + populationtext(b.percent, b.se),
                         number});
    }
    return marks;
}

/* What else the labels keep clear of: the saddles, and the global minimum
 * where no basin's minimum lies there. */
static std::vector<labelbox> obstaclesof(const plotmodel &model)
{
    std::vector<labelbox> boxes;
    const auto add = [&](double u, double v, double r) {
        boxes.push_back({xpixel(u) - r, ypixel(v) - r, xpixel(u) + r, ypixel(v) + r});
    };

    for (const axispoint &p : model.saddles)
        add(p.u, p.v, SADDLEBOX);
    if (globalbasin(model) < 0)
        add(model.minu, model.minv, GLOBALBOX);
    return boxes;
}

labellayout layoutof(const plotmodel &model)
{
    const labelbox frame = {LEFT, TOP, LEFT + SIDE, TOP + SIDE};

    if (!model.mode.basins)
        return {false, {}};
    return placelabels(marksof(model), obstaclesof(model), frame,
                       std::min(model.labels.size(), KEYMAX));
}

int keycolumns(const plotmodel &model, const labellayout &layout)
{
    const size_t n = std::min(model.labels.size(), KEYMAX);

    return layout.numbers ? (int)((n + KEYROWS - 1) / KEYROWS) : 0;
}

int keycolumnwidth(const plotmodel &model)
{
    return KEYCOLUMN + (model.errors ? KEYERRORROOM : 0);
}

/* Each label that found room as black text on a white plate with a dark
 * edge, a line from its marker where it stands away from it. */
void putlabels(FILE *fp, const plotmodel &model, const labellayout &layout)
{
    for (size_t k = 0; k < model.labels.size(); k++) {
        const labelplace &p = layout.places[k];

        if (!p.shown)
            continue;
        fprintf(fp, "<g id=\"label%zu\">", k + 1);
        if (p.leader)
            fprintf(fp,
                    "<line x1=\"%s\" y1=\"%s\" x2=\"%s\" y2=\"%s\" stroke=\"#000000\" "
                    "stroke-width=\"0.8\"/>",
                    decimals(p.x0, 1).text, decimals(p.y0, 1).text, decimals(p.x1, 1).text,
                    decimals(p.y1, 1).text);
        fprintf(fp,
                "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"#ffffff\" "
                "stroke=\"#333333\" stroke-width=\"0.6\"/><text x=\"%s\" y=\"%s\" "
                "font-size=\"%s\" fill=\"#000000\">",
                decimals(p.plate.left, 1).text, decimals(p.plate.top, 1).text,
                decimals(p.plate.right - p.plate.left, 1).text,
                decimals(p.plate.bottom - p.plate.top, 1).text, decimals(p.x, 1).text,
                decimals(p.y, 1).text, decimals(LABELSIZE, 0).text);
        fprintf(fp, "%zu", k + 1);
        if (!layout.numbers) {
            fputs(": ", fp);
            putlabeltext(fp, populationtext(model.labels[k].percent, model.labels[k].se).c_str());
        }
        fputs("</text></g>\n", fp);
    }
}

/* A text of the key, its end at x: markup as it is, or text from
 * putlabeltext. */
static void putkeytext(FILE *fp, int x, int y, const char *markup, const char *text)
{
    fprintf(fp, "<text x=\"%d\" y=\"%d\" font-size=\"12\" text-anchor=\"end\">%s", x, y, markup);
    putlabeltext(fp, text);
    fputs("</text>\n", fp);
}

/* The key of the numbers: each basin's number, population and the angles
 * of its minimum in the picture's view, a header over each column; the
 * basins past KEYMAX in a line below. */
void putbasinkey(FILE *fp, const plotmodel &model)
{
    const size_t n = model.labels.size(), listed = std::min(n, KEYMAX);
    double rest = 0.0;

    fprintf(fp,
            "<g id=\"basinkey\">\n<text x=\"%d\" y=\"%d\" font-size=\"12\">Basins at %s K</text>\n",
            KEYX, TOP - 14, decimals(model.mode.t, 1).text);
    /* The ends of the columns' texts: the population's wider with errors. */
    const int wide = model.errors ? KEYERRORROOM : 0;
    for (size_t k = 0; k < listed; k++) {
        const basinlabel &b = model.labels[k];
        const int x = KEYX + keycolumnwidth(model) * (int)(k / KEYROWS);
        const int y = TOP + 12 + KEYPITCH * (int)(k % KEYROWS + 1);
        char number[24];

        if (k % KEYROWS == 0) {
            putkeytext(fp, x + 30, TOP + 12, "basin", "");
            putkeytext(fp, x + 100 + wide, TOP + 12, "population", "");
            putkeytext(fp, x + 150 + wide, TOP + 12, "&#966;", "");
            putkeytext(fp, x + 200 + wide, TOP + 12, "&#968;", "");
        }
        snprintf(number, sizeof number, "%zu", k + 1);
        putkeytext(fp, x + 30, y, "", number);
        putkeytext(fp, x + 100 + wide, y, "", populationtext(b.percent, b.se).c_str());
        putkeytext(fp, x + 150 + wide, y, "", decimals(b.u + model.mode.lo, 1).text);
        putkeytext(fp, x + 200 + wide, y, "", decimals(b.v + model.mode.lo, 1).text);
    }
    for (size_t k = listed; k < n; k++)
        rest += model.labels[k].percent;
    if (listed < n) {
        fprintf(fp, "<text x=\"%d\" y=\"%d\" font-size=\"12\">and %zu more basins, ", KEYX,
                TOP + SIDE + 20, n - listed);
        putxmltext(fp, percentof(rest).text);
        fputs(" together, unnumbered here: mapbasins lists them all</text>\n", fp);
    }
    fputs("</g>\n", fp);
}
