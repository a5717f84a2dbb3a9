#ifndef READRESULT_H
#define READRESULT_H

/* What the readers of the suite return in place of a count of values: one
 * code for each outcome, the same from every reader, all of them here. */
enum {
    READ_END = -1,       /* no more data: a blank line or the end of the file */
    READ_SHORT = -2,     /* a row of fewer numbers than it needs */
    READ_FULL = -3,      /* a row beyond the capacity of the table */
    READ_ERROR = -4,     /* the file could not be read, or memory ran out */
    READ_BLANK = -5,     /* a line of white space only, which a reader takes for
                            the end of its data or not */
    READ_NOTNUMBER = -6, /* a chosen column holds no number (columnfile) */
    READ_FIELDS = -7     /* a FIELDS line that names other columns than before
                            (columnfile) */
};

#endif
