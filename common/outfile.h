#ifndef OUTFILE_H
#define OUTFILE_H

#include <stdio.h>

#include <string>

/*
 * An output file that is either written completely or not at all.
 *
 * A regular file, or a name that does not exist yet, is written under a new
 * temporary name in the folder of the file (where a symbolic link points, for
 * a link), which is synced and renamed over it only once everything is
 * written; on any failure the temporary file is removed and an old file of
 * that name stays as it was. The new file keeps the old one's permission
 * bits, and its owner where the user may give it. Anything else (a device such as /dev/null or
 * /dev/full, a FIFO, a terminal) is written directly, and so is a writable file in a folder where
 * no temporary file can be made.
 *
 * While the file is open, a file size limit makes a write fail instead of
 * ending the program, and SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the
 * temporary file before the program dies of them. One output file is open
 * at a time.
 */
class outfile
{
  public:
    outfile() = default;
    outfile(const outfile &) = delete;
    outfile &operator=(const outfile &) = delete;
    /* An output never closed is abandoned: see discard. */
    ~outfile();

    /* Opens name for writing. Returns the stream, or NULL after the message
     * "Can't open NAME for writing" when the file can be neither created nor
     * written; an existing file is not changed by opening it. */
    FILE *open(const char *name);
    /* Completes the file. Returns 0, or a positive number after the message
     * "Error closing NAME" when a write, the flush, the sync, the close or
     * the rename failed: the old file is then left as it was. */
    int close();
    /* Closes the stream without completing the file: the temporary file is
     * removed and an old file stays as it was. */
    void discard();

  private:
    FILE *fp_ = nullptr;
    std::string name_;   /* as given, for the messages */
    std::string target_; /* the file to be replaced, links followed */
    std::string temp_;   /* "" when written directly */
};

#endif
