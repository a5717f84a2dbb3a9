/*
 * procfuzz: runs the programs of the suite as whole processes on generated
 * and mutated input files, command lines and dialogues, and checks each run
 * from the outside.
 *
 *   procfuzz [--runs N] [--first R] [--seconds S] [--seed S] [--inject PERCENT]
 *            [--timeout S] [--save DIR] name=path ...
 *
 * name is one of gridfuse, basinmeter, spinfuse, gridpop, torsionpop,
 * mapbasins, mapconvert, samplemap, mapplot; path is the program to run
 * (built with the sanitizers, for their reports to count). Runs go round
 * the programs until each has made N runs, or until S seconds have passed
 * when --seconds is given. Run r of a program with seed s is always the
 * same run: --first r --runs 1 --seed s repeats it (with the same --inject,
 * or a larger one).
 *
 * A run fails when the program is killed by a signal, prints a sanitizer
 * report, outlives the timeout, ends with a status other than 0 without a
 * message on standard error (the one message of the end of input, "Empty
 * input line.", goes to standard output), ends with a status other than the
 * one its input calls for, changes an input file, leaves a file it should
 * not have written (a refused first map or table, a bad temperature, a
 * missing input, an end of input before the target was named), or leaves an
 * output file that is not complete.
 *
 * Every file a run writes is bounded (FSIZELIMIT): one that reaches the
 * bound fails the run, as output without bound. A picture must be a
 * well-formed SVG whose every coordinate is a finite number.
 *
 * PERCENT of the runs (20 by default) with the usual standard streams are
 * made under strace, first as they are and then with a read error at one
 * read of a file the run reads, or a deadly signal at one call of those
 * that write an output: the read error must fail the run (status 1, the
 * message "FILE: Input/output error", nothing written), the signal must end
 * the program and leave the old file byte for byte or the whole new one, and
 * neither may leave a temporary file. Without strace nothing is injected.
 *
 * Each failing run is saved under the --save folder (default
 * procfuzz-failures) as a golden case folder: in/, stdin, args, and about
 * naming the fault found, with replay, a script repeating the run with its
 * injected fault.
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

vector<string> names(const string &dir)
{
    vector<string> all;
    DIR *d = opendir(dir.c_str());
    if (d == NULL)
        return all;
    struct dirent *e;
    while ((e = readdir(d)) != NULL)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            all.push_back(e->d_name);
    closedir(d);
    return all;
}

map<string, string> listfiles(const string &dir)
{
    map<string, string> files;
    for (const string &name : names(dir))
        files[name] = readfile(dir + "/" + name);
    return files;
}

/* The sanitizers' options of a run: the user's, a bound on one allocation
 * (a program that asks for gigabytes on a number in its input is stopped
 * with a report rather than by the machine's memory running out), and
 * extra. */
string asanoptions(const string &extra)
{
    const char *asan = getenv("ASAN_OPTIONS");
    string options = asan != NULL && *asan != '\0' ? string(asan) + ":" : string();
    return options + "max_allocation_size_mb=2048" + (extra.empty() ? "" : ":" + extra);
}

/* In the child: the standard streams, the limits and the signals of a run,
 * then the program, or tracer (strace and its options) on it. */
[[noreturn]] void runchild(const string &name, const string &path, const job &j, const string &tmp,
                           const vector<string> &tracer, const string &asanextra)
{
    setpgid(0, 0);
    if (chdir((tmp + "/work").c_str()) != 0)
        _exit(126);
    int in = open((tmp + "/stdin").c_str(), O_RDONLY);
    int out = open((tmp + "/stdout").c_str(),
                   O_WRONLY | O_CREAT | (j.stdoutbefore.empty() ? O_TRUNC : O_APPEND), 0644);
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
    for (const string &t : tracer)
        argv.push_back((char *)t.c_str());
    argv.push_back((char *)(tracer.empty() ? name : path).c_str());
    for (const string &a : j.args)
        argv.push_back((char *)a.c_str());
    argv.push_back(NULL);
    /* Every signal as the program would find it started from a terminal:
     * a shell's background job, say, ignores INT and QUIT, which a program
     * must then leave ignored. */
    for (int sig = 1; sig < NSIG; sig++)
        if (sig != SIGKILL && sig != SIGSTOP)
            signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    struct rlimit fsize = {(rlim_t)FSIZELIMIT, (rlim_t)FSIZELIMIT};
    setrlimit(RLIMIT_FSIZE, &fsize);
    if (tracer.empty()) {
        setenv("ASAN_OPTIONS", asanoptions(asanextra).c_str(), 1);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    /* LeakSanitizer cannot run under ptrace; a signal that dumps core must
     * leave no core file among the outputs. Without the addresses made
     * random, the sanitizers' start makes the same calls in every run,
     * which a fault's count of calls takes in. */
    personality(ADDR_NO_RANDOMIZE);
    struct rlimit nocore = {0, 0};
    setrlimit(RLIMIT_CORE, &nocore);
    string extra = "detect_leaks=0" + (asanextra.empty() ? "" : ":" + asanextra);
    setenv("ASAN_OPTIONS", asanoptions(extra).c_str(), 1);
    execv(tracer[0].c_str(), argv.data());
    _exit(127);
}

/* Whether a file of the run's folder, or standard output's file, has
 * reached the limit of a file's size. */
bool atlimit(const string &tmp)
{
    struct stat st;
    if (stat((tmp + "/stdout").c_str(), &st) == 0 && st.st_size >= FSIZELIMIT)
        return true;
    DIR *d = opendir((tmp + "/work").c_str());
    bool full = false;
    struct dirent *e;
    while (d != NULL && !full && (e = readdir(d)) != NULL)
        full = fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
               st.st_size >= FSIZELIMIT;
    if (d != NULL)
        closedir(d);
    return full;
}

/* Waits for the run to end: kills it at the timeout, or as soon as it has
 * written a file up to the limit (a program that ignores SIGXFSZ may go on
 * writing in vain until the timeout). */
int await(pid_t pid, const string &tmp, double timeout, outcome &o)
{
    struct timespec start, now, pause = {0, 2000000};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int wstatus = 0;
    for (long round = 1;; round++) {
        pid_t w = waitpid(pid, &wstatus, WNOHANG);
        if (w == pid)
            break;
        clock_gettime(CLOCK_MONOTONIC, &now);
        bool late =
            (double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9 >
            timeout;
        if (late || (round % 50 == 0 && atlimit(tmp))) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            (late ? o.timedout : o.unbounded) = true;
            break;
        }
        nanosleep(&pause, NULL);
    }
    return wstatus;
}

/* Runs the program, or tracer (strace and its options) on it when given,
 * with asanextra among the sanitizers' options. */
outcome execute(const string &name, const string &path, const job &j, const string &tmp,
                double timeout, const vector<string> &tracer = {}, const string &asanextra = "")
{
    outcome o;
    string work = tmp + "/work";
    removetree(work);
    mkdir(work.c_str(), 0755);
    for (const auto &f : j.files)
        writefile(work + "/" + f.first, f.second);
    writefile(tmp + "/stdin", j.input);
    if (!j.stdoutbefore.empty())
        writefile(tmp + "/stdout", j.stdoutbefore);

    pid_t pid = fork();
    if (pid == 0)
        runchild(name, path, j, tmp, tracer, asanextra);
    int wstatus = await(pid, tmp, timeout, o);
    if (WIFEXITED(wstatus))
        o.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        o.signal = WTERMSIG(wstatus);
    o.out = readfile(tmp + "/stdout");
    if (!j.stdoutbefore.empty()) {
        if (o.out.compare(0, j.stdoutbefore.size(), j.stdoutbefore) == 0)
            o.out.erase(0, j.stdoutbefore.size());
        else
            o.stdoutreplaced = true;
    }
    o.err = readfile(tmp + "/stderr");
    o.files = listfiles(work);
    /* Nothing but procfuzz's own files may stand beside standard output's:
     * a program that takes a name of its descriptor for that file's may
     * leave a temporary file there. */
    static const std::set<string> own = {"work", "stdin", "stdout", "stderr", "trace"};
    for (const string &name : names(tmp))
        if (!own.count(name)) {
            o.strayoutside = name;
            removetree(tmp + "/" + name);
        }
    return o;
}

/* ---- faults injected with strace ---- */

string findstrace()
{
    const char *path = getenv("PATH");
    string dirs = path != NULL ? path : "/usr/bin:/bin";
    size_t pos = 0;
    for (;;) {
        size_t colon = dirs.find(':', pos);
        string dir = dirs.substr(pos, colon == string::npos ? string::npos : colon - pos);
        string file = (dir.empty() ? "." : dir) + "/strace";
        if (access(file.c_str(), X_OK) == 0)
            return file;
        if (colon == string::npos)
            return "";
        pos = colon + 1;
    }
}

/* The options shared by every traced run: strace says nothing of its own
 * on the program's standard error, and the tracee stops only at the calls
 * traced (seccomp, which takes -f) where that works: strace 6.1 sends no
 * injected signal with it. */
vector<string> tracebase(const string &strace, const string &log, bool seccomp)
{
    vector<string> t = {strace, "-f", "-qq", "-o", log};
    if (seccomp)
        t.push_back("--seccomp-bpf");
    return t;
}

/* The run without the fault, each traced call with the files of its
 * descriptors (-y), to find the calls the fault may come at. */
vector<string> probecommand(const string &strace, const string &log)
{
    string calls = "read";
    for (const string &c : signalcalls)
        calls += "," + c;
    vector<string> t = tracebase(strace, log, true);
    t.insert(t.end(), {"-y", "-e", "trace=" + calls});
    return t;
}

/* The options that inject the fault; a read error at the K-th read of one
 * file alone (-P), where the loader's reads do not count. */
vector<string> injectoptions(const injection &inj)
{
    vector<string> t;
    if (inj.kind == INJECT_READ)
        t.insert(t.end(), {"-P", inj.path});
    string fault = inj.kind == INJECT_READ ? "error=EIO" : "signal=" + std::to_string(inj.sig);
    t.insert(t.end(),
             {"-e", "trace=" + inj.syscall, "-e",
              "inject=" + inj.syscall + ":" + fault + ":when=" + std::to_string(inj.when)});
    return t;
}

/* One call of strace's log (with -y): its name, and the file it is about,
 * the descriptor's file or the path named, "" for none. */
struct tracedcall {
    string name, file;
};

vector<tracedcall> tracedcalls(const string &log)
{
    vector<tracedcall> calls;
    for (const string &line : splitlines(log, nullptr)) {
        size_t p = line.find_first_not_of("0123456789 ");
        size_t open = line.find('(', p);
        if (p == string::npos || open == string::npos ||
            line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_", p) != open)
            continue;
        tracedcall c;
        c.name = line.substr(p, open - p);
        size_t at;
        if (c.name == "openat" || c.name == "rename" || c.name == "unlink") {
            /* The path as named; strace escapes a quote inside it. */
            at = line.find('"', open);
            for (size_t k = at + 1; at != string::npos && k < line.size(); k++) {
                if (line[k] == '\\')
                    k++;
                else if (line[k] == '"') {
                    c.file = line.substr(at + 1, k - at - 1);
                    break;
                }
            }
        } else if ((at = line.find_first_not_of("0123456789", open + 1)) != string::npos &&
                   at > open + 1 && line[at] == '<') {
            size_t end = line.find(">, ", at);
            if (end == string::npos)
                end = line.find(">)", at);
            if (end != string::npos)
                c.file = line.substr(at + 1, end - at - 1);
        }
        calls.push_back(c);
    }
    return calls;
}

/* Whether a call is the program's own doing rather than the loader's or
 * the sanitizers': one about a file of the run (a relative name, or one in
 * the run's folder), or one about no file at all. */
bool owncall(const tracedcall &c, const string &tmp)
{
    if (c.name == "rt_sigprocmask" || c.name == "rt_sigaction")
        return true;
    if (c.file.empty())
        return false;
    return c.file.compare(0, tmp.size() + 1, tmp + "/") == 0 ||
           ((c.name == "openat" || c.name == "rename" || c.name == "unlink") && c.file[0] != '/');
}

/* Chooses the call the fault comes at from the calls of the run without
 * it: a read error at one read of a file of the run (each file read alike
 * likely, then each of its reads); a signal at one call of the program's
 * own of one of signalcalls (each such system call alike likely, then each
 * of its calls). False when the run makes no such call. */
bool choosecall(injection &inj, const vector<tracedcall> &calls, const string &tmp)
{
    vector<string> names;
    map<string, vector<long>> own; /* the calls a fault may come at, counted as strace counts */
    map<string, long> count;
    for (const tracedcall &c : calls) {
        bool read = c.name == "read";
        if ((inj.kind == INJECT_READ) != read)
            continue;
        /* With -P, reads are counted for their file alone. */
        string key = read ? c.file : c.name;
        long k = ++count[key];
        if (!owncall(c, tmp))
            continue;
        if (own[key].empty())
            names.push_back(key);
        own[key].push_back(k);
    }
    if (names.empty())
        return false;
    const string &key = names[inj.pick % names.size()];
    const vector<long> &at = own[key];
    inj.when = at[(inj.pick / names.size()) % at.size()];
    inj.calls = count[key];
    if (inj.kind == INJECT_READ) {
        inj.syscall = "read";
        inj.path = key;
        string work = tmp + "/work/";
        inj.file = key == tmp + "/stdin"                    ? "standard input"
                   : key.compare(0, work.size(), work) == 0 ? key.substr(work.size())
                                                            : key;
    } else {
        inj.syscall = key;
    }
    return true;
}

/* Whether strace's log of the run shows the fault: an injected error is
 * marked so, a signal strace sends comes from the kernel. */
bool took(const injection &inj, const string &log)
{
    for (const string &line : splitlines(log, nullptr)) {
        if (inj.kind == INJECT_READ && line.find("(INJECTED)") != string::npos)
            return true;
        if (inj.kind == INJECT_SIGNAL && line.find("--- SIG") != string::npos &&
            line.find("si_code=SI_KERNEL") != string::npos)
            return true;
    }
    return false;
}

string describe(const injection &inj)
{
    string at = std::to_string(inj.when) + " of " + std::to_string(inj.calls);
    if (inj.kind == INJECT_READ)
        return "a read error (EIO) at read " + at + " of " + inj.file;
    return signame(inj.sig) + " at " + inj.syscall + " " + at;
}

/* The sanitizers take a signal of a program's own faults for one, and
 * report it; sent from outside, it must meet the program's own handling. */
string faultoptions(const injection &inj)
{
    return inj.kind == INJECT_SIGNAL && faultsignal(inj.sig)
               ? "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"
               : "";
}

/* A script that repeats a saved run with its fault: bash CASE/replay PROGRAM. */
string replayscript(const injection &inj, const string &tmp)
{
    vector<string> options = injectoptions(inj);
    string work = tmp + "/work/";
    string line;
    for (const string &o : options) {
        if (o == tmp + "/stdin")
            line += " \"$case/stdin\"";
        else if (o.compare(0, work.size(), work) == 0)
            line += " \"$work/" + o.substr(work.size()) + "\"";
        else
            line += " '" + o + "'";
    }
    return "#!/usr/bin/env bash\n"
           "# Repeats the run with its fault, " +
           describe(inj) +
           ":\n# bash replay PROGRAM (the working folder is left for a look).\n"
           "set -u\n"
           "case=$(cd \"$(dirname \"$0\")\" && pwd -P)\n"
           "prog=$(realpath \"$1\")\n"
           "work=$(cd \"$(mktemp -d)\" && pwd -P)\n"
           "cp -R \"$case/in/.\" \"$work/\"\n"
           "args=()\n"
           "if [ -f \"$case/args0\" ]; then\n"
           "    while IFS= read -r -d '' a; do args+=(\"$a\"); done <\"$case/args0\"\n"
           "elif [ -f \"$case/args\" ]; then\n"
           "    while IFS= read -r a || [ -n \"$a\" ]; do args+=(\"$a\"); done <\"$case/args\"\n"
           "fi\n"
           "ulimit -c 0\n"
           "ulimit -f " +
           std::to_string(FSIZELIMIT / 1024) +
           "\n"
           "cd \"$work\" && "
           "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=2048:detect_leaks="
           "0" +
           (faultoptions(inj).empty() ? "" : ":" + faultoptions(inj)) +
           " \\\n"
           "    setarch -R strace -f -qq -o /dev/null" +
           line +
           " \"$prog\" \"${args[@]}\" <\"$case/stdin\"\n"
           "echo \"status $?; files in $work:\"\n"
           "ls -A \"$work\"\n";
}

void savecase(const string &dir, const string &name, uint64_t seed, long run, const job &j,
              const outcome &o, const string &fault, const injection &inj, const string &tmp)
{
    string c = dir + "/" + name + "-seed" + std::to_string(seed) + "-run" + std::to_string(run);
    mkdir(dir.c_str(), 0755);
    removetree(c);
    mkdir(c.c_str(), 0755);
    mkdir((c + "/in").c_str(), 0755);
    for (const auto &f : j.files)
        writefile(c + "/in/" + f.first, f.second);
    writefile(c + "/stdin", j.input);
    string args, args0;
    bool newline = false;
    for (const string &a : j.args) {
        args += a + "\n";
        args0 += a + '\0';
        newline = newline || a.find('\n') != string::npos;
    }
    if (!j.args.empty())
        writefile(c + "/args", args);
    /* One a line cannot hold an argument with a newline in it. */
    if (newline)
        writefile(c + "/args0", args0);
    string note = newline ? " (an argument holds a newline: args0 holds them NUL-separated)" : "";
    if (inj.kind != INJECT_NONE) {
        writefile(c + "/about", fault + note + " (injected with strace: " + describe(inj) +
                                    "; bash replay PROGRAM repeats it)\n");
        writefile(c + "/replay", replayscript(inj, tmp));
    } else {
        writefile(c + "/about", fault + note + "\n");
    }
    writefile(c + "/got-stdout", o.out);
    writefile(c + "/got-stderr", o.err);
    writefile(c + "/got-status", std::to_string(o.signal ? 128 + o.signal : o.status) + "\n");
}

const std::set<string> known = {"gridfuse",  "basinmeter", "spinfuse",  "gridpop", "torsionpop",
                                "mapbasins", "mapconvert", "samplemap", "mapplot"};

} // namespace
} // namespace procfuzz

using namespace procfuzz;

int main(int argc, char **argv)
{
    long runs = 200, first = 0, inject = 20;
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
        else if (arg == "--inject" && a + 1 < argc)
            inject = atol(argv[++a]);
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
            fprintf(stderr, "usage: procfuzz [--runs N] [--first R] [--seconds S] [--seed S] "
                            "[--inject PERCENT] [--timeout S] [--save DIR] name=path ...\n");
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
    /* strace names files by their real paths. */
    char *real = realpath(tmpdir, NULL);
    string tmp = real != NULL ? real : tmpdir;
    free(real);
    string strace = inject > 0 ? findstrace() : "";
    bool nostrace = false;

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
            uint64_t origin = h ^ ((uint64_t)run * 0x9e3779b97f4a7c15ULL);
            rng r{origin};
            job j = makejob(name, r);
            /* The fault comes from a stream of its own: the run is the same
             * with or without it. */
            rng fr{origin ^ 0x5851f42d4c957f2dULL};
            injection inj = planinjection(fr, j, (unsigned)std::max(0L, std::min(inject, 100L)));
            if (inj.kind != INJECT_NONE && strace.empty()) {
                if (!nostrace)
                    fprintf(stderr, "procfuzz: no strace found: runs without injected faults\n");
                nostrace = true;
                inj.kind = INJECT_NONE;
            }
            tally &t = tallies[name];
            outcome o;
            string fault;
            if (inj.kind == INJECT_NONE) {
                o = execute(name, programs[p].second, j, tmp, timeout);
                fault = judge(j, o);
            } else {
                /* First the run without the fault: it must pass as any run
                 * does, and it shows the calls the fault may come at. */
                string log = tmp + "/trace";
                outcome plain =
                    execute(name, programs[p].second, j, tmp, timeout, probecommand(strace, log));
                fault = judge(j, plain);
                if (!fault.empty() || !choosecall(inj, tracedcalls(readfile(log)), tmp)) {
                    if (!fault.empty())
                        fault += " (under strace, before any fault was injected)";
                    else
                        t.kinds["(no call to inject at)"]++;
                    inj.kind = INJECT_NONE;
                    o = plain;
                } else {
                    vector<string> tracer = tracebase(strace, log, inj.kind == INJECT_READ),
                                   options = injectoptions(inj);
                    tracer.insert(tracer.end(), options.begin(), options.end());
                    o = execute(name, programs[p].second, j, tmp, timeout, tracer,
                                faultoptions(inj));
                    o.injected = took(inj, readfile(log));
                    fault = judgeinjected(j, inj, plain, o);
                    t.kinds[!o.injected               ? "(injected fault not taken)"
                            : inj.kind == INJECT_READ ? "(read error injected)"
                                                      : "(signal injected)"]++;
                }
            }
            t.runs++;
            t.kinds[j.kind + (!j.unmodelled ? "" : o.status == 0 ? ", written" : ", refused")]++;
            static const char *const streamnames[] = {"", "stdout closed", "stdout full",
                                                      "stdin closed", "stderr closed"};
            if (j.streams != STREAMS_NORMAL)
                t.kinds[string("(") + streamnames[j.streams] + ")"]++;
            if (!fault.empty()) {
                t.failures++;
                failures++;
                fprintf(stderr, "FAIL %s seed %llu run %ld (%s%s%s): %s\n", name.c_str(),
                        (unsigned long long)seed, run, j.kind.c_str(),
                        inj.kind != INJECT_NONE ? ", " : "",
                        inj.kind != INJECT_NONE ? describe(inj).c_str() : "", fault.c_str());
                if (t.failures <= 20)
                    savecase(save, name, seed, run, j, o, fault, inj, tmp);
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
