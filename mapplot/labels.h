/*
 * Where the labels of the basins go in a map's picture: each label a text
 * on a plate (its box with some padding) beside the marker of its basin's
 * minimum, wholly inside the plot, overlapping no other plate and no
 * marker. Nothing here writes.
 */
#ifndef LABELS_H
#define LABELS_H

#include <stddef.h>

#include <string>
#include <vector>

/* A box in pixels, y downwards. */
struct labelbox {
    double left, top, right, bottom;
};

/* A basin's marker and the texts of its label. */
struct labelmark {
    double x, y;        /* the marker's centre */
    double radius;      /* half the side of the square it covers, its edge included */
    double percent;     /* the basin's population: the largest is placed first */
    std::string full;   /* its number and population */
    std::string number; /* its number alone */
};

/* Where a label went. */
struct labelplace {
    bool shown;  /* it found room in the plot */
    double x, y; /* the start of the text's baseline */
    labelbox plate;
    bool leader;   /* a line joins the plate to the marker: */
    double x0, y0; /* from the marker's edge */
    double x1, y1; /* to the point of the plate nearest to the marker */
};

struct labellayout {
    bool numbers;                   /* the numbers alone, the populations in a key */
    std::vector<labelplace> places; /* one a mark, in the order of the marks */
};

/* The labels' text: DejaVu Sans of this size in pixels, its box from 0.93
 * of it above the baseline to 0.24 below. */
static const double LABELSIZE = 13.0;

/* The width of the text in DejaVu Sans of the size, a little more than the
 * browser lays out: the advance widths of its characters (a plus-minus sign
 * as wide as "+") and a margin of 0.05 em. */
double labelwidth(const std::string &text, double size);

/*
 * The labels of the marks inside the frame, clear of the marks and of the
 * boxes others (the saddles'). The basins are taken by population, largest
 * first, each trying the 8 places around its marker, then the same farther
 * out. If every full label finds a place, they are the picture; otherwise
 * the first numbered marks get their number alone, by the same search,
 * and a number that finds no place there the nearest free place in the
 * whole plot whose line to the marker crosses no other plate, with that
 * line; one that finds none is not shown.
 */
labellayout placelabels(const std::vector<labelmark> &marks, const std::vector<labelbox> &others,
                        const labelbox &frame, size_t numbered);

#endif
