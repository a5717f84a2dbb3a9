/*
 * timeit: runs a program the given number of times, with standard input from
 * a file (or /dev/null) and standard output and error to /dev/null, and
 * prints the median wall time of one run and the median processor time
 * (user and system) in microseconds. No shell stands
 * between it and the program, so the floor of the benchmark is the start of
 * the program itself.
 *
 *   timeit runs stdin-file program [argument ...]
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

static double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: timeit runs stdin-file program [argument ...]\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    std::vector<double> times, cpu;
    for (int r = -3; r < runs; r++) { /* three runs to warm the caches first */
        double start = now();
        pid_t pid = fork();
        if (pid == 0) {
            int in = open(argv[2], O_RDONLY);
            int null = open("/dev/null", O_WRONLY);
            if (in < 0 || null < 0)
                _exit(126);
            dup2(in, 0);
            dup2(null, 1);
            dup2(null, 2);
            execv(argv[3], argv + 3);
            _exit(127);
        }
        int status;
        struct rusage use;
        wait4(pid, &status, 0, &use);
        double took = now() - start;
        if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
            fprintf(stderr, "timeit: %s did not run\n", argv[3]);
            return 1;
        }
        if (r >= 0) {
            times.push_back(took);
            cpu.push_back((double)(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e6 +
                          (double)(use.ru_utime.tv_usec + use.ru_stime.tv_usec));
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    printf("%.0f %.0f\n", times[times.size() / 2], cpu[cpu.size() / 2]);
    return 0;
}
