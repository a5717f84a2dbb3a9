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
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using std::map;
using std::string;
using std::vector;

namespace
{

const int CAPACITY = 1500;
const int NAMELEN = 79; /* characters of a typed answer that are looked at */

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

string format(const char *fmt, double v)
{
    char buf[512];
    snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

/* Numbers that read as numbers, and texts that do not (or only partly). */
const vector<string> oddnumbers = {"nan",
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
const vector<string> notnumbers = {"1e", "--1", "0x",       "-",   "+",
                                   "e5", "1,5", "\xd9\xa1", "abc", "."};

/* How often a file's numbers are texts that are no numbers: most files have
 * none, so that the programs get past their refusals often enough. */
unsigned badrate = 0;

/* Standard streams a run may start with besides the usual three files. */
enum { STREAMS_NORMAL, STDOUT_CLOSED, STDOUT_FULL, STDIN_CLOSED, STDERR_CLOSED };
int streams = STREAMS_NORMAL;

/* What every output path holds before a run: an old file that a failed run
 * must leave as it was. */
const string OLDFILE = "old file, to be kept unless the run succeeds\n";

string special(rng &r)
{
    return badrate > 0 && r.below(1000) < badrate ? r.pick(notnumbers) : r.pick(oddnumbers);
}

/* A number as a map or table may hold it: mostly ordinary, sometimes not. */
string number(rng &r, double lo, double hi)
{
    if (r.chance(3))
        return special(r);
    switch (r.below(4)) {
    case 0:
        return format("%.1f", r.uniform(lo, hi));
    case 1:
        return format("%.5f", r.uniform(lo, hi));
    case 2:
        return format("%g", r.uniform(lo, hi));
    default:
        return format("%.2f", r.uniform(lo, hi));
    }
}

string gap(rng &r)
{
    static const vector<string> gaps = {" ", "  ", "   ", "\t", " \t ", "      "};
    return r.chance(80) ? string("  ") : r.pick(gaps);
}

/* How many points a generated file holds: the interesting counts. */
int pointcount(rng &r)
{
    static const vector<int> counts = {0,    1,    2,    3,    37,   40,   100,
                                       1369, 1369, 1369, 1499, 1500, 1501, 1600};
    return r.chance(40) ? (int)r.below(60) : r.pick(counts);
}

string joinlines(rng &r, const vector<string> &lines)
{
    string eol = r.chance(15) ? "\r\n" : "\n";
    string out;
    for (size_t i = 0; i < lines.size(); i++) {
        out += lines[i];
        if (i + 1 < lines.size() || !r.chance(15)) /* sometimes no final newline */
            out += eol;
    }
    return out;
}

string junk(rng &r, size_t len)
{
    string s;
    for (size_t i = 0; i < len; i++)
        s += (char)r.below(256);
    return s;
}

string longline(rng &r)
{
    size_t len = 1000 + r.below(9000);
    string s;
    static const string alphabet = "0123456789 .-+eE\tabc";
    for (size_t i = 0; i < len; i++)
        s += r.chance(50) ? ' ' : alphabet[r.below((unsigned)alphabet.size())];
    return s;
}

/* Byte-level damage: flips, NUL bytes, binary runs, deletions, blank and
 * very long lines, duplicated runs, a cut end. */
void mutate(rng &r, string &s)
{
    unsigned times = 1 + r.below(4);
    for (unsigned t = 0; t < times; t++) {
        size_t at = s.empty() ? 0 : r.below((unsigned)s.size() + 1);
        switch (r.below(9)) {
        case 0:
            if (!s.empty() && at < s.size())
                s[at] = (char)r.below(256);
            break;
        case 1:
            s.insert(at, 1, '\0');
            break;
        case 2:
            s.insert(at, junk(r, 1 + r.below(16)));
            break;
        case 3:
            if (at < s.size())
                s.erase(at, 1 + r.below(40));
            break;
        case 4: {
            size_t nl = s.find('\n', at);
            s.insert(nl == string::npos ? s.size() : nl + 1, longline(r) + "\n");
            break;
        }
        case 5:
            s.insert(at, r.chance(50) ? "\n" : "\n \t\n");
            break;
        case 6:
            if (at < s.size())
                s.insert(at, s.substr(at, 1 + r.below(200)));
            break;
        case 7:
            s.resize(at);
            break;
        default:
            s.insert(at, " " + (r.chance(50) ? r.pick(oddnumbers) : r.pick(notnumbers)) + " ");
            break;
        }
    }
}

/* ---- file generators ---- */

struct point {
    double phi, psi, e, extra;
};

vector<point> gridpoints(rng &r, int n)
{
    vector<point> p;
    double shift = r.uniform(-40, 10);
    for (int k = 0; k < n; k++) {
        double phi = 10.0 * (k / 37 % 37), psi = 10.0 * (k % 37);
        if (r.chance(5))
            phi -= 180.0;
        double e = shift + 5.0 * sin(phi * 0.0174533) * cos(psi * 0.0174533) + r.uniform(0, 15);
        p.push_back({phi, psi, e, r.uniform(-300, 300)});
    }
    return p;
}

string numtext(rng &r, double v, const char *fmt)
{
    if (r.below(1000) < badrate)
        return r.pick(notnumbers);
    return r.below(1000) < 8 ? r.pick(oddnumbers) : format(fmt, v);
}

/* A map file of two header lines and data rows; further maps of a run are
 * made from the same points with other energies. */
string mapfile(rng &r, const vector<point> &pts)
{
    vector<string> lines;
    lines.push_back(r.chance(80) ? "MINIMUM: PHI= -80.00  PSI= -60.00  Emin= -29.32105 kcal/mol"
                                 : (r.chance(50) ? longline(r) : junk(r, r.below(60))));
    lines.push_back(r.chance(80) ? "     phi       psi            Eabs            Erel" : "");
    bool merged = r.chance(50);
    for (const point &p : pts) {
        string row;
        if (merged)
            row = numtext(r, p.phi, "%10.1f") + numtext(r, p.psi, "%10.1f") +
                  numtext(r, p.e, "%15.2f") + numtext(r, p.extra, "%15.2f");
        else
            row = numtext(r, p.phi, "%.1f") + gap(r) + numtext(r, p.psi, "%.1f") + gap(r) +
                  numtext(r, p.e, "%.5f") + (r.chance(30) ? gap(r) + number(r, -1, 1) : "");
        if (r.chance(1))
            row += gap(r) + number(r, 0, 9) + " tail text";
        lines.push_back(row);
    }
    if (r.chance(20)) {
        lines.push_back(r.chance(50) ? "" : " \t ");
        lines.push_back("after the end 1 2 3");
    }
    return joinlines(r, lines);
}

/* Whether the maps are made for a command-line run. */
bool cliangles = false;

/* An optical rotation map: six numbers a line, no header. */
string orfile(rng &r, const vector<point> &pts)
{
    vector<string> lines;
    if (r.chance(5))
        lines.push_back("phi psi energy a b OR");
    /* Now and then one line is cut short, which ends a first map there. */
    size_t cut = r.chance(10) && !pts.empty() ? r.below((unsigned)pts.size()) : pts.size();
    for (const point &p : pts) {
        /* The command line refuses rows that are other grid points. */
        double phi = r.chance(cliangles ? 0 : 20) ? p.phi - 180.0 : p.phi;
        string row = numtext(r, phi, "%.1f") + gap(r) + numtext(r, p.psi, "%.1f") + gap(r) +
                     numtext(r, p.e, "%.4f") + gap(r) + number(r, -5, 5) + gap(r) +
                     number(r, -5, 5) + gap(r) + numtext(r, p.extra, "%.2f");
        if (r.chance(2))
            row += gap(r) + "7 8";
        if (lines.size() == cut)
            row = row.substr(0, r.below((unsigned)row.size()));
        lines.push_back(row);
    }
    if (r.chance(20))
        lines.push_back("");
    return joinlines(r, lines);
}

/* A gridpop table: an info line, then four numbers a point, laid out in any
 * way over the lines. */
string gridtable(rng &r, const vector<point> &pts)
{
    string s = r.chance(80) ? "alanine dipeptide grid, energies in kcal/mol"
                            : (r.chance(50) ? longline(r) : junk(r, r.below(100)));
    s += r.chance(10) ? "\r\n" : "\n";
    bool spread = r.chance(20);
    for (const point &p : pts) {
        string sep = spread ? (r.chance(50) ? "\n" : " ") : " ";
        s += numtext(r, p.phi, "%.1f") + sep + numtext(r, p.psi, "%.1f") + sep +
             numtext(r, p.extra, "%.1f") + sep + numtext(r, p.e - 20.0, "%.4f") +
             (r.chance(10) ? "\r\n" : "\n");
    }
    if (r.chance(10))
        s += "1.0 2.0";
    return s;
}

/* A torsionpop profile: an info line, then label, angle and energy. */
string profile(rng &r, const vector<point> &pts)
{
    string s = r.chance(80) ? "n-butane C-C-C-C scan, MP2"
                            : (r.chance(50) ? longline(r) : junk(r, r.below(100)));
    s += "\n";
    for (size_t k = 0; k < pts.size(); k++) {
        string label = r.chance(85) ? "P" + std::to_string(k)
                                    : (r.chance(50) ? string(1 + r.below(3000), 'L') : "12");
        s += label + gap(r) + numtext(r, pts[k].psi - 180.0, "%.1f") + gap(r) +
             numtext(r, pts[k].e + 25.0, "%.5f") + "\n";
    }
    if (r.chance(10))
        s += "LAST 120.0";
    return s;
}

/* ---- models of what a run should do ---- */

/* The line of an answer or a map row as the programs see it: up to the
 * first NUL byte. */
string cstr(const string &s)
{
    return string(s.c_str());
}

vector<string> splitlines(const string &s, bool *lastopen)
{
    vector<string> lines;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t nl = s.find('\n', pos);
        if (nl == string::npos) {
            lines.push_back(s.substr(pos));
            if (lastopen)
                *lastopen = true;
            return lines;
        }
        lines.push_back(s.substr(pos, nl - pos));
        pos = nl + 1;
    }
    if (lastopen)
        *lastopen = false;
    return lines;
}

bool blankline(const string &line)
{
    for (char c : line)
        if (!isspace((unsigned char)c))
            return false;
    return true;
}

/* Data rows of a map file (after the two header lines) up to the end of the
 * data; -1 when the map is refused (a short row, or too many rows). */
int maprows(const string &content)
{
    vector<string> lines = splitlines(content, nullptr);
    int n = 0;
    for (size_t k = 2; k < lines.size(); k++) {
        if (blankline(lines[k]))
            break;
        double v[4];
        if (sscanf(cstr(lines[k]).c_str(), "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3]) < 3)
            return -1;
        if (++n > CAPACITY)
            return -1;
    }
    return n;
}

/* Point lines of a first optical rotation map; -1 when there are too many. */
int orrows(const string &content)
{
    int n = 0;
    for (const string &line : splitlines(content, nullptr)) {
        double v[6];
        if (sscanf(cstr(line).c_str(), "%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4],
                   &v[5]) != 6)
            break;
        if (++n > CAPACITY)
            return -1;
    }
    return n;
}

/* Points of a gridpop table or a torsionpop profile, read the way the
 * programs scan them; -1 when there are too many. finite tells whether every
 * number read is finite. */
int scanned(const string &content, bool profile, bool *finite)
{
    *finite = true;
    string copy = content;
    FILE *fp = copy.empty() ? fopen("/dev/null", "r") : fmemopen(&copy[0], copy.size(), "r");
    if (fp == NULL)
        return 0;
    int c;
    while ((c = getc(fp)) != EOF && c != '\n')
        ;
    int n = 0;
    vector<char> label(content.size() + 2);
    for (;;) {
        double v[4];
        bool ok;
        if (profile)
            ok = fscanf(fp, "%s%lf%lf", label.data(), &v[0], &v[1]) == 3;
        else
            ok = fscanf(fp, "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3]) == 4;
        if (!ok)
            break;
        for (int k = 0; k < (profile ? 2 : 4); k++)
            if (!isfinite(v[k]))
                *finite = false;
        if (++n > CAPACITY) {
            fclose(fp);
            return -1;
        }
    }
    fclose(fp);
    return n;
}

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
};

struct outcome {
    bool timedout = false;
    int status = 0, signal = 0;
    string out, err;
    map<string, string> files;
};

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

bool endswith(const string &s, const string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

long countlines(const string &s)
{
    long n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

string lower(string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

/* Everything found wrong with a run, "" when nothing. */
string judge(const job &j, const outcome &o)
{
    if (o.timedout)
        return "no end within the timeout (a hang)";
    if (o.signal != 0)
        return "killed by signal " + std::to_string(o.signal) + " (" + strsignal(o.signal) + ")";
    if (o.status == 126 || o.status == 127)
        return "could not be started";
    if (o.err.find("Sanitizer") != string::npos || o.err.find("runtime error") != string::npos)
        return "sanitizer report on standard error";
    if (o.status != 0 && o.err.empty() && !endswith(o.out, "Empty input line.\n") &&
        j.streams != STDERR_CLOSED)
        return "status " + std::to_string(o.status) + " without a message on standard error";
    /* Every program writes to standard output, so a closed or full one is
     * always a failure of the run, whatever else it did. */
    bool lostout = (j.streams == STDOUT_CLOSED || j.streams == STDOUT_FULL) && !j.silent;
    int status = lostout ? 1 : j.unmodelled && o.status == 1 ? 1 : j.status;
    if (o.status != status)
        return "status " + std::to_string(o.status) + ", expected " + std::to_string(status);
    if (lostout && o.err.find(": standard output: ") == string::npos)
        return "no message for the lost standard output";
    for (const auto &f : j.files) {
        if (f.first == j.output)
            continue;
        auto it = o.files.find(f.first);
        if (it == o.files.end() || it->second != f.second)
            return "input file " + f.first + " changed";
    }
    for (const auto &f : o.files)
        if (!j.files.count(f.first) && f.first != j.output)
            return "unexpected file " + f.first + " written";
    /* An old file at the output path must stay as it was unless the run
     * succeeds; removing it is a change too. */
    /* Where the outcome is not modelled, a success must write the output
     * and a refusal must leave it alone. */
    bool mustwrite = j.mustwrite && !(j.unmodelled && o.status != 0);
    bool written = !j.output.empty() &&
                   (j.files.count(j.output)
                        ? !o.files.count(j.output) || o.files.at(j.output) != j.files.at(j.output)
                        : o.files.count(j.output) > 0);
    if (!mustwrite && written)
        return "output file " + j.output + " written where nothing may be written";
    if (mustwrite) {
        if (!o.files.count(j.output))
            return "output file " + j.output + " missing";
        const string &content = o.files.at(j.output);
        if (!endswith(content, "\n"))
            return "output file " + j.output + " does not end with a newline (cut short)";
        if (j.outlines >= 0 && countlines(content) != j.outlines)
            return "output file " + j.output + " holds " + std::to_string(countlines(content)) +
                   " lines, expected " + std::to_string(j.outlines);
        if (j.mustnotfinite) {
            /* The info line is the input's own text and may say anything. */
            string l = lower(content.substr(content.find('\n') + 1));
            if (l.find("nan") != string::npos || l.find("inf") != string::npos)
                return "nan or inf in the output file from finite numbers";
            /* Nor on the console, where only the echoed names and the info
             * line are the input's own text. */
            for (const string &line : splitlines(lower(o.out), nullptr))
                if ((line.rfind("pi[", 0) == 0 || line.rfind("sum(pi)", 0) == 0 ||
                     line.find(" fraction ") != string::npos) &&
                    (line.find("nan") != string::npos || line.find("inf") != string::npos))
                    return "nan or inf on the console from finite numbers: " + line;
        }
    }
    if (j.nonegnan) {
        /* A quotient without a divisor reads nan; "-nan" is a sign that tells
         * nothing. (An angle read as -nan is shown as read.) */
        bool open = false;
        for (const string &line : splitlines(o.out, &open))
            if ((line.find("AREA of") != string::npos || line.find("phi [") != string::npos) &&
                line.find("-nan") != string::npos)
                return "-nan printed in a result line";
    }
    if (j.finiteresults && o.status == 0) {
        string out = lower(o.out);
        if (out.find("nan") != string::npos || out.find("inf") != string::npos)
            return "nan or inf in the results from finite numbers";
    }
    if (lostout)
        return "";
    if (j.status == 0 && j.outputlines >= 0 && countlines(o.out) != j.outputlines &&
        j.streams == STREAMS_NORMAL)
        return "standard output holds " + std::to_string(countlines(o.out)) + " lines, expected " +
               std::to_string(j.outputlines);
    if (j.results && o.out.find("    phi [240; 360[: ") == string::npos)
        return "result lines missing";
    if (j.noresults && o.out.find("AREA of potential energy surface") != string::npos)
        return "result lines printed for a refused map";
    return "";
}

/* ---- the programs ---- */

/* A name typed at a prompt: a file of the run, a missing one, a long one,
 * one with odd bytes, an empty line. */
string missingname(rng &r)
{
    switch (r.below(5)) {
    case 0:
        return "";
    case 1:
        return "no-such-file";
    case 2:
        return string(80 + r.below(300), 'x') + "/y";
    case 3: {
        string s = "odd";
        for (unsigned k = 0; k < 1 + r.below(8); k++) {
            char c = (char)(1 + r.below(255));
            if (c != '\n' && c != '/')
                s += c;
        }
        return s;
    }
    default:
        return "   ";
    }
}

/* The name an answer line gives: up to a NUL byte, at most 79 characters. */
string answername(const string &line)
{
    return cstr(line).substr(0, std::min(cstr(line).size(), (size_t)NAMELEN));
}

bool validreal(const string &line)
{
    double v;
    return sscanf(answername(line).c_str(), "%lf", &v) == 1;
}

/* Standard input ends early in some runs: at a line end, or inside an answer. */
void cutinput(rng &r, job &j, const vector<string> &answers)
{
    string s;
    for (const string &a : answers)
        s += a + "\n";
    if (r.chance(20))
        s.resize(r.below((unsigned)s.size() + 1));
    else if (r.chance(5))
        s += "trailing answer\n";
    j.input = s;
}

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

dialogue answersof(const string &input)
{
    dialogue d;
    bool open = false;
    d.lines = splitlines(input, &open);
    if (open)
        d.lines.pop_back(); /* an answer cut short by the end is no answer */
    return d;
}

bool opensforreading(const job &j, const string &name)
{
    return j.files.count(name) > 0;
}
bool opensforwriting(const string &name)
{
    return !name.empty() && name != "." && name.find('/') == string::npos;
}

/* gridfuse and spinfuse: a first map, further maps, a target. */
job mergejob(rng &r, bool optical)
{
    job j;
    int n = pointcount(r);
    vector<point> pts = gridpoints(r, n);
    unsigned maps = 1 + r.below(4);
    for (unsigned m = 0; m < maps; m++) {
        vector<point> p = pts;
        if (m > 0) {
            for (point &q : p)
                q.e += r.uniform(-3, 3);
            if (r.chance(15))
                p.resize(r.below((unsigned)p.size() + 1));
        }
        string content = optical ? orfile(r, p) : mapfile(r, p);
        if (r.chance(30))
            mutate(r, content);
        j.files["m" + std::to_string(m)] = content;
    }
    vector<string> answers;
    if (optical) {
        while (r.chance(30))
            answers.push_back(
                r.pick(vector<string>{"", "abc", " ", "-", "e5", "\x01\x02", "kcal 3"}));
        answers.push_back(
            r.pick(vector<string>{"-20", "0", "-35.5", "5 kcal", "nan", "1e400", "-inf", "  -10"}));
    }
    answers.push_back(r.chance(85) ? "m0" : missingname(r));
    for (unsigned m = r.below(2); m < maps; m++)
        if (r.chance(80))
            answers.push_back(r.chance(90) ? "m" + std::to_string(m)
                                           : "m" + std::to_string(m) + string(1, '\0') + "x");
    /* Mostly the usual end of the list, an empty answer. */
    answers.push_back(r.chance(50) ? "" : missingname(r));
    unsigned t = r.below(100);
    answers.push_back(t < 80   ? "out.map"
                      : t < 88 ? "nodir/out.map"
                      : t < 93 ? "."
                      : t < 96 ? "m0"
                               : string(120, 'T'));
    if (answers.back() == "out.map")
        j.files["out.map"] = OLDFILE;
    cutinput(r, j, answers);
    if (streams == STDIN_CLOSED)
        j.input.clear();

    /* What the run must do, answer by answer. */
    dialogue d = answersof(j.input);
    string line;
    j.kind = "end of input";
    j.status = 1;
    if (optical) {
        do {
            if (!d.get(&line))
                return j;
        } while (!validreal(line));
    }
    if (!d.get(&line))
        return j;
    string first = answername(line);
    bool firstopen = opensforreading(j, first);
    int rows = 0;
    if (firstopen) {
        rows = optical ? orrows(j.files[first]) : maprows(j.files[first]);
        if (rows < 0) {
            j.kind = "refused first map";
            return j;
        }
    }
    string listend;
    for (;;) {
        if (!d.get(&line))
            return j;
        listend = answername(line);
        if (!opensforreading(j, listend))
            break;
    }
    if (!d.get(&line))
        return j;
    string target = answername(line);
    j.output = target;
    if (!firstopen) {
        j.kind = "first map missing";
        return j;
    }
    if (!listend.empty() && (j.files.count(target) || target == ".")) {
        j.kind = "target kept after a list ended by a name";
        return j;
    }
    if (!opensforwriting(target)) {
        j.kind = "target cannot be opened";
        return j;
    }
    j.mustwrite = true;
    j.outlines = 2 + rows;
    j.status = 0;
    j.kind = "merged";
    return j;
}

/* A whole argument that reads as a number. */
bool wholenumber(const string &text)
{
    char *end;
    strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
}

/* The rows (phi, psi) of a map as the programs read them, up to the end of
 * its data. */
vector<std::pair<double, double>> angles(const string &content, bool optical)
{
    vector<std::pair<double, double>> out;
    vector<string> lines = splitlines(content, nullptr);
    for (size_t k = optical ? 0 : 2; k < lines.size(); k++) {
        double v[6];
        string line = cstr(lines[k]);
        if (optical ? sscanf(line.c_str(), "%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4],
                             &v[5]) != 6
                    : blankline(lines[k]) ||
                          sscanf(line.c_str(), "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3]) < 3)
            break;
        out.push_back({v[0], v[1]});
    }
    return out;
}

bool sameangle(double a, double b)
{
    double d = fabs(fmod(a - b, 360.0));
    return fmin(d, 360.0 - d) <= 0.005;
}

/* gridfuse and spinfuse from the command line: every map must be there,
 * readable, of the first map's rows and grid points. */
job mergeargsjob(rng &r, bool optical)
{
    job j;
    cliangles = true;
    int n = pointcount(r);
    vector<point> pts = gridpoints(r, n);
    unsigned maps = 1 + r.below(4);
    vector<string> names;
    for (unsigned m = 0; m < maps; m++) {
        vector<point> p = pts;
        if (m > 0) {
            for (point &q : p) {
                q.e += r.uniform(-3, 3);
                if (r.chance(10))
                    q.phi += r.chance(50) ? 360.0 : -360.0;
            }
            if (r.chance(10))
                p.resize(r.below((unsigned)p.size() + 1));
            if (r.chance(5) && p.size() > 1)
                std::swap(p[0], p[1]);
        }
        string content = optical ? orfile(r, p) : mapfile(r, p);
        if (r.chance(15))
            mutate(r, content);
        string name = "m" + std::to_string(m);
        j.files[name] = content;
        names.push_back(r.chance(97) ? name : "missing.map");
    }
    cliangles = false;
    unsigned t = r.below(100);
    string target = t < 70 ? "out.map" : t < 80 ? "-" : t < 90 ? "m0" : "nodir/out.map";
    if (target == "out.map")
        j.files[target] = OLDFILE;
    bool quiet = r.chance(30);
    if (optical) {
        j.args.push_back(r.chance(50) ? "-g" : "--global");
        j.args.push_back(r.pick(vector<string>{"-20", "0", "-35.5", "1e3", "x", "5 kcal"}));
    }
    j.args.push_back(r.chance(50) ? "-o" : "--output");
    j.args.push_back(target);
    if (quiet)
        j.args.push_back("-q");
    for (const string &name : names)
        j.args.push_back(name);
    if (r.chance(20))
        std::rotate(j.args.begin(), j.args.begin() + 2, j.args.end()); /* options after maps */
    /* A refused run prints nothing on standard output. */
    j.silent = true;
    if (target != "-")
        j.output = target;

    j.status = 1;
    j.kind = "command line refused";
    if (optical) {
        auto g = std::find_if(j.args.begin(), j.args.end(),
                              [](const string &a) { return a == "-g" || a == "--global"; });
        if (!wholenumber(*(g + 1))) {
            j.kind = "command line, bad minimum";
            return j;
        }
    }
    vector<std::pair<double, double>> first;
    int rows = 0;
    for (size_t m = 0; m < names.size(); m++) {
        if (!j.files.count(names[m]) || names[m] == "out.map")
            return j;
        const string &content = j.files[names[m]];
        int count = optical ? orrows(content) : maprows(content);
        if (m == 0) {
            if (count < 0)
                return j;
            rows = count;
            first = angles(content, optical);
            continue;
        }
        if (count != rows)
            return j;
        vector<std::pair<double, double>> a = angles(content, optical);
        for (int k = 0; k < rows; k++)
            if (!sameangle(a[k].first, first[k].first) || !sameangle(a[k].second, first[k].second))
                return j;
    }
    if (!opensforwriting(target) && target != "-") {
        j.kind = "command line, target cannot be opened";
        return j;
    }
    j.status = 0;
    j.kind = "command line merged";
    j.silent = quiet && target != "-";
    if (target == "-") {
        j.outputlines = 2 + rows;
    } else {
        j.mustwrite = true;
        j.outlines = 2 + rows;
        j.outputlines = quiet ? 0 : 1;
    }
    return j;
}

/* A run of basinmeter on its one map, m0. */
job basinmapjob(rng &r)
{
    job j;
    vector<point> pts = gridpoints(r, pointcount(r));
    string content = mapfile(r, pts);
    if (r.chance(30))
        mutate(r, content);
    j.files["m0"] = content;
    return j;
}

/* basinmeter from the command line: a map and cutoffs, plain, CSV or JSON. */
job basinargsjob(rng &r)
{
    job j = basinmapjob(r);
    const string &content = j.files["m0"];
    unsigned form = r.below(3);
    if (form > 0)
        j.args.push_back(form == 1 ? "--csv" : "--json");
    string name = r.chance(93) ? "m0" : "missing.map";
    unsigned cuts = 1 + r.below(4);
    bool good = true;
    vector<string> operands = {name};
    for (unsigned c = 0; c < cuts; c++) {
        string cut = r.pick(vector<string>{"5", "0", "-1", "2.5", "1e308", "10", "abc", "5 kcal"});
        good = good && wholenumber(cut);
        operands.push_back(cut);
    }
    /* A negative cutoff would read as an option. */
    if (std::find(operands.begin(), operands.end(), "-1") != operands.end())
        j.args.push_back("--");
    j.args.insert(j.args.end(), operands.begin(), operands.end());
    j.silent = true;
    j.status = 1;
    j.kind = "command line refused";
    if (!good || !j.files.count(name) || maprows(content) < 0)
        return j;
    j.status = 0;
    j.kind = "command line measured";
    j.silent = false;
    j.outputlines = form == 0 ? 3 + 14 * (long)cuts : form == 1 ? 1 + (long)cuts : 4 + (long)cuts;
    j.nonegnan = form == 0;
    return j;
}

job basinjob(rng &r)
{
    job j = basinmapjob(r);
    j.nonegnan = true;
    vector<string> answers;
    answers.push_back(r.chance(90) ? "m0" : missingname(r));
    while (r.chance(30))
        answers.push_back(r.pick(vector<string>{"", "abc", " ", "-", "e5", "\x01\x02", "kcal 3"}));
    answers.push_back(r.pick(
        vector<string>{"5", "0", "-1", "2.5 kcal", "nan", "inf", "1e400", "  7", "1e-320", "10"}));
    cutinput(r, j, answers);
    if (streams == STDIN_CLOSED)
        j.input.clear();

    dialogue d = answersof(j.input);
    string line;
    j.status = 1;
    j.kind = "end of input";
    if (!d.get(&line))
        return j;
    string name = answername(line);
    bool open = opensforreading(j, name);
    if (open && maprows(j.files[name]) < 0) {
        j.kind = "refused map";
        j.noresults = true;
        return j;
    }
    do {
        if (!d.get(&line))
            return j;
    } while (!validreal(line));
    j.results = true;
    j.status = open ? 0 : 1;
    j.kind = open ? "measured" : "map missing";
    return j;
}

/* gridpop and torsionpop: input, output and temperature on the command line. */
job popjob(rng &r, bool torsion)
{
    job j;
    vector<point> pts = gridpoints(r, pointcount(r));
    string content = torsion ? profile(r, pts) : gridtable(r, pts);
    if (r.chance(30))
        mutate(r, content);
    j.files["in.txt"] = content;

    static const vector<unsigned> counts = {0, 1, 2, 2, 3, 3, 3, 3, 3, 4, 5};
    unsigned nargs = r.pick(counts);
    static const vector<string> temps = {"298",  "300K", "",     " ",      "abc",    "0",
                                         "-5",   "nan",  "inf",  "1e-300", "1e308",  "0x10",
                                         "77.5", "1000", "+310", "-0",     "5e-324", "3e2kelvin"};
    unsigned t = r.below(100);
    string in = t < 88 ? "in.txt" : t < 94 ? "missing.txt" : "";
    t = r.below(100);
    string out = t < 86 ? "out.txt" : t < 91 ? "nodir/out.txt" : t < 95 ? "." : "in.txt";
    string temp = r.pick(temps);
    vector<string> all = {in, out, temp, "400", "extra"};
    j.args.assign(all.begin(), all.begin() + nargs);
    if (out == "out.txt")
        j.files[out] = OLDFILE;

    if (nargs < 2) {
        j.kind = "usage";
        return j;
    }
    j.status = 1;
    double tk = 298.0;
    bool taken = torsion ? nargs >= 3 : nargs == 3;
    if (taken) {
        int got = sscanf(temp.c_str(), "%lf", &tk);
        if (got < 0 && torsion) {
            tk = 298.0;
        } else if (got != 1 || !isfinite(tk) || tk <= 0.0) {
            j.kind = "bad temperature";
            return j;
        }
    }
    if (!opensforreading(j, in)) {
        j.kind = "input missing";
        return j;
    }
    bool finite;
    int k = scanned(j.files[in], torsion, &finite);
    if (k < 0) {
        j.kind = "too many points";
        return j;
    }
    if (!opensforwriting(out)) {
        j.kind = "output cannot be opened";
        return j;
    }
    j.status = 0;
    j.output = out;
    j.mustwrite = true;
    j.outlines = 1 + k + (torsion ? 5 : 0);
    j.mustnotfinite = finite;
    j.kind = "written";
    return j;
}

/* mapbasins: generated and damaged maps of several grid steps and both
 * conventions, odd options, a cells file. Which maps it refuses is not
 * modelled; a success must write the cells file complete, with a row per
 * cell, and a refusal leave the old one alone. */
job basinsjob(rng &r)
{
    job j;
    vector<point> pts = gridpoints(r, pointcount(r));
    double scale = r.pick(vector<double>{1.0, 0.5, 2.0, 1.0, 1.2});
    for (point &p : pts) {
        p.phi *= scale;
        p.psi *= scale;
        if (r.chance(30)) {
            p.phi -= 180.0;
            p.psi -= 180.0;
        }
    }
    string content = mapfile(r, pts);
    if (r.chance(30))
        mutate(r, content);
    j.files["m0"] = content;
    j.files["cells.map"] = OLDFILE;
    unsigned form = r.below(3);
    if (form > 0)
        j.args.push_back(form == 1 ? "--csv" : "--json");
    if (r.chance(30)) {
        j.args.push_back("-b");
        j.args.push_back(r.pick(vector<string>{"0", "0.5", "2", "1e308", "-1", "x", "nan"}));
    }
    if (r.chance(30)) {
        j.args.push_back(r.chance(50) ? "-T" : "--temperature");
        j.args.push_back(r.pick(vector<string>{"298", "1e-300", "1e308", "0", "inf", "77"}));
    }
    if (r.chance(10)) {
        j.args.push_back("--step");
        j.args.push_back(r.pick(vector<string>{"10", "5", "7", "0", "360"}));
    }
    j.args.push_back("-c");
    j.args.push_back("cells.map");
    j.args.push_back(r.chance(95) ? "m0" : "missing.map");
    j.output = "cells.map";
    j.mustwrite = true;
    j.unmodelled = true;
    /* The results hold no text of the map's: from numbers that are all
     * finite (no nan, inf or infinity anywhere in the file or the options)
     * every result is finite too. */
    string all = lower(content);
    for (const string &a : j.args)
        all += " " + lower(a);
    j.finiteresults = all.find("nan") == string::npos && all.find("inf") == string::npos;
    j.status = 0;
    j.kind = "mapbasins run";
    return j;
}

job makejob(const string &name, rng &r)
{
    job j;

    badrate = r.chance(88) ? 0 : 1 + r.below(20);
    streams = r.chance(90) ? STREAMS_NORMAL : 1 + (int)r.below(4);
    bool args = r.chance(30);
    if (name == "gridfuse")
        j = args ? mergeargsjob(r, false) : mergejob(r, false);
    else if (name == "spinfuse")
        j = args ? mergeargsjob(r, true) : mergejob(r, true);
    else if (name == "basinmeter")
        j = args ? basinargsjob(r) : basinjob(r);
    else if (name == "mapbasins") {
        /* Without a model of its refusals a lost standard output could not
         * be told from a refusal. */
        if (streams == STDOUT_CLOSED || streams == STDOUT_FULL)
            streams = STREAMS_NORMAL;
        j = basinsjob(r);
    } else
        j = popjob(r, name == "torsionpop");
    j.streams = streams;
    return j;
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
