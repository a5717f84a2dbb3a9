/*
 * The picture of a model as one self-contained SVG file.
 */
#ifndef SVG_H
#define SVG_H

#include <stdio.h>

#include "plotmodel.h"
#include "text/fixedtext.h"

/* The text of v as "%.Pf", by the library's writer of exact numbers. */
struct numbertext {
    char text[FIXEDTEXT_SIZE];
};
numbertext decimals(double v, int precision);

/* A population in percent to two significant digits: "57 %", "4.3 %",
 * "0.046 %", "100 %", and "< 0.01 %" below 0.01 % (plain text, for
 * putxmltext). */
struct percenttext {
    char text[32];
};
percenttext percentof(double p);

/* A tick step of 1, 2 or 5 times a power of ten giving at most ten steps
 * over range, for the axes of every picture. */
double tickstep(double range);

/* The file's name in path, without its folders: what a picture's title
 * shows. */
const char *filepart(const char *path);

/* Writes text from the files into the picture as printable ASCII only. */
void putxmltext(FILE *fp, const char *s);

/* Writes the picture of the map name, whose first header line is header,
 * to the stream. */
void putsvg(FILE *fp, const char *name, const char *header, const plotmodel &model);

#endif
