#include "files/fileoper.h"

#include <errno.h>
#include <stdio_ext.h>
#include <string.h>
#include <sys/stat.h>

#include "files/complain.h"

void openfailed(const char *path, const char *mode)
{
    /* fixed output: the words of a file that cannot be opened, outside the
     * form of the other messages, as scripts match them */
    wipestatus(); /* as complain does: the message starts its own line */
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

int closefailed(const char *name)
{
    wipestatus();
    return fprintf(stderr, "Error closing %s\n", name);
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
        return closefailed(name);
    return 0;
}

/* A folder opens as a stream but can never be read as a file: fp, or
 * NULL for a folder, which is closed. */
static FILE *nofolder(FILE *fp)
{
    struct stat st;

    if (fp != NULL && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(fp);
        return NULL;
    }
    return fp;
}

FILE *inputopen(const char *path)
{
    FILE *fp = fileopen(path, "rt");

    if (fp != NULL && (fp = nofolder(fp)) == NULL)
        complainerr(path, NULL, EISDIR);
    return fp;
}

failure readfailure(const char *path, FILE *fp)
{
    const failure f = {strerror(errno != 0 ? errno : EIO), 0, path};

    if (fp != NULL)
        clearerr(fp);
    return f;
}

int readerror(const char *path, FILE *fp)
{
    complain(readfailure(path, fp));
    return 1;
}

failure opennamed(const char *path, FILE **fp)
{
    if ((*fp = fopen(path, "rt")) == NULL) {
        const int err = errno;

        return {std::string("cannot open: ") + strerror(err), 0, path};
    }
    if ((*fp = nofolder(*fp)) == NULL)
        return {strerror(EISDIR), 0, path};
    return {};
}

FILE *argopen(const char *path)
{
    FILE *fp;

    if (failure f = opennamed(path, &fp)) {
        complain(f);
        return NULL;
    }
    return fp;
}

int fileexists(const char *name)
{
    struct stat st;

    return stat(name, &st) == 0;
}
