#include "wholeline.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

static int grow(char **line, size_t *size)
{
    size_t newsize = *size < 128 ? 128 : *size * 2;
    char *p = (char *)realloc(*line, newsize);

    if (p == NULL) {
        errno = ENOMEM;
        return -1;
    }
    *line = p;
    *size = newsize;
    return 0;
}

/* getline finds the end of a line a buffer at a time. */
long get_wholeline(FILE *fp, char **line, size_t *size)
{
    ssize_t n;

    if (*size == 0 && grow(line, size) != 0)
        return WHOLELINE_ERROR;
    errno = 0;
    n = getline(line, size, fp);
    if (n < 0) {
        (*line)[0] = '\0';
        return ferror(fp) || errno == ENOMEM ? WHOLELINE_ERROR : -1;
    }
    if (n > 0 && (*line)[n - 1] == '\n')
        (*line)[--n] = '\0';
    return (long)n;
}
