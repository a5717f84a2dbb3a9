/*
 * The picture of how the populations of a map's basins settle as more of
 * the run behind the map is used: each basin's population from the first k
 * of its N blocks (forward) and from the last k (backward), k = 1 to N,
 * against the share k / N of the run, over a band of the population from
 * all blocks with its standard error.
 */
#ifndef CONVERGENCEPLOT_H
#define CONVERGENCEPLOT_H

#include <stdio.h>

#include <vector>

#include "analysis/basins.h"
#include "analysis/blockbasins.h"

/* The basins drawn, the first in mapbasins' order; the rest are summed in
 * a line under the legend. */
static const size_t CURVEMAX = 8;

/* A basin's populations in percent, NaN where the blocks hold no weight. */
struct convergencecurve {
    std::vector<double> forward;  /* from the first k + 1 blocks, at k */
    std::vector<double> backward; /* from the last k + 1 */
    double all, se;               /* from all blocks, and its error (NaN from fewer than 2) */
    double phi, psi;              /* its minimum, from -180 */
};

struct convergencemodel {
    int blocks;
    double t;                             /* the temperature of the basins */
    std::vector<convergencecurve> curves; /* at most CURVEMAX */
    size_t basins;                        /* of the map */
    double rest;                          /* the population of those not drawn, all blocks */
    double top, step;                     /* the population axis: 0 to top, ticks a step apart */
};

/* The model of the weights of the blocks on the cells of a's basins, at
 * the temperature t (what a's RT is of). Writes nothing. */
convergencemodel convergenceof(const basinanalysis &a, const cellblocks &cb, double t);

/* The picture of the model, of the map named name whose first line is
 * header, as SVG. */
void putconvergencesvg(FILE *fp, const char *name, const char *header, const convergencemodel &m);

#endif
