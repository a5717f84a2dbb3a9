#ifndef BLOCKBASINS_H
#define BLOCKBASINS_H

#include <stddef.h>

#include <vector>

#include "analysis/basins.h"
#include "analysis/failure.h"

/*
 * What the basins of a map give when the samples behind the map are weighed
 * anew: in one block of the run, in several, or in all of them. The basins,
 * their minima, saddles and paths stay those of the map; each figure is
 * computed from the weights of the samples on its cells. A figure is NaN
 * where the weights do not define it (a basin with no weight in the block,
 * a saddle cell without samples).
 */

/* The weights of a run on the cells of a map: cell c (in the order of
 * a.cells) in block k at c x blocks + k. */
struct cellblocks {
    int blocks = 0;
    std::vector<double> w;
};

/*
 * Places rows of weights by block (row r's angles phi[r] and psi[r], its
 * weights at r x blocks) on the cells of a; cells no row names weigh 0.
 * Fails at line[r] of a row that lies on no cell of the map:
 * "PHI PSI is no cell of MAP", the angles as %g writes them and MAP the
 * name given; and at a second row of one cell, "PHI PSI is a cell given
 * twice" (a map's repeated edge, 360 beside 0, is one cell).
 */
failure placeblocks(const basinanalysis &a, const std::vector<double> &phi,
                    const std::vector<double> &psi, const std::vector<long> &line,
                    const std::vector<double> &weights, int blocks, const char *map,
                    cellblocks *cb);

/* Each cell's weight summed over the blocks from first to last - 1. */
std::vector<double> blocksum(const cellblocks &cb, int first, int last);

/* Each cell's weight in block k. */
std::vector<double> blockof(const cellblocks &cb, int k);

/* The figures of each basin from weights w of the cells, at the RT of a. */
struct basinfigures {
    std::vector<double> population; /* its share of the weight */
    /* -RT ln(p / p[most]), most the basin given (the most populated of the
     * map as a whole), so that every block measures from the same one */
    std::vector<double> freeenergy;
    /* -RT ln(w(saddle cell) / w(minimum cell)), for a basin with a way out */
    std::vector<double> barrier;
    /* the fourth number over the weights of its cells with one */
    std::vector<double> fourth;
};

basinfigures figuresof(const basinanalysis &a, const std::vector<double> &w, int most);

/* The heights of a path of cells of a over weights w: -RT ln(w(top) /
 * w(first)) forward and -RT ln(w(top) / w(last)) back, top its highest cell
 * on the map; NaN unless every cell of the path holds weight. */
struct pathfigures {
    double forward, back;
};

pathfigures pathfiguresof(const basinanalysis &a, const std::vector<size_t> &path,
                          const std::vector<double> &w);

#endif
