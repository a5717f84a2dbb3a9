#include "wholeline.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

/* getline finds the end of a line a buffer at a time and grows the buffer;
 * the first one is made here, so that a line that cannot be read still
 * leaves an empty string. */
long get_wholeline(FILE *fp, char **line, size_t *size)
{
    ssize_t n;

    if (*size == 0) {
        char *p = (char *)realloc(*line, 128);

        if (p == NULL)
            return WHOLELINE_ERROR;
        *line = p;
        *size = 128;
    }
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
