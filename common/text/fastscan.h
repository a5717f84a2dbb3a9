#ifndef FASTSCAN_H
#define FASTSCAN_H

#include <stdio.h>

#include <vector>

#include "text/linereader.h"
#include "text/readresult.h"

/* Reads up to n (at most 6) numbers from the start of the text as
 * sscanf(text, "%lf%lf...") reads them, and returns what it returns: the
 * number of values stored, or EOF when the text holds nothing but white
 * space. Values after the last one read are not touched. Plain decimal
 * numbers are converted by integer arithmetic where that is exact, else by
 * strtod, the conversion sscanf makes of them; anything else (hex floats,
 * inf, nan, text glued to a number, a dangling exponent) by sscanf itself,
 * so the results are the same to the bit. The
 * text must go on for LINEPAD bytes that can be read from its NUL byte on,
 * as the lines of a linereader do. */
int scanreals(const char *text, double *values, int n);

/* The line at the start of the text, which runs on past the line's newline
 * or ends in a NUL byte and the pad, as a linereader's text waiting to be
 * read does: when the line holds 1 to n numbers, all short decimals between
 * white space, before its newline (or n of them and anything but a NUL byte
 * after), stores them, puts the newline's address in *newline and returns
 * their count; else returns 0 for scanreals to read the line whole, which
 * stores again, the same, any numbers already stored. */
int scanline(const char *text, double *values, int n, const char **newline);

int readrowwhole(linereader &in, double *values, int n);

/* Reads the numbers of the next line of the reader, however long, as
 * scanreals reads them (values after the last one read keep theirs).
 * Returns their count; 0 for a line that holds something but no number (a
 * NUL byte counts as something); READ_BLANK for a line of white space
 * only; READ_END at the end of the stream; READ_ERROR, with errno set, when
 * the stream could not be read. A line of short decimals is read in place,
 * in the caller's loop; any other whole, by readrowwhole. */
inline int readrow(linereader &in, double *values, int n)
{
    const char *text = in.peek(), *newline;
    int r;

    if (text != nullptr && (r = scanline(text, values, n, &newline)) > 0) {
        in.skipline(newline);
        return r;
    }
    return readrowwhole(in, values, n);
}

/* The numbers of chosen columns of one line [text, end), a linereader's
 * line (it ends in a NUL byte and the pad): the white-space separated
 * tokens are columns 1, 2, ... and column c goes to values[slot[c - 1]]
 * where that is 0 or more; tokens past column last are not looked at, nor
 * are the others converted. A chosen token must be a number whole, as
 * strtod reads it (plain decimals by shortdecimal's integer path, exact to
 * the bit as strtod; hex floats, inf and nan too); a NUL byte in it makes it
 * none. Returns the number of columns the line has, up to last; when a
 * chosen column is no number, -c for its column c. */
int scancolumns(const char *text, const char *end, const int *slot, int last, double *values);

/* Reads the records of the rest of the stream as the loop
 *     while (fscanf(fp, "%lf%lf%lf%lf") == 4)     for a table (label false),
 *     while (fscanf(fp, "%*s%lf%lf") == 2)        for a profile (label true)
 * reads them, stopping after limit + 1 records; each record's numbers (4 or
 * 2) go to values in turn. Returns 0, or -1 with errno set when the stream
 * could not be read or memory ran out. */
int scanrecords(FILE *fp, bool label, long limit, std::vector<double> &values);

#endif
