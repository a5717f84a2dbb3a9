/*
 * Starts a program with posix_spawnp, waits for it, and sorts the outcome into a failure to run,
 * an exit status or a signal, which runfailure then puts into words.
 */
#include "files/runprogram.h"

#include <errno.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

extern char **environ;

struct runresult runprogram(const char *const argv[], int infd, int outfd)
{
    struct runresult r = {0, -1, 0};
    posix_spawn_file_actions_t actions;
    pid_t pid;
    int status;

    posix_spawn_file_actions_init(&actions);
    // The dup2 actions take place in the child alone, so the caller's own descriptors 0 and 1 stay
    // as they are.
    if (infd >= 0 && infd != 0)
        posix_spawn_file_actions_adddup2(&actions, infd, 0);
    if (outfd >= 0 && outfd != 1)
        posix_spawn_file_actions_adddup2(&actions, outfd, 1);
    /* posix_spawnp takes the arguments as char *const[], which it does not
     * change. glibc reports a failed exec here, not as an exit status of
     * 127. */
    r.error =
        posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r.error != 0)
        return r;
    // A signal handled by the caller can interrupt the wait; it is taken up again, or the child
    // would be left unreaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            r.error = errno;
            return r;
        }
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}

std::string runfailure(const char *name, const struct runresult &r)
{
    std::string what = name;

    if (r.error != 0)
        return what + ": " + strerror(r.error);
    // Tested before the status, which is still -1 after a signal: signal 9 would otherwise read
    // "failed with status -1".
    if (r.signal != 0)
        return what + " was ended by signal " + std::to_string(r.signal) + " (" +
               strsignal(r.signal) + ")";
    if (r.status != 0)
        return what + " failed with status " + std::to_string(r.status);
    return "";
}
