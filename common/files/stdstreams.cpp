/*
 * Carries the errno of the first failed flushstdout in a static until the atexit handler that
 * startprogram registers closes standard output and turns any failure into exit status 1.
 */
#include "files/stdstreams.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <unistd.h>

#include "files/complain.h"

/* The reason the first flush of standard output failed, else 0. */
static int stdouterror = 0;

int flushstdout(void)
{
    if (fflush(stdout) == 0)
        return 0;
    if (stdouterror == 0)
        stdouterror = errno;
    return EOF;
}

static void closestdout(void)
{
    bool failed = ferror(stdout) != 0;
    int err = stdouterror;

    errno = 0;
    if (fclose(stdout) != 0) {
        failed = true;
        if (err == 0)
            err = errno;
    }
    if (!failed)
        return;
    // No reason is known when a write outside flushstdout set the error indicator and fclose then
    // succeeded.
    if (err != 0)
        complainerr("standard output", NULL, err);
    else
        complain("standard output", 0, "write error");
    // exit is already running here and must not be called again.
    _exit(1);
}

void startprogram(const char *prog)
{
    setprogramname(prog);
    // Upwards, because open returns the lowest free number: with 0 open and 1 closed it gives 1,
    // so dup2 is not needed.
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            int opened = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);

            if (opened < 0)
                _exit(1);
            if (opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
    /* One thread: the standard streams need no locks. */
    __fsetlocking(stdin, FSETLOCKING_BYCALLER);
    __fsetlocking(stdout, FSETLOCKING_BYCALLER);
    atexit(closestdout);
}
