/*
 * Opens and closes stdio streams, reporting failures on standard error.
 */
#ifndef FILEOPER_H
#define FILEOPER_H

#include <stdio.h>

FILE *fileopen(const char *path, const char *mode);
int fileclose(const char *name, FILE *fp);

#endif
