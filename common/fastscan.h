#ifndef FASTSCAN_H
#define FASTSCAN_H

/* Reads up to n (at most 6) numbers from the start of the text as
 * sscanf(text, "%lf%lf...") reads them, and returns what it returns: the
 * number of values stored, or EOF when the text holds nothing but white
 * space. Values after the last one read are not touched. Plain decimal
 * numbers are converted by std::from_chars; anything else (hex floats,
 * inf, nan, text glued to a number, a dangling exponent, a value out of
 * range) by sscanf itself, so the results are the same to the bit. */
int scanreals(const char *text, double *values, int n);

#endif
