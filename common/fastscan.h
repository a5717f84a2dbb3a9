#ifndef FASTSCAN_H
#define FASTSCAN_H

#include <stdio.h>

#include <vector>

/* Reads up to n (at most 6) numbers from the start of the text as
 * sscanf(text, "%lf%lf...") reads them, and returns what it returns: the
 * number of values stored, or EOF when the text holds nothing but white
 * space. Values after the last one read are not touched. Plain decimal
 * numbers are converted by std::from_chars; anything else (hex floats,
 * inf, nan, text glued to a number, a dangling exponent, a value out of
 * range) by sscanf itself, so the results are the same to the bit. The
 * text must go on for LINEPAD bytes that can be read from its NUL byte on,
 * as the lines of a linereader do. */
int scanreals(const char *text, double *values, int n);

/* Reads the records of the rest of the stream as the loop
 *     while (fscanf(fp, "%lf%lf%lf%lf") == 4)     for a table (label false),
 *     while (fscanf(fp, "%*s%lf%lf") == 2)        for a profile (label true)
 * reads them, stopping after limit + 1 records; each record's numbers (4 or
 * 2) go to values in turn. Returns 0, or -1 with errno set when the stream
 * could not be read or memory ran out. */
int scanrecords(FILE *fp, bool label, long limit, std::vector<double> &values);

#endif
