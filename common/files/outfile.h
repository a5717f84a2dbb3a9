#ifndef OUTFILE_H
#define OUTFILE_H

#include <signal.h>
#include <stdio.h>
#include <sys/types.h>

#include <string>

/*
 * An output file that is either written completely or not at all.
 *
 * A regular file, or a name that does not exist yet, is written under a new
 * temporary name in the folder of the file (where a symbolic link points, for
 * a link), which is synced and renamed over it only once everything is
 * written; on any failure the temporary file is removed and an old file of
 * that name stays as it was. Nothing is made by the file's own name before
 * the rename, so that runs writing one new name at once each complete it. A
 * new file gets the mode that creating it would give it (0666 as the umask
 * and a default ACL of the folder leave it); a replaced file keeps the old
 * one's permission bits (or the write fails), its group, and its owner where
 * the user may give it. Where no temporary file can be made, the file is not
 * touched and the open fails: writing it in place is what would lose it.
 *
 * Written directly instead, never replaced: the name of an open descriptor,
 * written through that descriptor whatever it refers to, so that an appended
 * log stays whole: /dev/stdout, /dev/stderr, /dev/fd/N, the number N in the
 * process's own folder of descriptors by any path the system resolves to it
 * (/proc/self/fd/N, /proc/PID/fd/N with the program's own PID,
 * /proc/thread-self/fd/N, /dev/fd//N), or a link to one; any other name whose
 * folder is in the process file system, opened as the system resolves it;
 * "-" where the caller takes it for standard output; anything but a regular
 * file (a device such as /dev/null or /dev/full, a FIFO, a terminal).
 *
 * While the file is open, a file size limit makes a write fail instead of
 * ending the program, and every signal whose default action ends the program
 * (see caughtsignal) removes the temporary file, and ends a child process
 * writing into it (see guardchild), before the program dies of it with the
 * signal's default action; they are blocked from before the temporary file
 * is made until their handlers are in place. One output file is open at a
 * time.
 */
class outfile
{
  public:
    outfile() = default;
    outfile(const outfile &) = delete;
    outfile &operator=(const outfile &) = delete;
    /* An output never closed is abandoned: see discard. */
    ~outfile();

    /* Opens name for writing; "-" is standard output when dash is true, else
     * a file of that name. Returns the stream, or NULL after the message
     * "Can't open NAME for writing" (and a second one with the reason when
     * the name itself could be written) when the file cannot be written
     * safely; an existing file is not changed by opening it. */
    FILE *open(const char *name, bool dash = false);
    /* Completes the file. Returns 0, or a positive number after the message
     * "Error closing NAME" when a write, the flush, the sync, the close or
     * the rename failed: the old file is then left as it was. A failure to
     * write standard output itself is left to the check at exit. */
    int close();
    /* Closes the stream without completing the file: the temporary file is
     * removed and an old file stays as it was. */
    void discard();

  private:
    FILE *opentemporary();
    FILE *fp_ = nullptr;
    std::string name_;   /* as given, for the messages */
    std::string target_; /* the file to be replaced, links followed */
    std::string temp_;   /* "" when written directly */
};

/* Whether the default action of the signal ends the program: HUP, INT,
 * QUIT, ILL, TRAP, ABRT, BUS, FPE, SEGV, PIPE, ALRM, TERM, USR1, USR2, IO,
 * PWR, STKFLT, SYS, XCPU, VTALRM, PROF and the real-time signals from
 * SIGRTMIN: those remove the temporary file of an outfile. Not SIGKILL, nor
 * the two signals below SIGRTMIN (32 and 33), which the C library keeps for
 * itself and lets no program catch; SIGXFSZ is ignored instead. */
bool caughtsignal(int sig);
/* The set of the signals caughtsignal names. */
sigset_t caughtsignals();

/* Names a child process that writes into the open outfile (a converter): a
 * caught signal then ends it too, with SIGKILL, before the program dies of
 * the signal. 0 once it has ended, given before it is reaped, while its
 * number is still its own. The caller blocks the caught signals from before
 * the child starts until it is named, so that none comes between. */
void guardchild(pid_t pid);

/* Whether open writes the name directly instead of replacing a file: "-"
 * when dash is true, the name of a descriptor, a name in the process file
 * system, anything but a regular file that exists. */
bool writtendirectly(const char *name, bool dash);

/* Whether writing out would change the file in: the same file by device and
 * inode, links followed; "-" is standard output when dash is true. */
bool sameoutput(const char *out, bool dash, const char *in);

#endif
