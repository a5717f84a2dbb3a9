/*
 * The picture's model: the map on the picture's grid, the colour scale, the
 * contour levels and the marks drawn over them, made from the rows of a map
 * and what the command line asks for. Nothing here writes.
 */
#ifndef PLOTMODEL_H
#define PLOTMODEL_H

#include <stddef.h>

#include <string>
#include <vector>

#include "analysis/basins.h"
#include "analysis/blockbasins.h"
#include "analysis/maptable.h"
#include "analysis/thermal.h"

/* The finest grid drawn: 0.5 degrees, 721 x 721 squares. */
static const long FINESTGRID = 720;
static const double EDEFAULT = 10.0;    /* default top of the energy scale, kcal/mol */
static const double LODEFAULT = -180.0; /* the axes' first angle without --range */
static const double EMAXLIMIT = 100.0;
static const double ORMAXLIMIT = 100000.0;
/* The lowest top of the scale of a map of standard errors, given or not:
 * the scale of a map whose errors are all below it, or 0, ends there. */
static const double ERRORMAXLOW = 0.01;

/* How the map is drawn: as a command line without options asks. */
struct plotmode {
    int rotation = 0;      /* 0: plot the energy, 1: plot the optical rotation */
    bool free = false;     /* the map's values are free energies, as its column line says */
    bool error = false;    /* the standard errors of free energies, drawn as they are */
    double max = EDEFAULT; /* top of the colour scale */
    int maxgiven = 0;      /* the maximum came from the command line */
    double lo = LODEFAULT; /* the first angle of both axes: -180 or 0 */
    int basins = 0;        /* outline the basins */
    double barrier = 0.5;  /* their threshold, kcal/mol */
    double t = TDEFAULT;   /* and temperature */
    int path = 0;          /* draw a path between two basins */
    int smooth = 0;        /* fill between the grid values by bilinear interpolation */
};

struct colourstop {
    int r, g, b;
};

/* The grey of the cells on spinfuse's plateau, which hold no rotation. */
static const char PLATEAUFILL[] = "#9e9e9e";

/* Evenly spaced stops from the value low to the value high. */
struct colourscale {
    const colourstop *stops;
    int n;
    double low, high;
};

/* A step of 1, 2 or 5 times a power of ten, above 0, giving at most ten
 * steps over range > 0 (a tenth of range, rounded up to such a step). */
double nicestep(double range);

/* v rounded up to a multiple of step, v itself where it is one but for
 * rounding. */
double uptostep(double v, double step);

/* The colour of value on the scale; values beyond it take the colour of its
 * end. */
colourstop colourof(const colourscale &scale, double value);

/* The map on the picture's grid: along axis a (0 phi, 1 psi), m[a]
 * positions one step apart, position k at place(a, k) degrees from the
 * axes' first angle lo. They run from the last grid value at or before lo
 * to the first at or after lo + 360, so that the squares between them
 * cover the plot: a grid value at lo stands at 0 and again at 360 (m = n +
 * 1); on a grid that lies between (bin-centred, or of any other origin) the
 * first and the last position lie outside the plot, repeating the last and
 * the first grid value inside it (m = n + 2). The map is periodic. */
struct grid {
    long m[2];
    double step;
    double first[2];              /* the place of position 0: 0, or in (-step, 0) */
    std::vector<double> energy;   /* energy above the minimum; of an error map, the error */
    std::vector<char> has;        /* the cell holds a row */
    std::vector<double> rotation; /* with -r only */
    std::vector<char> plateau;    /* with -r only */
    std::vector<int> basin;       /* with --basins only */
    long holes;                   /* cells of the map without a row */

    /* The element of position (k, l). */
    size_t at(long k, long l) const
    {
        return (size_t)(k * m[1] + l);
    }
    /* The place of position k, or of a point k steps from position 0. */
    double place(int axis, double k) const
    {
        return first[axis] + k * step;
    }
};

/* A basin's minimum, where it lies on the axes (degrees from their first
 * angle), labelled with the basin's population in percent and, from the
 * blocks of a run, its standard error in percent (NaN without one). */
struct basinlabel {
    double u, v, percent, se;
};

/* A place on the axes, degrees from their first angle. */
struct axispoint {
    double u, v;
};

struct plotmodel {
    plotmode mode; /* the maximum set, with -r, from the rotations */
    grid g;
    colourscale scale;
    int levels;                     /* contours at 1, 2, ... levels kcal/mol above the minimum */
    mapminimum min;                 /* the first row of the lowest energy */
    mapminimum largest;             /* of an error map: the first row of the largest error */
    double largestu, largestv;      /* where it lies on the axes */
    double scalestep;               /* of an error map: the colour bar's tick step */
    double minu, minv;              /* where it lies on the axes */
    bool plateaukey;                /* some cell is on spinfuse's plateau */
    std::vector<basinlabel> labels; /* with --basins only */
    bool errors = false;            /* the labels' populations are from blocks, with errors */
    std::vector<axispoint> saddles; /* with --basins: each basin's saddle, each cell once */
    /* With --path: its cells' places, in pieces split where a step crosses
     * an edge of the view; a piece's first and last point lie beyond the
     * edge where a step crosses it, one step from the cell on the other
     * side. */
    std::vector<std::vector<axispoint>> path;
    int pathfrom, pathto; /* the basins at its ends, from 0 */
};

/* Makes the model of the rows, with the analysis it is made from (its
 * basins where the mode asks for basins or a path). Fails with why the map
 * is not drawn, at the line it concerns (0 for the whole map). */
failure makemodel(const std::vector<maprow> &rows, const plotmode &mode, plotmodel *model,
                  struct basinanalysis *analysis);

/* Adds the path of the cells of the analysis to the model. */
void addpath(const struct basinanalysis &analysis, const std::vector<size_t> &cells,
             plotmodel *model);

/* A basin's population from the weights summed over all blocks, and its
 * standard error over the blocks alone (see blockerror), as fractions. */
struct blockpopulation {
    double all, se;
};

/* Each basin's, in the order of a.basins. */
std::vector<blockpopulation> blockpopulations(const struct basinanalysis &a, const cellblocks &cb);

/* The populations of the labels from the weights of the blocks on the cells:
 * each basin's from the weights summed over all blocks, with its standard
 * error over the blocks alone, in each block with weight on the map (a
 * basin without weight in it has a population of 0 there); from fewer than
 * two such blocks, a basin keeps the map's population, without an error. */
void addblocks(const struct basinanalysis &analysis, const cellblocks &cb, plotmodel *model);

#endif
