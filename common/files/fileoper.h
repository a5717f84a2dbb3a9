#ifndef FILEOPER_H
#define FILEOPER_H

#include <stdio.h>

#include "analysis/failure.h"

FILE *fileopen(const char *path, const char *mode);
int fileclose(const char *name, FILE *fp);
/* Prints fileopen's message for a path that cannot be opened in the mode. */
void openfailed(const char *path, const char *mode);
/* Prints fileclose's message, "Error closing NAME", for a file whose data
 * may not all have been written; returns what fprintf returns. */
int closefailed(const char *name);

/* Opens an input file as fileopen(path, "rt") does. A path that opens but
 * can never be read, a folder, is closed again and reported as
 * "prog: path: Is a directory": both give NULL after a message. */
FILE *inputopen(const char *path);
/* Opens an input named on the command line into *fp, a folder refused as
 * inputopen refuses it. Fails with "cannot open: reason" or "Is a
 * directory" of the path. */
failure opennamed(const char *path, FILE **fp);
/* The same at the program's edge: returns the stream, or NULL after the
 * message "prog: path: cannot open: reason" or "prog: path: Is a
 * directory". */
FILE *argopen(const char *path);
/* The failure of an input that could not be read, "reason" of the path,
 * with the reason in errno (EIO where it holds none); clears the error
 * indicator of fp (which may be NULL) so that its close says nothing
 * more. */
failure readfailure(const char *path, FILE *fp);
/* Prints readfailure's message, "prog: path: reason"; returns 1. */
int readerror(const char *path, FILE *fp);

/* Non-zero when a file of that name exists (where a link points, for a
 * symbolic link). */
int fileexists(const char *name);

#endif
