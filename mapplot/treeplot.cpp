/*
 * Turns a map's basins and the saddles between them into a tree of energies and draws it as an SVG
 * picture. treeofrows has the rows sorted into basins, and maketree joins these from the lowest
 * saddle up, then lets placetree set positions and the axis. puttreesvg later draws the finished
 * model without changing it. Basin b is also branch b, because the leaves are made first and
 * joined branches are appended after them; positions, populations and labels all rely on this.
 */
#include "treeplot.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <numeric>

#include "analysis/unionfind.h"
#include "fonttext.h"
#include "svgtext.h"

/* Picture layout in pixels. */
static const int LEFT = 90, TOP = 60, PLOTH = 400, GAP = 72, MINWIDTH = 520;

/* The saddles between touching basins from the lowest: the cells are in
 * the order of their energies. */
static std::vector<basinsaddle> merging(const basinanalysis &a)
{
    std::vector<basinsaddle> m = a.touching;

    // Stable, so that saddles in the same cell keep their order in touching, and the same input
    // gives the same tree.
    std::stable_sort(m.begin(), m.end(),
                     [](const basinsaddle &p, const basinsaddle &q) { return p.cell < q.cell; });
    return m;
}

/* Leaves at 0, 1, ... in the order, each branch halfway between its parts
 * (made after them); the axis reaches a step above the highest energy.
 * Returns false where that lies beyond a double. */
static bool placetree(treemodel *model)
{
    std::vector<treebranch> &br = model->branches;
    double highest = 0.0;

    for (size_t k = 0; k < model->order.size(); k++)
        br[(size_t)model->order[k]].x = (double)k;
    // One pass is enough: the parts of a branch stand before it in the list, so their x is already
    // final.
    for (treebranch &b : br) {
        if (b.left >= 0)
            b.x = (br[(size_t)b.left].x + br[(size_t)b.right].x) / 2;
        highest = fmax(highest, b.low);
    }
    if (!isfinite(highest))
        return false;
    // At least 1, as tickstep requires, even where all the energies are 0.
    model->step = tickstep(fmax(highest, 1.0));
    // Always beyond the highest energy, so that a root has a visible stem: 12 gives a step of 2
    // and a top of 14, and 10 gives a step of 1 and a top of 11.
    model->top = model->step * (floor(highest / model->step) + 1);
    if (!isfinite(model->top))
        return false;
    for (treebranch &b : br)
        b.high = b.parent >= 0 ? br[(size_t)b.parent].low : model->top;
    return true;
}

// Expects a model with no branches, percentages or order yet, since node[b] = b holds only if the
// first leaf becomes branch 0. With saddles 0-1 at 2, 1-2 at 3 and 0-2 at 4, basins 0 and 1 join
// as branch 3, branch 3 and basin 2 as branch 4, and the last saddle is passed over.
bool maketree(const basinanalysis &a, double barrier, double t, treemodel *model)
{
    const size_t n = a.basins.size();
    /* The components of the basins, each named by its lowest basin (the
     * basins are in the order of their minima). */
    unionfind up(n);
    // For each component, under its lowest basin, the branch now at its top and its leaves from
    // left to right.
    std::vector<int> node(n);
    std::vector<std::vector<int>> leaves(n);

    model->barrier = barrier;
    model->t = t;
    for (size_t b = 0; b < n; b++) {
        const basin &s = a.basins[b];

        model->branches.push_back(
            {0.0, a.cells[s.minimum].energy - a.emin, 0.0, (int)b, -1, -1, -1, -1});
        model->percent.push_back(100.0 * s.weight / a.weight);
        node[b] = (int)b;
        leaves[b].push_back((int)b);
    }
    for (const basinsaddle &saddle : merging(a)) {
        const int p = (int)up.find((size_t)saddle.a), q = (int)up.find((size_t)saddle.b);
        const int elder = std::min(p, q), younger = std::max(p, q);

        // A lower saddle, or an equal one earlier in the order, has already joined these two.
        if (elder == younger)
            continue;
        const int m = (int)model->branches.size();
        model->branches.push_back({0.0, a.cells[saddle.cell].energy - a.emin, 0.0, saddle.a,
                                   saddle.b, node[(size_t)elder], node[(size_t)younger], -1});
        model->branches[(size_t)node[(size_t)elder]].parent = m;
        model->branches[(size_t)node[(size_t)younger]].parent = m;
        node[(size_t)elder] = m;
        // node and leaves are kept under elder, so find must name the joined component by it from
        // here on.
        up.join((size_t)younger, (size_t)elder);
        std::vector<int> &to = leaves[(size_t)elder];
        // Whole runs of leaves are appended, which keeps each subtree's leaves side by side and
        // its branches from crossing.
        to.insert(to.end(), leaves[(size_t)younger].begin(), leaves[(size_t)younger].end());
        leaves[(size_t)younger].clear();
    }
    // Components that no saddle joins stay separate trees next to each other, each with a root
    // reaching the top of the axis.
    for (size_t b = 0; b < n; b++)
        if (up.find(b) == b)
            model->order.insert(model->order.end(), leaves[b].begin(), leaves[b].end());
    return placetree(model);
}

/* Room for the leaves; the title and the line under it are cut to fit. */
static int widthof(const treemodel &model)
{
    // Five leaves need 490 pixels and get the minimum of 520; six get 562.
    return std::max(MINWIDTH, LEFT + GAP * (int)model.order.size() + 40);
}

static double xof(double place)
{
    // place may be fractional for a joined branch: leaf 0 stands at 126, leaf 1 at 198, and their
    // branch at 162.
    return LEFT + GAP / 2.0 + GAP * place;
}

static double yof(const treemodel &model, double energy)
{
    return TOP + PLOTH - scaledby(PLOTH, energy, model.top);
}

/* The energy axis, a tick every step. */
static void puttreeaxis(FILE *fp, const treemodel &model)
{
    fprintf(fp, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#000000\"/>\n", LEFT, TOP,
            LEFT, TOP + PLOTH);
    putenergyticks(fp, LEFT, TOP + PLOTH, PLOTH, model.top, model.step);
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\" "
            "transform=\"rotate(-90 %d %d)\">%s (kcal/mol)</text>\n",
            LEFT - 50, TOP + PLOTH / 2, LEFT - 50, TOP + PLOTH / 2,
            abovetheminimum(model.free, false));
}

/* The leaves and branches, the bars that join them, and under each leaf
 * its basin's number and population. */
static void putbranches(FILE *fp, const treemodel &model)
{
    const std::vector<treebranch> &br = model.branches;

    fputs("<g stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"square\">\n", fp);
    for (const treebranch &b : br) {
        const numbertext x = decimals(xof(b.x), 1);

        fprintf(fp, "<line ");
        if (b.left < 0)
            fprintf(fp, "id=\"leaf%d\" ", b.basin + 1);
        fprintf(fp, "x1=\"%s\" y1=\"%s\" x2=\"%s\" y2=\"%s\"/>\n", x.text,
                decimals(yof(model, b.low), 1).text, x.text, decimals(yof(model, b.high), 1).text);
        // The bar lies at the saddle's energy, where the stems of both parts end, since their high
        // is this low.
        if (b.left >= 0) {
            const numbertext y = decimals(yof(model, b.low), 1);

            fprintf(fp, "<line id=\"saddle%d-%d\" x1=\"%s\" y1=\"%s\" x2=\"%s\" y2=\"%s\"/>\n",
                    b.basin + 1, b.other + 1, decimals(xof(br[(size_t)b.left].x), 1).text, y.text,
                    decimals(xof(br[(size_t)b.right].x), 1).text, y.text);
        }
    }
    fputs("</g>\n", fp);
    for (size_t k = 0; k < model.order.size(); k++) {
        const int b = model.order[k];
        const numbertext x = decimals(xof((double)k), 1);

        fprintf(fp,
                "<text x=\"%s\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\">%d</text>\n"
                "<text x=\"%s\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\">",
                x.text, TOP + PLOTH + 20, b + 1, x.text, TOP + PLOTH + 38);
        // Escaped because a small population reads "< 0.01 %".
        putxmltext(fp, percentof(model.percent[(size_t)b]).text);
        fputs("</text>\n", fp);
    }
}

void puttreesvg(FILE *fp, const char *path, const char *header, const treemodel &model)
{
    const char *name = filepart(path);
    const int width = widthof(model), height = TOP + PLOTH + 84;

    fprintf(fp,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
            "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, sans-serif\">\n<title>Basins and "
            "saddles: ",
            width, height, width, height);
    putxmltext(fp, name);
    fprintf(fp,
            "</title>\n<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n"
            "<text x=\"%d\" y=\"24\" font-size=\"16\">",
            width, height, LEFT);
    const double room = width - LEFT - 20;
    // Cut to the room before it is escaped, so that no character reference is split; the title
    // element above keeps the full name.
    putxmltext(fp, fittext(("Basins and saddles: " + std::string(name)).c_str(), 16, room).c_str());
    fprintf(fp, "</text>\n<text x=\"%d\" y=\"42\" font-size=\"12\" fill=\"#555555\">", LEFT);
    putxmltext(fp, fittext(header, 12, room).c_str());
    fputs("</text>\n", fp);
    puttreeaxis(fp, model);
    putbranches(fp, model);
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"12\">Basins merged below a barrier of %s "
            "kcal/mol; populations at %s K</text>\n</svg>\n",
            LEFT, height - 14, decimals(model.barrier, 2).text, decimals(model.t, 1).text);
}

failure treeofrows(const std::vector<maprow> &rows, const plotmode &mode, treemodel *model)
{
    basinanalysis a;

    if (rows.empty())
        return {"no data rows"};
    if (failure f = findbasins(rows, 0.0, mode.barrier, mode.t, &a))
        return f;
    model->free = mode.free;
    // On failure the model is only partly filled and must not be drawn.
    if (!maketree(a, mode.barrier, mode.t, model))
        return {AXISBEYOND};
    return {};
}
