#include "files/stdstreams.h"

#include "files/outfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace
{

struct run {
    int status;
    std::string err;
};

/* Runs body in a child that called startprogram("prog") after setup, and
 * returns its exit status and what it wrote on standard error. */
template <class Setup, class Body> run inchild(Setup setup, Body body)
{
    int pipefd[2];
    run r = {-1, ""};
    char buf[256];
    ssize_t got;

    // Output still buffered at the fork would be written by both processes.
    fflush(nullptr);
    EXPECT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        setup();
        startprogram("prog");
        // exit, not _exit, so that exit handlers run and standard output is flushed; the status
        // seen can therefore differ from what body returned.
        exit(body());
    }
    // While the parent held a write end, read would never report the end. Reading comes before
    // waitpid because a child blocked on a full pipe could not exit.
    close(pipefd[1]);
    while ((got = read(pipefd[0], buf, sizeof buf)) > 0)
        r.err.append(buf, (size_t)got);
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TEST(StartProgram, NoFileTakesTheDescriptorOfAClosedStream)
{
    for (int fd = 0; fd <= 1; fd++) {
        // open takes the lowest free descriptor, so getting fd back would mean startprogram had
        // left the gap open; 3 reports that.
        run r = inchild([fd] { close(fd); },
                        [fd] { return open("/dev/zero", O_RDONLY) == fd ? 3 : 0; });
        EXPECT_EQ(r.status, 0) << fd;
    }
}

TEST(StartProgram, LostStandardOutputIsAFailureAtExit)
{
    const struct {
        const char *what;
        void (*setup)();
        int status;
        const char *err;
    } cases[] = {
        {"closed", [] { close(1); }, 1, "prog: standard output: Bad file descriptor\n"},
        {"full",
         [] {
             int full = open("/dev/full", O_WRONLY);
             dup2(full, 1);
             close(full);
         },
         1, "prog: standard output: No space left on device\n"},
        {"null",
         [] {
             int null = open("/dev/null", O_WRONLY);
             dup2(null, 1);
             close(null);
         },
         0, ""},
    };

    for (const auto &c : cases) {
        run r = inchild(c.setup, [] {
            // The result of printf is ignored, so the loss has to be noticed at exit.
            printf("results\n");
            return 0;
        });
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

/* Written as "-", standard output is flushed when the file is complete, and
 * the stream keeps nothing that would fail again at exit: the reason of
 * that first failure is still told. */
TEST(StartProgram, AFileWrittenToStandardOutputKeepsTheReasonOfItsLoss)
{
    run r = inchild(
        [] {
            int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            close(full);
        },
        [] {
            outfile out;
            FILE *fp = out.open("-", true);
            fputs("results\n", fp);
            return out.close();
        });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "prog: standard output: No space left on device\n");
}

} // namespace
