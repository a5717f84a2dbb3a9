#ifndef STDSTREAMS_H
#define STDSTREAMS_H

/* To be called first in every program. Opens /dev/null on any of the
 * descriptors 0, 1 and 2 that is closed, so that no file the program opens
 * takes its place; it is opened for the other direction, so that the
 * program's own reading or writing there still fails (where /dev/null
 * cannot be opened, the program ends at once with status 1). At exit,
 * standard output is flushed and closed, and a failure ends the program
 * with status 1 after the message "prog: standard output: reason". */
void startprogram(const char *prog);

/* Flushes standard output, as fflush(stdout) does, keeping the reason of
 * the first failure for the check at exit: the stream keeps no data it
 * could not write, so that its close then tells nothing of it. */
int flushstdout(void);

#endif
