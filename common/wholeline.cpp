#include "wholeline.h"

#include <errno.h>
#include <stdlib.h>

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

long get_wholeline(FILE *fp, char **line, size_t *size)
{
    size_t n = 0;
    int c;

    if (*size == 0 && grow(line, size) != 0)
        return WHOLELINE_ERROR;
    /* The programs run on one thread: no need to lock the stream per character. */
    while ((c = getc_unlocked(fp)) != EOF && c != '\n') {
        if (n + 1 >= *size && grow(line, size) != 0) {
            (*line)[n] = '\0';
            return WHOLELINE_ERROR;
        }
        (*line)[n++] = (char)c;
    }
    (*line)[n] = '\0';
    if (c == EOF && ferror(fp))
        return WHOLELINE_ERROR;
    return c == EOF && n == 0 ? -1 : (long)n;
}
