/*
 * The texts of every picture: numbers, populations, colours, the file's
 * name, text from the files, and the ticks of its axes.
 */
#ifndef SVGTEXT_H
#define SVGTEXT_H

#include <stdio.h>

#include <string>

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

/* A population in percent with its standard error from the blocks of a
 * run, p and se in percent, as "P +- S %", the "+-" the plus-minus sign in
 * UTF-8 (for putlabeltext): the error to two significant digits where its first is 1,
 * else to one, the population to the same decimal place ("52 +- 3 %",
 * "2.8 +- 0.4 %", "45.1 +- 1.4 %", "50 +- 30 %"). A label shows no
 * finer place than hundredths of a percent: an error below 0.05 % is
 * rounded there ("52.35 +- 0.03 %"; below 0.005 %, "0.00"). An error of 0
 * exactly, blocks that all agree, reads "+- 0" after the population as
 * percentof writes it, or after 0 where none of them holds the basin. */
struct estimatetext {
    char text[64];
};
estimatetext percentwitherror(double p, double se);

/* A population in percent as a label writes it: with its standard error
 * se where it has one (percentwitherror), else as percentof writes it. */
std::string populationtext(double p, double se);

/* A tick step of 1, 2 or 5 times a power of ten giving at most ten steps
 * over range, for the axes of every picture: range is finite and at least
 * 1. */
double tickstep(double range);

/* The decimals of a step of 1, 2 or 5 times a power of ten: 0 from 1 up,
 * 2 for 0.01 to 0.05. */
int stepplaces(double step);

/* A value on an axis of ticks a step apart (1, 2 or 5 times a power of
 * ten) to the decimals of the step, the zeros at their end left out: "0.4"
 * on an axis of 0.05 steps, "0.15", "2". */
std::string steptext(double v, double step);

/* a * b / c, computed in that order, as the pictures always have: but as
 * a * (b / c) where a * b is beyond a double, which for b / c from -1 to 1
 * always gives a finite number. */
double scaledby(double a, double b, double c);

/* Why the energy axis of a profile or a tree is not drawn: its top, a
 * whole number of ticks above 0 kcal/mol, would lie beyond a double. */
extern const char AXISBEYOND[];

/* The ticks of an upright axis of energies or populations standing at x =
 * left, 0 at pixel y = bottom and top height pixels above it, one every
 * step (1, 2 or 5 times a power of ten), each labelled to its left as
 * steptext writes it; top is a finite multiple of step, at most ten steps
 * or so. */
void putenergyticks(FILE *fp, int left, int bottom, int height, double top, double step);

/* What a map's values show above its minimum, a free energy or an energy,
 * for a title where capital, within a sentence where not. */
const char *abovetheminimum(bool free, bool capital);

/* "#%02x%02x%02x" of a colour, to out (8 bytes). */
void colourtext(const colourstop &c, char *out);

/* The file's name in path, without its folders: what a picture's title
 * shows. */
const char *filepart(const char *path);

/* Writes text from the files into the picture as printable ASCII only. */
void putxmltext(FILE *fp, const char *s);

/* Writes a text made here, as putxmltext does but for the plus-minus sign,
 * which it writes as the character reference "&#177;". */
void putlabeltext(FILE *fp, const char *s);

#endif
