#ifndef WHOLELINE_H
#define WHOLELINE_H

#include <stddef.h>
#include <stdio.h>

/* Reads one line of any length into *line, which is grown with realloc as
 * needed (start with NULL and 0; free it when done). The newline is not
 * kept. Returns the number of characters stored, which may include NUL
 * bytes; a last line without a newline counts like any other. Returns -1,
 * with an empty string stored, when the file has no further line, and
 * WHOLELINE_ERROR when the file could not be read or the line did not fit
 * in memory (errno tells which); what was read is stored all the same. */
long get_wholeline(FILE *fp, char **line, size_t *size);

enum { WHOLELINE_ERROR = -2 };

#endif
