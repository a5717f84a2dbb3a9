/*
 * The tree of a map's basins: each basin a leaf from its minimum's energy up
 * to where it merges, two branches joined at the energy of the lowest saddle
 * between them, the group of the higher minimum merging into that of the
 * lower, and the last branch up to the top of the energy axis; the leaves in
 * an order in which no lines cross.
 */
#ifndef TREEPLOT_H
#define TREEPLOT_H

#include <stdio.h>

#include <vector>

#include "analysis/basins.h"
#include "analysis/maptable.h"
#include "plotmodel.h"

/* A leaf or a branch: a vertical line at place x (0, 1, ... for the
 * leaves) from energy low to energy high, kcal/mol above the minimum. */
struct treebranch {
    double x, low, high;
    int basin, other; /* a leaf's basin (other -1), or the two touching basins
                       * whose saddle a branch starts at, from 0 */
    int left, right;  /* a branch's two parts; -1 for a leaf */
    int parent;       /* -1 for a root */
};

struct treemodel {
    std::vector<treebranch> branches; /* the leaves first, in the order of the basins */
    std::vector<int> order;           /* the basins from left to right */
    std::vector<double> percent;      /* each basin's population */
    double top, step;                 /* the energy axis: 0 to top, a tick every step */
    double barrier, t;
    bool free; /* the energies are free energies */
};

/* The tree of the basins of the analysis. Returns false where its energy
 * axis would reach beyond a double (see AXISBEYOND). */
bool maketree(const basinanalysis &a, double barrier, double t, treemodel *model);

/* Writes the picture of the tree of the map name, whose first header line
 * is header, to the stream. */
void puttreesvg(FILE *fp, const char *name, const char *header, const treemodel &model);

/* The tree of the map of the rows: its basins found as mapbasins finds
 * them with the mode's threshold and temperature. Fails with why it is not
 * drawn, at the line it concerns (0 for the whole map). */
failure treeofrows(const std::vector<maprow> &rows, const plotmode &mode, treemodel *model);

#endif
