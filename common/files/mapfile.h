#ifndef MAPFILE_H
#define MAPFILE_H

#include <stdio.h>

#include <vector>

#include "analysis/failure.h"
#include "analysis/mapgrid.h"
#include "analysis/maptable.h"
#include "text/fastscan.h"
#include "text/linereader.h"

/* A map file: two header lines, which hold anything, then rows of phi,
 * psi, the energy and maybe a fourth number, up to a line of white space
 * only or the end. */

/* Drops the two header lines. */
void skipmapheader(linereader &in);

/* Reads the next line as a map row: its numbers go to phi, psi, energy and
 * fourth in turn, and those after the last one read keep their values.
 * Returns the number of values read; READ_END for a line of white space
 * only and at the end of the file (a line that holds anything else, a NUL
 * byte included, is no end of the data even when no number can be read
 * from it); READ_ERROR, with errno set, when the row could not be read. */
inline int readmaprow(linereader &in, double *phi, double *psi, double *energy, double *fourth)
{
    double v[4] = {*phi, *psi, *energy, *fourth};
    int r = readrow(in, v, 4);

    *phi = v[0];
    *psi = v[1];
    *energy = v[2];
    *fourth = v[3];
    return r == READ_BLANK ? READ_END : r;
}

/* Reads the next data row into *row; a row of three has a fourth number of
 * 0, one of five or more the first four. Returns the number of values read
 * (at most six), READ_END for a line of white space only and at the end of
 * the file, READ_SHORT, or READ_ERROR with errno set; *row is changed only
 * for a row. */
inline int readmapline(linereader &in, maprow *row)
{
    double v[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int r = readrow(in, v, 6);

    if (r == READ_BLANK || r == READ_END)
        return READ_END;
    if (r == READ_ERROR)
        return r;
    if (r < 3)
        return READ_SHORT;
    *row = {v[0], v[1], v[2], v[3], r >= 4, 0};
    return r;
}

/* The same onto the end of rows, which hold at most limit: READ_FULL for a
 * row beyond it, which is not stored. */
inline int readmappoint(linereader &in, std::vector<maprow> &rows, size_t limit)
{
    maprow row;
    int r = readmapline(in, &row);

    if (r < 0)
        return r;
    if (rows.size() >= limit)
        return READ_FULL;
    rows.push_back(row);
    return r;
}

/* What the readers of a whole map return, with a failure that says why
 * where the map is not read. */
enum {
    FILE_OK = 0,
    FILE_REFUSED = 1,   /* refused, or skipped as a further map */
    FILE_UNREADABLE = 2 /* the file could not be read */
};

/*
 * Reads the data rows of a map after its two header lines onto the end of
 * table, at most limit in all, up to a line of white space only or the end,
 * each with its line, and the first lowest of them into the energy and the
 * angles of *min where it lies below min->energy. strict (the command line)
 * refuses a row of six numbers, a line of an optical rotation map. Unless
 * shown is NULL, it is called after each row with the row's index and
 * whether the row is a new minimum: the dialogues' progress. Returns
 * FILE_OK; FILE_REFUSED (a row beyond limit, of fewer than three numbers
 * or, when strict, of six) or FILE_UNREADABLE, with why in *why.
 */
int readmaptable(FILE *fp, const char *name, std::vector<maprow> &table, struct mapminimum *min,
                 size_t limit, bool strict, void (*shown)(int row, bool lowest), failure *why);

/* Row i of a map refused: "more than LIMIT data rows" for READ_FULL, else
 * "fewer than three numbers". */
failure maprowerror(const char *file, int i, int result, size_t limit);

/* A data row of six numbers, from a map that is given where an energy map
 * is wanted: the lines of an optical rotation map hold six. */
failure sixnumbers(const char *file, long line);

/* The line "MINIMUM: PHI= %.2f  PSI= %.2f  Emin= %.5f kcal/mol", followed by
 * " OR= %.2f" with the fourth number for a rotation map: the first line of a
 * merged map, or on the console between empty lines. */
void putminimumline(FILE *fp, int console, int rotation, const struct mapminimum *min);

/* Reads the data rows of the map file name, MAXROWS at most, after its two
 * header lines, up to a blank line or the end; the header lines (79
 * characters of each) go to header and second unless they are NULL. Fails
 * where it cannot be opened (as opennamed) or read ("reason"), and at the
 * line of a row of fewer than three numbers or of six, of a number that is
 * not finite, of a row beyond MAXROWS. */
failure readmaprows(const char *name, std::vector<maprow> &rows, char *header, char *second = NULL);

#endif
