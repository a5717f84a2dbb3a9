#ifndef COMPLAIN_H
#define COMPLAIN_H

#include "analysis/failure.h"

/* The program's name for the messages of the library, stored once by
 * startprogram; until then the name it was started by. */
void setprogramname(const char *prog);
const char *programname(void);

/* Prints "program: file: line N: what" on standard error; a line of 0 or
 * less is left out, and so is a file of NULL, for what concerns no file.
 * A status line shown is wiped first, so the message starts a line. */
void complain(const char *file, long line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

/* The same with the reason for a failed call: "program: file: reason", or
 * "program: file: what: reason" when what is not NULL, the reason being
 * strerror(err). */
void complainerr(const char *file, const char *what, int err);

/* A status line on standard error, such as the count of what was read so
 * far on a terminal: each one is written over the last in place (after a
 * carriage return, blanks covering what a shorter one leaves), and it
 * stays until wipestatus or a message wipes it. */
void showstatus(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void wipestatus(void);

/* Prints a failure as complain prints its message, the file left out
 * where it has none; nothing for a success. */
void complain(const failure &f);

#endif
