#include "files/runprogram.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include "files/outfile.h"

extern char **environ;

/* Starts the program with the caught signals blocked until it is known to
 * the handler that ends it with the output file (see guardchild); it starts
 * with the caller's mask. Returns 0 or the reason it could not be started. */
static int start(pid_t *pid, const char *const argv[], const posix_spawn_file_actions_t *actions)
{
    sigset_t caught = caughtsignals(), before;
    posix_spawnattr_t attr;
    int err;

    sigprocmask(SIG_BLOCK, &caught, &before);
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &before);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    /* posix_spawnp takes the arguments as char *const[], which it does not
     * change. glibc reports a failed exec here, not as an exit status of
     * 127. */
    err = posix_spawnp(pid, argv[0], actions, &attr, const_cast<char *const *>(argv), environ);
    posix_spawnattr_destroy(&attr);
    if (err == 0)
        guardchild(*pid);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return err;
}

struct runresult runprogram(const char *const argv[], int infd, int outfd)
{
    struct runresult r = {0, -1, 0};
    posix_spawn_file_actions_t actions;
    siginfo_t info;
    pid_t pid;
    int status;

    posix_spawn_file_actions_init(&actions);
    if (infd >= 0 && infd != 0)
        posix_spawn_file_actions_adddup2(&actions, infd, 0);
    if (outfd >= 0 && outfd != 1)
        posix_spawn_file_actions_adddup2(&actions, outfd, 1);
    r.error = start(&pid, argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (r.error != 0)
        return r;
    /* Awaited without being reaped, so that its number stays its own until
     * the handler has forgotten it: a SIGKILL from the handler meanwhile
     * hits it or what remains of it, never a process that took the number. */
    while (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT) < 0)
        if (errno != EINTR) {
            r.error = errno;
            break;
        }
    guardchild(0);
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
