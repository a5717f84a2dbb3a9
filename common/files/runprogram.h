#ifndef RUNPROGRAM_H
#define RUNPROGRAM_H

#include <string>

/* How a program that was asked to run ended. */
struct runresult {
    int error;  /* errno when it could not be run at all (ENOENT: not found), else 0 */
    int status; /* its exit status when it exited, else -1 */
    int signal; /* the signal that ended it, else 0 */
};

/* Runs the program argv[0], looked for on PATH as execvp looks for it, with
 * the arguments argv (ended by NULL), no shell between; its standard input
 * is infd and its standard output outfd, either -1 for the caller's own.
 * Waits for it to end; a signal that ends the caller while it writes an
 * outfile ends the program too (see guardchild). */
struct runresult runprogram(const char *const argv[], int infd, int outfd);

/* "" when the program exited with status 0, else what went wrong, after
 * its name: "NAME: reason", "NAME failed with status N" or "NAME was
 * ended by signal N (name)". */
std::string runfailure(const char *name, const struct runresult &r);

#endif
