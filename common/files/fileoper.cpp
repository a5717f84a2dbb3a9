#include "files/fileoper.h"

#include <errno.h>
#include <stdio_ext.h>
#include <sys/stat.h>

#include "files/complain.h"

void openfailed(const char *path, const char *mode)
{
    /* fixed output: the words of a file that cannot be opened, outside the
     * form of the other messages, as scripts match them */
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
}

FILE *fileopen(const char *path, const char *mode)
{
    FILE *fp = fopen(path, mode);

    if (fp == NULL)
        openfailed(path, mode);
    else
        __fsetlocking(fp, FSETLOCKING_BYCALLER); /* the programs have one thread */
    return fp;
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

/* A folder opens as a stream but can never be read as a file. */
static FILE *nofolder(const char *path, FILE *fp)
{
    struct stat st;

    if (fp != NULL && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(fp);
        complainerr(path, NULL, EISDIR);
        return NULL;
    }
    return fp;
}

FILE *inputopen(const char *path)
{
    return nofolder(path, fileopen(path, "rt"));
}

int readerror(const char *path, FILE *fp)
{
    complainerr(path, NULL, errno != 0 ? errno : EIO);
    if (fp != NULL)
        clearerr(fp);
    return 1;
}

FILE *argopen(const char *path)
{
    FILE *fp = fopen(path, "rt");

    if (fp == NULL)
        complainerr(path, "cannot open", errno);
    return nofolder(path, fp);
}

int fileexists(const char *name)
{
    struct stat st;

    return stat(name, &st) == 0;
}
