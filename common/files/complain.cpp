#include "files/complain.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static const char *progname;

void setprogramname(const char *prog)
{
    progname = prog;
}

const char *programname(void)
{
    return progname != NULL ? progname : program_invocation_short_name;
}

void complain(const char *file, long line, const char *fmt, ...)
{
    va_list ap;

    fprintf(stderr, "%s: ", programname());
    if (file != NULL)
        fprintf(stderr, "%s: ", file);
    if (line > 0)
        fprintf(stderr, "line %ld: ", line);
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    fputc('\n', stderr);
}

void complainerr(const char *file, const char *what, int err)
{
    if (what != NULL)
        complain(file, 0, "%s: %s", what, strerror(err));
    else
        complain(file, 0, "%s", strerror(err));
}

void complain(const failure &f)
{
    if (f)
        complain(f.file ? f.file->c_str() : NULL, f.line, "%s", f.what.c_str());
}
