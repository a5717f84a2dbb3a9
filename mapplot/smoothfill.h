/*
 * The map's fill of --smooth: the colour at a point of the plot is that of
 * the value interpolated bilinearly between the four grid values around
 * it, drawn as the squares of a grid finer than the map's.
 */
#ifndef SMOOTHFILL_H
#define SMOOTHFILL_H

#include <stdio.h>

#include "plotmodel.h"

/* The fill, in place of the cells' squares: the squares of the finer grid,
 * each of the colour at its centre, a run of one colour along phi as one
 * <rect>. The energy above the minimum, or with -r the rotation, is
 * interpolated between the four grid values around a point (two on a grid
 * line, one on a grid value); where one of them is missing (a cell without
 * a row, or with -r one on spinfuse's plateau, which holds no rotation) the
 * point takes the colour of its nearest grid value: the plateau's fill
 * where that is on the plateau, none (the pattern of no data under the
 * fill) where it has no row. */
void putsmooth(FILE *fp, const plotmodel &model);

/* What the fill shows at a point: no data, the plateau, or the colour of
 * the value. */
struct smoothvalue {
    enum { NODATA, PLATEAU, VALUE } kind;
    double value;
};

/* What the fill shows at u along phi and v along psi, in degrees from the
 * axes' first angle (0 to 360); the nearest grid value of a point halfway
 * between two is the later. With rotation the rotation, else the energy. */
smoothvalue smoothat(const grid &g, bool rotation, double u, double v);

#endif
