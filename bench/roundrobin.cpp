/*
 * roundrobin: times whole processes side by side. Each round runs every case
 * of the table once, in an order shuffled anew each round, so that a slow
 * spell of the machine falls on all cases alike; a case's ratio to the floor
 * (the first case) is taken within each round, and the median over the
 * rounds is reported. Standard output and error of the programs go to
 * /dev/null; no shell stands between this program and them.
 *
 *   roundrobin rounds table
 *
 * The table has a case a line: name, a tab, the file for standard input, a
 * tab, and the program with its arguments separated by spaces. Prints a line
 * a case: name, median wall time in ms, median ratio to the floor, and the
 * largest resident set of a run in KiB.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

struct benchcase {
    std::string name, input;
    std::vector<std::string> args;
    std::vector<double> times, ratios;
    long maxrss = 0;
};

static double now()
{
    struct timespec t;

    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* One run of the case; returns its wall time in ms, or a negative number
 * when the program could not be started or was killed. */
static double runonce(benchcase &c)
{
    std::vector<char *> argv;
    struct rusage use;
    int status;
    double start;
    pid_t pid;

    for (std::string &a : c.args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    start = now();
    pid = fork();
    if (pid == 0) {
        int in = open(c.input.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);

        if (in < 0 || null < 0)
            _exit(126);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid)
        return -1.0;
    double took = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126)
        return -1.0;
    c.maxrss = std::max(c.maxrss, use.ru_maxrss);
    return took;
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

static std::vector<benchcase> readtable(const char *path)
{
    std::vector<benchcase> cases;
    std::ifstream in(path);
    std::string line;

    while (std::getline(in, line)) {
        std::istringstream fields(line);
        benchcase c;
        std::string command, word;

        if (!std::getline(fields, c.name, '\t') || !std::getline(fields, c.input, '\t') ||
            !std::getline(fields, command))
            continue;
        std::istringstream words(command);
        while (words >> word)
            c.args.push_back(word);
        if (!c.args.empty())
            cases.push_back(c);
    }
    return cases;
}

int main(int argc, char **argv)
{
    if (argc != 3 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: roundrobin rounds table\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    std::vector<benchcase> cases = readtable(argv[2]);
    std::vector<size_t> order(cases.size());
    std::mt19937 shuffle(1);

    if (cases.size() < 2) {
        fprintf(stderr, "roundrobin: %s: fewer than two cases\n", argv[2]);
        return 2;
    }
    for (size_t k = 0; k < order.size(); k++)
        order[k] = k;
    for (int r = -2; r < rounds; r++) { /* two rounds to warm the caches first */
        std::vector<double> took(cases.size());

        std::shuffle(order.begin(), order.end(), shuffle);
        for (size_t k : order)
            if ((took[k] = runonce(cases[k])) < 0) {
                fprintf(stderr, "roundrobin: %s did not run\n", cases[k].name.c_str());
                return 1;
            }
        if (r < 0)
            continue;
        for (size_t k = 0; k < cases.size(); k++) {
            cases[k].times.push_back(took[k]);
            cases[k].ratios.push_back(took[k] / took[0]);
        }
    }
    for (const benchcase &c : cases)
        printf("%s\t%.3f\t%.2f\t%ld\n", c.name.c_str(), median(c.times), median(c.ratios),
               c.maxrss);
    return 0;
}
