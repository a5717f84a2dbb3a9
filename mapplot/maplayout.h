/*
 * The layout of the map picture, in pixels: the plot, the colour bar, the
 * markers and the key of the basins beside the bar.
 */
#ifndef MAPLAYOUT_H
#define MAPLAYOUT_H

#include <stddef.h>

/* Picture layout in pixels; the plot shows 1.5 pixels per degree. */
static const int WIDTH = 740, HEIGHT = 700;
static const int LEFT = 80, TOP = 60, SIDE = 540;
static const int BARX = 660, BARWIDTH = 20;
/* The room of the heading, and of the line under it, which stops short of
 * the colour bar's title beside it; both are cut to fit. */
static const int HEADROOM = WIDTH - LEFT - 20, LINEROOM = BARX - LEFT - 10;

/* The markers' radii in degrees, their edges 1.2 and 0.8 wide: each
 * covers a square of its radius and half its edge, in pixels. */
static const double MINIMUMR = 2.5;
static const double GLOBALBOX = 1.5 * (4.0 + 0.6), MINIMUMBOX = 1.5 * (MINIMUMR + 0.4);
static const double SADDLEBOX = 1.5 * (2.5 + 0.3);

/* The key beside the colour bar: columns of KEYROWS basins, KEYCOLUMN
 * pixels wide, at most KEYMAX basins, the first in mapbasins' order. */
static const int KEYX = WIDTH + 10, KEYROWS = 32, KEYCOLUMN = 215, KEYPITCH = 16;
static const size_t KEYMAX = 8 * KEYROWS;
/* The room the key's population column takes besides where populations
 * carry their errors: the widest, "100.00 +- 0.00 %", is 102 pixels at 12
 * pixels, against 70 between the number's end and the population's. */
static const int KEYERRORROOM = 50;

#endif
