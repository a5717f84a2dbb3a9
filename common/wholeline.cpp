#include "wholeline.h"

#include <stdlib.h>

static void grow(char **line, size_t *size)
{
    size_t newsize = *size < 128 ? 128 : *size * 2;
    char *p = (char *)realloc(*line, newsize);

    if (p == NULL) {
        fputs("out of memory\n", stderr);
        exit(1);
    }
    *line = p;
    *size = newsize;
}

long get_wholeline(FILE *fp, char **line, size_t *size)
{
    size_t n = 0;
    int c;

    if (*size == 0)
        grow(line, size);
    /* The programs run on one thread: no need to lock the stream per character. */
    while ((c = getc_unlocked(fp)) != EOF && c != '\n') {
        if (n + 1 >= *size)
            grow(line, size);
        (*line)[n++] = (char)c;
    }
    (*line)[n] = '\0';
    return c == EOF && n == 0 ? -1 : (long)n;
}
