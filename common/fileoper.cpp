#include "fileoper.h"

FILE *fileopen(const char *path, const char *mode)
{
    FILE *fp = fopen(path, mode);

    if (fp != NULL)
        return fp;
    fprintf(stderr, "Can't open %s for ", path);
    switch (mode[0]) {
    case 'r':
        fwrite("reading\n", 1, 8, stderr);
        break;
    case 'w':
        fwrite("writing\n", 1, 8, stderr);
        break;
    case 'a':
        fwrite("appending\n", 1, 10, stderr);
        break;
    default:
        fwrite("strange mode\n", 1, 13, stderr);
        break;
    }
    return NULL;
}

/* A stream whose error indicator is set lost data in an earlier write, so it
 * is reported like a failed close. */
int fileclose(const char *name, FILE *fp)
{
    int failed;

    if (fp == NULL)
        return 0;
    failed = ferror(fp);
    if (fclose(fp) == EOF || failed)
        return fprintf(stderr, "Error closing %s\n", name);
    return 0;
}
