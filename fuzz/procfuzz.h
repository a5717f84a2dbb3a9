#ifndef PROCFUZZ_H
#define PROCFUZZ_H

/* What the parts of procfuzz share: generate.cpp makes the inputs of a run,
 * model.cpp decides what a run must do and judges what it did, procfuzz.cpp
 * runs the programs and keeps the tally. */

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using std::map;
using std::string;
using std::vector;

namespace procfuzz
{

/* The capacity of the programs, known here apart from their code. */
const int MAXPOINTS = 1500;   /* in a dialogue */
const int MAXROWS = 10000000; /* on a command line */
const int NAMELEN = 79;       /* characters of a typed answer that are looked at */

/* The most any file of a run may grow to (RLIMIT_FSIZE in the child, and
 * watched while it runs): no input of procfuzz calls for more, so a program
 * that reaches it writes without bound, and is stopped by the limit rather
 * than by a full disk. */
const long FSIZELIMIT = 16L << 20;

/* ---- deterministic random numbers (splitmix64) ---- */

struct rng {
    uint64_t s;
    uint64_t next()
    {
        uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n)
    {
        return n == 0 ? 0 : (unsigned)(next() % n);
    }
    bool chance(unsigned percent)
    {
        return below(100) < percent;
    }
    double uniform(double lo, double hi)
    {
        return lo + (hi - lo) * (double)(next() >> 11) / 9007199254740992.0;
    }
    template <class T> const T &pick(const vector<T> &v)
    {
        return v[below((unsigned)v.size())];
    }
};

/* Numbers that read as numbers, and texts that do not (or only partly). */
inline const vector<string> oddnumbers = {"nan",
                                          "-nan",
                                          "NaN",
                                          "inf",
                                          "-inf",
                                          "INFINITY",
                                          "1e308",
                                          "-1e308",
                                          "1.8e308",
                                          "1e309",
                                          "-1e400",
                                          "1e-320",
                                          "4.9e-324",
                                          "1e-400",
                                          "0",
                                          "-0",
                                          "0x1p-1074",
                                          "0x1.fp3",
                                          "+5",
                                          ".5",
                                          "5.",
                                          "1e99999",
                                          "123456789012345678901234567890123456789"};
inline const vector<string> notnumbers = {"1e", "--1", "0x",       "-",   "+",
                                          "e5", "1,5", "\xd9\xa1", "abc", "."};

/* How often a file's numbers are texts that are no numbers: most files have
 * none, so that the programs get past their refusals often enough. */
extern unsigned badrate;

/* Standard streams a run may start with besides the usual three files. */
enum { STREAMS_NORMAL, STDOUT_CLOSED, STDOUT_FULL, STDIN_CLOSED, STDERR_CLOSED };
extern int streams;

/* What every output path holds before a run: an old file that a failed run
 * must leave as it was. */
inline const string OLDFILE = "old file, to be kept unless the run succeeds\n";

/* Whether the maps are made for a command-line run. */
extern bool cliangles;

struct point {
    double phi, psi, e, extra;
};

/* ---- one run ---- */

struct job {
    map<string, string> files; /* put in the working folder */
    vector<string> args;
    string input; /* standard input */
    /* What the run must do. */
    int status = 0;
    string output;              /* the file it may write, "" for none */
    long outlines = -1;         /* lines the output must hold when written */
    bool mustwrite = false;     /* the output must be there */
    bool mustnotfinite = false; /* no nan or inf may reach the output */
    bool results = false;       /* basinmeter: the result lines must be printed */
    bool noresults = false;     /* basinmeter: no result line may be printed */
    bool nonegnan = false;      /* basinmeter: "-nan" may never be printed */
    bool finiteresults = false; /* mapbasins: a success prints no nan or inf */
    bool silent = false;        /* nothing goes to standard output */
    bool unmodelled = false;    /* success or refusal is not modelled: either may be right */
    long outputlines = -1;      /* lines standard output must hold on success */
    string kind;                /* what the run is, for the tally */
    int streams = STREAMS_NORMAL;
    /* What the written output must hold besides a final newline: "" when
     * it holds it, else what is wrong. Given the output file's content, or
     * standard output's where the output is written there. */
    std::function<string(const string &)> verify;
    bool readfaults = true;              /* a read error may be injected */
    string stdinname = "standard input"; /* standard input in the messages */
    /* Text that standard output's file holds before the run, which is then
     * opened for appending: a program that writes to it through a name of
     * the descriptor must keep it, one that renames over it loses it. */
    string stdoutbefore;
};

struct outcome {
    bool timedout = false;
    int status = 0, signal = 0;
    string out, err;
    map<string, string> files;
    bool injected = false;       /* the injected fault took (strace's log shows it) */
    bool unbounded = false;      /* a file of the run reached FSIZELIMIT */
    bool stdoutreplaced = false; /* standard output's file lost its text of before */
    string strayoutside;         /* a file left beside standard output's */
};

/* A fault injected with strace into a run: a read error at one read of an
 * input file or of standard input, or a deadly signal at one system call. */
enum { INJECT_NONE, INJECT_READ, INJECT_SIGNAL };
struct injection {
    int kind = INJECT_NONE;
    int sig = 0;       /* INJECT_SIGNAL: the signal sent */
    uint64_t pick = 0; /* which of the calls the run makes is hit */
    /* Set from the calls the same run makes without the fault. */
    string syscall;
    string path;    /* INJECT_READ: the file read, absolute */
    string file;    /* INJECT_READ: its name in the program's messages */
    long when = 0;  /* the call hit, counted from 1 among those strace counts */
    long calls = 0; /* of how many */
};

/* The system calls a signal may come at: those of opening, writing and
 * replacing an output, and of guarding it against signals. */
inline const vector<string> signalcalls = {"openat",         "fchown",      "fchmod", "write",
                                           "fsync",          "close",       "rename", "unlink",
                                           "rt_sigprocmask", "rt_sigaction"};

struct dialogue {
    vector<string> lines; /* complete answer lines */
    size_t next = 0;
    bool get(string *line)
    {
        if (next >= lines.size())
            return false;
        *line = lines[next++];
        return true;
    }
};

/* generate.cpp */
string format(const char *fmt, double v);
string special(rng &r);
string number(rng &r, double lo, double hi);
string gap(rng &r);
int pointcount(rng &r);
string joinlines(rng &r, const vector<string> &lines);
string junk(rng &r, size_t len);
string longline(rng &r);
void mutate(rng &r, string &s);
vector<point> gridpoints(rng &r, int n);
string numtext(rng &r, double v, const char *fmt);
string mapfile(rng &r, const vector<point> &pts);
string orfile(rng &r, const vector<point> &pts);
string gridtable(rng &r, const vector<point> &pts);
string profile(rng &r, const vector<point> &pts);
string signame(int sig);
/* Whether the signal is one of a program's own faults, which the sanitizers
 * catch unless told not to. */
bool faultsignal(int sig);
injection planinjection(rng &r, const job &j, unsigned percent);

/* model.cpp */
string cstr(const string &s);
vector<string> splitlines(const string &s, bool *lastopen);
bool blankline(const string &line);
int maprows(const string &content, int limit, bool commandline);
bool ongrid(const string &content);
int orrows(const string &content, int limit);
int scanned(const string &content, bool profile, bool *finite,
            vector<std::pair<double, double>> *points = nullptr);
/* RT in kcal/mol at t kelvin, as the programs compute it. */
double thermalenergy(double t);
/* A whole word as strtod reads it (a NUL byte in it makes it none). */
bool wholereal(const string &text, double *v);
bool endswith(const string &s, const string &tail);
long countlines(const string &s);
string lower(string s);
string judge(const job &j, const outcome &o);
string judgeinjected(const job &j, const injection &inj, const outcome &plain, const outcome &o);
string missingname(rng &r);
string answername(const string &line);
bool validreal(const string &line);
void cutinput(rng &r, job &j, const vector<string> &answers);
dialogue answersof(const string &input);
bool opensforreading(const job &j, const string &name);
bool opensforwriting(const string &name);
job mergejob(rng &r, bool optical);
bool wholenumber(const string &text);
vector<std::pair<double, double>> angles(const string &content, bool optical);
bool sameangle(double a, double b);
job mergeargsjob(rng &r, bool optical);
job basinmapjob(rng &r);
job basinargsjob(rng &r);
job basinjob(rng &r);
job popjob(rng &r, bool torsion);
job basinsjob(rng &r);
job makejob(const string &name, rng &r);

/* samplemap.cpp */
job samplemapjob(rng &r);

/* mapplot.cpp */
string checkpicture(const string &svg);
job mapplotjob(rng &r);

} // namespace procfuzz

#endif
