/*
 * procfuzz: runs the programs of the suite as whole processes on generated
 * and mutated input files, command lines and dialogues, and checks each run
 * from the outside.
 *
 *   procfuzz [--runs N] [--first R] [--seconds S] [--seed S] [--timeout S]
 *            [--save DIR] name=path ...
 *
 * name is one of gridfuse, basinmeter, spinfuse, gridpop, torsionpop, mapbasins; path
 * is the program to run (built with the sanitizers, for their reports to
 * count). Runs go round the programs until each has made N runs, or until S
 * seconds have passed when --seconds is given. Run r of a program with seed
 * s is always the same run: --first r --runs 1 --seed s repeats it.
 *
 * A run fails when the program is killed by a signal, prints a sanitizer
 * report, outlives the timeout, ends with a status other than 0 without a
 * message on standard error (the one message of the end of input, "Empty
 * input line.", goes to standard output), ends with a status other than the
 * one its input calls for, changes an input file, leaves a file it should
 * not have written (a refused first map or table, a bad temperature, a
 * missing input, an end of input before the target was named), or leaves an
 * output file that is not complete. Each failing run is saved under the
 * --save folder (default procfuzz-failures) as a golden case folder: in/,
 * stdin, args, and about naming the fault found.
 */
#include "procfuzz.h"

namespace procfuzz
{
namespace
{

string readfile(const string &path)
{
    string s;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == NULL)
        return s;
    char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, got);
    fclose(fp);
    return s;
}

bool writefile(const string &path, const string &content)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == NULL)
        return false;
    bool ok = fwrite(content.data(), 1, content.size(), fp) == content.size();
    return fclose(fp) == 0 && ok;
}

void removetree(const string &path)
{
    DIR *d = opendir(path.c_str());
    if (d != NULL) {
        struct dirent *e;
        while ((e = readdir(d)) != NULL) {
            string name = e->d_name;
            if (name != "." && name != "..")
                removetree(path + "/" + name);
        }
        closedir(d);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

map<string, string> listfiles(const string &dir)
{
    map<string, string> files;
    DIR *d = opendir(dir.c_str());
    if (d == NULL)
        return files;
    struct dirent *e;
    while ((e = readdir(d)) != NULL) {
        string name = e->d_name;
        if (name != "." && name != "..")
            files[name] = readfile(dir + "/" + name);
    }
    closedir(d);
    return files;
}

outcome execute(const string &name, const string &path, const job &j, const string &tmp,
                double timeout)
{
    outcome o;
    string work = tmp + "/work";
    removetree(work);
    mkdir(work.c_str(), 0755);
    for (const auto &f : j.files)
        writefile(work + "/" + f.first, f.second);
    writefile(tmp + "/stdin", j.input);

    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(work.c_str()) != 0)
            _exit(126);
        int in = open((tmp + "/stdin").c_str(), O_RDONLY);
        int out = open((tmp + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((tmp + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in);
        close(out);
        close(err);
        if (j.streams == STDOUT_FULL) {
            int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            close(full);
        } else if (j.streams != STREAMS_NORMAL) {
            close(j.streams == STDOUT_CLOSED ? 1 : j.streams == STDIN_CLOSED ? 0 : 2);
        }
        vector<char *> argv;
        argv.push_back((char *)name.c_str());
        for (const string &a : j.args)
            argv.push_back((char *)a.c_str());
        argv.push_back(NULL);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    struct timespec start, now, pause = {0, 2000000};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int wstatus = 0;
    for (;;) {
        pid_t w = waitpid(pid, &wstatus, WNOHANG);
        if (w == pid)
            break;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9 >
            timeout) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            o.timedout = true;
            break;
        }
        nanosleep(&pause, NULL);
    }
    if (WIFEXITED(wstatus))
        o.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        o.signal = WTERMSIG(wstatus);
    o.out = readfile(tmp + "/stdout");
    o.err = readfile(tmp + "/stderr");
    o.files = listfiles(work);
    return o;
}

void savecase(const string &dir, const string &name, uint64_t seed, long run, const job &j,
              const outcome &o, const string &fault)
{
    string c = dir + "/" + name + "-seed" + std::to_string(seed) + "-run" + std::to_string(run);
    mkdir(dir.c_str(), 0755);
    removetree(c);
    mkdir(c.c_str(), 0755);
    mkdir((c + "/in").c_str(), 0755);
    for (const auto &f : j.files)
        writefile(c + "/in/" + f.first, f.second);
    writefile(c + "/stdin", j.input);
    string args;
    for (const string &a : j.args)
        args += a + "\n";
    if (!j.args.empty())
        writefile(c + "/args", args);
    writefile(c + "/about", fault + "\n");
    writefile(c + "/got-stdout", o.out);
    writefile(c + "/got-stderr", o.err);
    writefile(c + "/got-status", std::to_string(o.signal ? 128 + o.signal : o.status) + "\n");
}

const std::set<string> known = {"gridfuse", "basinmeter", "spinfuse",
                                "gridpop",  "torsionpop", "mapbasins"};

} // namespace
} // namespace procfuzz

using namespace procfuzz;

int main(int argc, char **argv)
{
    long runs = 200, first = 0;
    double seconds = 0, timeout = 30;
    uint64_t seed = 1;
    string save = "procfuzz-failures";
    vector<std::pair<string, string>> programs;

    for (int a = 1; a < argc; a++) {
        string arg = argv[a];
        if (arg == "--runs" && a + 1 < argc)
            runs = atol(argv[++a]);
        else if (arg == "--first" && a + 1 < argc)
            first = atol(argv[++a]);
        else if (arg == "--seconds" && a + 1 < argc)
            seconds = atof(argv[++a]);
        else if (arg == "--seed" && a + 1 < argc)
            seed = strtoull(argv[++a], NULL, 10);
        else if (arg == "--timeout" && a + 1 < argc)
            timeout = atof(argv[++a]);
        else if (arg == "--save" && a + 1 < argc)
            save = argv[++a];
        else if (arg.find('=') != string::npos && known.count(arg.substr(0, arg.find('=')))) {
            /* The program runs in a folder of its own: its path must hold there. */
            char *path = realpath(arg.substr(arg.find('=') + 1).c_str(), NULL);
            programs.push_back(
                {arg.substr(0, arg.find('=')), path ? path : arg.substr(arg.find('=') + 1)});
            free(path);
        } else {
            fprintf(stderr, "usage: procfuzz [--runs N] [--seconds S] [--seed S] [--timeout S] "
                            "[--save DIR] name=path ...\n");
            return 2;
        }
    }
    if (programs.empty()) {
        fprintf(stderr, "procfuzz: no program given\n");
        return 2;
    }
    const char *base = getenv("TMPDIR");
    string tmpl = string(base != NULL && *base != '\0' ? base : "/tmp") + "/procfuzz.XXXXXX";
    const char *tmpdir = mkdtemp(&tmpl[0]);
    if (tmpdir == NULL) {
        perror("procfuzz: mkdtemp");
        return 2;
    }
    string tmp = tmpdir;

    struct tally {
        long runs = 0, failures = 0;
        map<string, long> kinds;
    };
    map<string, tally> tallies;
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    long failures = 0;
    for (long run = first;; run++) {
        if (seconds <= 0 && run >= first + runs)
            break;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (seconds > 0 && (double)(now.tv_sec - start.tv_sec) > seconds)
            break;
        for (size_t p = 0; p < programs.size(); p++) {
            const string &name = programs[p].first;
            /* Run r of a program is fixed by the seed, the name and r alone. */
            uint64_t h = seed * 0x100000001b3ULL;
            for (char c : name)
                h = (h ^ (unsigned char)c) * 0x100000001b3ULL;
            rng r{h ^ ((uint64_t)run * 0x9e3779b97f4a7c15ULL)};
            job j = makejob(name, r);
            outcome o = execute(name, programs[p].second, j, tmp, timeout);
            string fault = judge(j, o);
            tally &t = tallies[name];
            t.runs++;
            t.kinds[j.kind + (!j.unmodelled ? "" : o.status == 0 ? ", written" : ", refused")]++;
            static const char *const streamnames[] = {"", "stdout closed", "stdout full",
                                                      "stdin closed", "stderr closed"};
            if (j.streams != STREAMS_NORMAL)
                t.kinds[string("(") + streamnames[j.streams] + ")"]++;
            if (!fault.empty()) {
                t.failures++;
                failures++;
                fprintf(stderr, "FAIL %s seed %llu run %ld (%s): %s\n", name.c_str(),
                        (unsigned long long)seed, run, j.kind.c_str(), fault.c_str());
                if (t.failures <= 20)
                    savecase(save, name, seed, run, j, o, fault);
            }
        }
    }
    removetree(tmp);
    long total = 0;
    for (const auto &t : tallies) {
        printf("%s: %ld runs, %ld failures;", t.first.c_str(), t.second.runs, t.second.failures);
        for (const auto &k : t.second.kinds)
            printf(" %s %ld,", k.first.c_str(), k.second);
        printf("\n");
        total += t.second.runs;
    }
    printf("procfuzz: %ld runs in all, %ld failures%s\n", total, failures,
           failures ? (", cases saved in " + save).c_str() : "");
    return failures ? 1 : 0;
}
