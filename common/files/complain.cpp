/*
 * Puts messages on standard error, one to a line, and keeps a status line that is rewritten in
 * place. The two share the width of that line: showstatus raises it, and complain has wipestatus
 * blank the line and zero the width before it prints.
 */
#include "files/complain.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static const char *progname;
/* The characters of the status line shown, 0 when none is. */
static int statuswidth;

// The pointer is kept, not the text, so prog must stay valid for every later message.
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

    wipestatus();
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

void showstatus(const char *fmt, ...)
{
    char text[256];
    va_list ap;
    int n;

    va_start(ap, fmt);
    n = vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    // vsnprintf returns the length before cutting: 300 characters leave 255 in text, and the
    // padding needs that number.
    n = n < (int)sizeof text ? n : (int)sizeof text - 1;
    fprintf(stderr, "\r%s%*s", text, statuswidth > n ? statuswidth - n : 0, "");
    // After 11 characters, a text of 4 gets 7 blanks and the width stays 11.
    statuswidth = statuswidth > n ? statuswidth : n;
}

void wipestatus(void)
{
    if (statuswidth > 0)
        fprintf(stderr, "\r%*s\r", statuswidth, "");
    statuswidth = 0;
}

void complain(const failure &f)
{
    if (f)
        complain(f.file ? f.file->c_str() : NULL, f.line, "%s", f.what.c_str());
}
