#ifndef FILEOPER_H
#define FILEOPER_H

#include <stdio.h>

FILE *fileopen(const char *path, const char *mode);
int fileclose(const char *name, FILE *fp);
/* Prints fileopen's message for a path that cannot be opened in the mode. */
void openfailed(const char *path, const char *mode);

/* Opens an input file as fileopen(path, "rt") does. A path that opens but
 * can never be read, a folder, is closed again and reported as
 * "prog: path: Is a directory": both give NULL after a message. */
FILE *inputopen(const char *path);
/* Opens an input named on the command line. Returns NULL after the message
 * "prog: path: cannot open: reason", or "prog: path: Is a directory". */
FILE *argopen(const char *path);
/* Prints "prog: path: reason" for an input that could not be read, with the
 * reason in errno, and clears the error indicator of fp (which may be NULL)
 * so that its close says nothing more; returns 1. */
int readerror(const char *path, FILE *fp);

/* Non-zero when a file of that name exists (where a link points, for a
 * symbolic link). */
int fileexists(const char *name);

#endif
