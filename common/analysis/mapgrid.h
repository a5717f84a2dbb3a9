#ifndef MAPGRID_H
#define MAPGRID_H

#include <stdint.h>

#include <vector>

#include "analysis/failure.h"
#include "analysis/maptable.h"

/*
 * The grid of a map. Angles are periodic: a value and that value plus or
 * minus 360 degrees are one, so a map may be written from 0 to 360, from
 * -180 to 180 or from any other origin. The grid values of angle k (0 phi,
 * 1 psi) are origin[k] + i x step, i from 0 to n - 1, with one step for
 * both angles; a grid whose values lie between whole multiples of the step,
 * as the centres of a histogram's bins do, has an origin of half a step.
 */
struct mapgrid {
    double step;      /* degrees, 360 / n */
    long n;           /* grid values of each angle */
    double origin[2]; /* in [0, step) */
};

/* Grid value i of angle k, in [0, 360). */
inline double gridangle(const mapgrid &g, int k, long i)
{
    return g.origin[k] + (double)i * g.step;
}

/* How far an angle may lie from a grid value and still be on it, and how
 * close two angle values may be and still count as one, in degrees. */
const double ONGRID = 0.001;

/* Rows of a map beyond which it is refused: a bound on the memory taken,
 * some 0.5 GB of rows. */
enum { MAXROWS = 10000000 };

/* What placerows says of rows from which no step can be told: fewer than
 * two values of each angle. */
extern const char NOSTEP[];

/*
 * Finds the grid of the rows and the place i x n + j of each row on it (i
 * the index of its phi, j of its psi). The step is given when step > 0,
 * else the smallest gap between two values of one angle; the origin of
 * each angle is that of its value in the first row. An angle within 0.001
 * degrees of a grid value is on it. Fails with what is wrong, at the
 * line of the first row off the grid.
 */
failure placerows(const std::vector<maprow> &rows, double step, struct mapgrid *g,
                  std::vector<uint64_t> &place);

/* Angle k as written moved onto its grid value, in its own convention;
 * the angle itself where it lies on no grid value. */
double gridvalue(const struct mapgrid &g, int k, double angle);

#endif
