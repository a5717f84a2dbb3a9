#ifndef BASINS_H
#define BASINS_H

#include <stddef.h>

#include <vector>

#include "analysis/gridplaces.h"
#include "analysis/mapgrid.h"
#include "analysis/maptable.h"

/* One cell of the grid that holds data: the row it keeps. */
struct gridcell {
    long i, j; /* phi and psi index, 0 to n - 1 */
    double energy, fourth;
    bool hasfourth;
    int basin; /* final basin, numbered from 0 in the order of their minima */
};

struct basin {
    size_t minimum; /* cell of its minimum */
    long cells;     /* cells it holds */
    double weight;  /* sum of its cells' thermal weights */
    /* the same measured from its own minimum, at least 1: what is left of
     * the weight where the plain one underflows */
    long double ownweight;
    /* sum of (E - Eown) x own weight over its cells, Eown the energy of its
     * minimum, of the same terms as ownweight: its mean energy over its
     * thermal weights is Eown + ownenergy / ownweight, with nothing
     * underflowing however far it lies above the lowest cell */
    long double ownenergy;
    /* sum of weight x fourth over its cells with a fourth number, and of
     * their weights, both measured from the first of those cells (its
     * minimum, when that has one) */
    double fourthw, fourthwt;
    bool barrier;      /* whether it has a way out */
    double saddle;     /* the energy of the saddle cell of its first way out */
    size_t saddlecell; /* that cell */
    int to;            /* the basin across it */
};

/* The saddle between two basins that touch: the first, in the order of the
 * cells, of the higher cells of the neighbouring pairs across them. */
struct basinsaddle {
    int a, b; /* the two basins, a < b */
    size_t cell;
};

/* The basins of a map, on its grid. */
struct basinanalysis : mapgrid {
    double rt;                         /* RT, kcal/mol */
    double emin;                       /* lowest cell energy */
    std::vector<gridcell> cells;       /* by energy, then phi index, then psi index */
    std::vector<basin> basins;         /* in the order of their minima */
    std::vector<basinsaddle> touching; /* by a, then b */
    double weight, fourthw, fourthwt;  /* the same sums over the whole map, from Emin */
};

/*
 * Places the rows on their grid and finds the basins of the map: the grid
 * (step > 0 sets its step, see placerows), the cells (a cell given twice
 * keeps the lower energy, the earlier row on a tie), raw basins by steepest descent over the 8
 * periodic neighbours, saddles between them, and basins merged by the elder rule where a minimum
 * dies with a persistence below threshold. On a plateau (neighbouring cells of one energy) a cell
 * with a lower neighbour descends to the first of its lowest neighbours, and any other cell to
 * the first of its plateau neighbours one step nearer to such a cell; a plateau without a lower
 * neighbour is one minimum, at its first cell. Weights are exp(-(E - Emin)/RT) at the temperature
 * t, summed in the order of the cells; a basin's own weights and those of its fourth numbers have
 * for Emin the first of its cells (with a fourth number). Fails with what is wrong with the map,
 * at the line at fault (0 for none).
 */
failure findbasins(const std::vector<maprow> &rows, double step, double threshold, double t,
                   struct basinanalysis *a);

/* The weights of findbasins at the temperature t, anew: the basins depend
 * on the energies and the threshold only. */
void weighbasins(double t, struct basinanalysis *a);

/* The cells of a by their grid places i x n + j: the index of the cell at
 * each place that holds one. */
gridplaces cellplaces(const struct basinanalysis &a);

/* The cell nearest to the angles phi and psi (degrees, any convention),
 * periodic in both; the first in the order of the cells on a tie. */
size_t nearestcell(const struct basinanalysis &a, double phi, double psi);

/*
 * The path over the 8 periodic neighbours, through cells only, from cell
 * from to cell to whose highest energy is lowest; of those, the one of
 * fewest steps; of those, the one of the lowest exact sum of energies; of
 * those, the first when the sequences of their cells (numbered in the order
 * of the cells) are compared element by element. Returns false where no
 * path joins them, else the cells of the path, from first to last.
 */
bool findpath(const struct basinanalysis &a, size_t from, size_t to, std::vector<size_t> *path);

/* The first part of findbasins, for a caller that needs no basins: the
 * step, the grid and the cells, with the same refusals, but the cells by
 * place (phi index, then psi index), each of basin 0, and no basins. */
failure findcells(const std::vector<maprow> &rows, double step, struct basinanalysis *a);

#endif
