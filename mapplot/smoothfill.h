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

#endif
