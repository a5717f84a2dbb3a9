#ifndef POPCONSOLE_H
#define POPCONSOLE_H

#include <stdio.h>

/* The start of a run of gridpop or torsionpop on the console: the
 * temperature (with the given decimals) and the two file names, each line
 * followed by an empty one; then the input is opened and its info line is
 * read into info (at most size - 1 characters kept) and shown as "INFO:".
 * Returns the input, or NULL after fileopen's message. */
FILE *openpopulation(double t, int decimals, const char *input, const char *output, char *info,
                     unsigned size);

#endif
