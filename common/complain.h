#ifndef COMPLAIN_H
#define COMPLAIN_H

/* Prints "program: file: line N: what" on standard error; a line of 0 or
 * less is left out. */
void complain(const char *prog, const char *file, long line, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

#endif
