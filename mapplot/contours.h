/*
 * The contour lines of the energy on the picture's grid, by marching
 * squares: a point is inside the contour of a level when its energy above
 * the minimum is below the level.
 */
#ifndef CONTOURS_H
#define CONTOURS_H

#include <stddef.h>

#include <vector>

#include "plotmodel.h"

/* Where a contour crosses an edge of the grid. */
struct contourpoint {
    double along;  /* the coordinate along the edge, in degrees */
    long across;   /* the position of the other coordinate on the picture's grid */
    bool alongphi; /* the edge runs along phi: the point is (along, across) */
};

/* The contour of one level: segments from points[from] to points[to], in
 * the order of the squares (phi index, then psi index); a point that two
 * squares share is one point. No segment is without length. */
struct contourline {
    struct segment {
        size_t from, to;
    };
    std::vector<contourpoint> points;
    std::vector<segment> segments;
};

/* The contours of the levels 1 to levels of a grid. */
class contourtracer
{
  public:
    contourtracer(const grid &g, int levels);
    contourline trace(int level) const;

    /* A square whose four corners hold points, named by its corner (i, j). */
    struct square {
        int i, j;
    };

  private:
    const grid &g_;
    /* The squares that the contours cross, level by level: a contour
     * crosses a square when the lowest energy of its corners lies below the
     * level and the highest at it or above. Those of level L are
     * squares_[first_[L]] up to squares_[first_[L + 1]]. */
    std::vector<size_t> first_;
    std::vector<square> squares_;
};

#endif
