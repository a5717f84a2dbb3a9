/* procfuzz: what a run must do, and the verdict on what it did. */
#include "procfuzz.h"

namespace procfuzz
{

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
 * data; -1 when the map is refused (a short row, more rows than limit, or
 * on the command line a row of six numbers). */
int maprows(const string &content, int limit, bool commandline)
{
    vector<string> lines = splitlines(content, nullptr);
    int n = 0;
    for (size_t k = 2; k < lines.size(); k++) {
        if (blankline(lines[k]))
            break;
        double v[6];
        int got = sscanf(cstr(lines[k]).c_str(), "%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3],
                         &v[4], &v[5]);
        if (got < 3 || (commandline && got == 6))
            return -1;
        if (++n > limit)
            return -1;
    }
    return n;
}

/* Whether the data rows of a map lie on one grid: a step that divides 360
 * (given by the smallest gap above 0.001 degrees between two values of one
 * angle, modulo 360), and each angle within 0.001 of a whole number of
 * steps from that angle in the first row. Found here by brute force. */
bool ongrid(const string &content)
{
    vector<string> lines = splitlines(content, nullptr);
    vector<std::array<double, 2>> rows;
    for (size_t k = 2; k < lines.size() && !blankline(lines[k]); k++) {
        std::array<double, 2> a;
        if (sscanf(cstr(lines[k]).c_str(), "%lf%lf", &a[0], &a[1]) != 2)
            return false;
        for (double &x : a) {
            if (!isfinite(x))
                return false;
            x = fmod(x, 360.0);
            if (x < 0)
                x += 360.0;
            if (x >= 360.0)
                x = 0.0;
        }
        rows.push_back(a);
    }
    double step = INFINITY;
    for (int k = 0; k < 2; k++) {
        std::set<double> values;
        for (const auto &a : rows)
            values.insert(a[k]);
        for (auto it = values.begin(); it != values.end() && std::next(it) != values.end(); ++it)
            if (*std::next(it) - *it > 0.001)
                step = std::min(step, *std::next(it) - *it);
    }
    double n = round(360.0 / step);
    if (!isfinite(step) || fabs(360.0 / step - n) > 1e-6 * (360.0 / step))
        return false;
    step = 360.0 / n;
    for (const auto &a : rows)
        for (int k = 0; k < 2; k++) {
            double d = fmod(a[k] - rows[0][k] + 360.0, step);
            if (std::min(d, step - d) > 0.001)
                return false;
        }
    return true;
}

/* Point lines of a first optical rotation map; -1 when there are more than
 * limit. */
int orrows(const string &content, int limit)
{
    int n = 0;
    for (const string &line : splitlines(content, nullptr)) {
        double v[6];
        if (sscanf(cstr(line).c_str(), "%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4],
                   &v[5]) != 6)
            break;
        if (++n > limit)
            return -1;
    }
    return n;
}

/* Points of a gridpop table or a torsionpop profile, read the way the
 * programs scan them; -1 when there are too many. finite tells whether every
 * number read is finite; a profile's points, angle and energy, go to points
 * where it is given. */
int scanned(const string &content, bool profile, bool *finite,
            vector<std::pair<double, double>> *points)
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
        if (profile && points != nullptr)
            points->push_back({v[0], v[1]});
        if (++n > MAXPOINTS) {
            fclose(fp);
            return -1;
        }
    }
    fclose(fp);
    return n;
}

double thermalenergy(double t)
{
    double rt = ((1.38062e-23 * t) * 6.0221e23) / (double)4185.5f;
    if (isinf(rt))
        rt = (1.38062e-23 * t) * (6.0221e23 / (double)4185.5f);
    return rt;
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

/* "input file NAME changed" for an input the run changed or removed, else
 * "". */
static string changedinput(const job &j, const outcome &o)
{
    for (const auto &f : j.files) {
        if (f.first == j.output)
            continue;
        auto it = o.files.find(f.first);
        if (it == o.files.end() || it->second != f.second)
            return "input file " + f.first + " changed";
    }
    return "";
}

/* What any run, with a fault injected or not, may not do with the files
 * around it: write without bound, replace standard output's file, leave a
 * file beside it. "" when it did none of these. */
static string beyondoutput(const outcome &o)
{
    if (o.unbounded || o.signal == SIGXFSZ || o.err.find("File too large") != string::npos)
        return "output without bound: a file of the run reached the limit of " +
               std::to_string(FSIZELIMIT >> 20) + " MiB";
    if (o.stdoutreplaced)
        return "standard output's file replaced, its text of before lost (a name of the "
               "descriptor taken for a file's)";
    if (!o.strayoutside.empty())
        return "file " + o.strayoutside + " left beside standard output's file";
    return "";
}

/* What is wrong with the output file of a run that got as far as its
 * status, "" when nothing. */
static string judgeoutput(const job &j, const outcome &o)
{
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
    if (mustwrite && j.verify)
        if (string wrong = j.verify(o.files.at(j.output)); !wrong.empty())
            return "output file " + j.output + ": " + wrong;
    return "";
}

/* Everything found wrong with a run, "" when nothing. */
string judge(const job &j, const outcome &o)
{
    if (string beyond = beyondoutput(o); !beyond.empty())
        return beyond;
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
    if (string changed = changedinput(j, o); !changed.empty())
        return changed;
    for (const auto &f : o.files)
        if (!j.files.count(f.first) && f.first != j.output)
            return "unexpected file " + f.first + " written";
    if (string wrong = judgeoutput(j, o); !wrong.empty())
        return wrong;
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
    /* An output written to standard output. */
    if (j.verify && j.output.empty() && o.status == 0 && j.streams == STREAMS_NORMAL) {
        if (!endswith(o.out, "\n"))
            return "standard output does not end with a newline (cut short)";
        if (string wrong = j.verify(o.out); !wrong.empty())
            return "standard output: " + wrong;
    }
    if (j.results && o.out.find("    phi [240; 360[: ") == string::npos)
        return "result lines missing";
    if (j.noresults && o.out.find("AREA of potential energy surface") != string::npos)
        return "result lines printed for a refused map";
    return "";
}

/* The verdict on a run with an injected fault. plain is the same run
 * under strace without the fault, already judged: its output file is the
 * whole new file. A read error must fail the run (status 1, the message,
 * nothing written); a signal must end the program with that signal and
 * leave the old file byte for byte or the whole new one. Neither may leave
 * any other file. A fault that did not take leaves an ordinary run. */
string judgeinjected(const job &j, const injection &inj, const outcome &plain, const outcome &o)
{
    if (!o.injected) {
        string fault = judge(j, o);
        return fault.empty() ? "" : fault + " (the injected fault did not take)";
    }
    if (string beyond = beyondoutput(o); !beyond.empty())
        return beyond;
    if (o.timedout)
        return "no end within the timeout (a hang)";
    if (o.err.find("Sanitizer") != string::npos || o.err.find("runtime error") != string::npos)
        return "sanitizer report on standard error";
    if (string changed = changedinput(j, o); !changed.empty())
        return changed;
    for (const auto &f : o.files)
        if (!j.files.count(f.first) && f.first != j.output)
            return (f.first[0] == '.' ? "temporary file " : "unexpected file ") + f.first + " left";
    const string &out = j.output;
    bool kept = out.empty() ||
                (j.files.count(out) ? o.files.count(out) && o.files.at(out) == j.files.at(out)
                                    : !o.files.count(out));
    bool whole = !out.empty() && plain.files.count(out) && o.files.count(out) &&
                 o.files.at(out) == plain.files.at(out);
    if (inj.kind == INJECT_READ) {
        /* The name the messages give the file read. */
        const string &file = inj.file == "standard input" ? j.stdinname : inj.file;
        string at =
            "read " + std::to_string(inj.when) + " of " + std::to_string(inj.calls) + " of " + file;
        if (o.signal != 0)
            return "killed by signal " + std::to_string(o.signal) + " after a read error at " + at;
        if (o.status == 0)
            return "status 0 after a read error at " + at + " (the input taken as complete)";
        if (o.status != 1)
            return "status " + std::to_string(o.status) + " after a read error at " + at +
                   ", expected 1";
        if (o.err.find(": " + file + ": Input/output error\n") == string::npos)
            return "no message \"" + file + ": Input/output error\" after a read error at " + at;
        if (!kept)
            return "output file " + out + " written after a read error at " + at;
        return "";
    }
    string at = inj.syscall + " " + std::to_string(inj.when) + " of " + std::to_string(inj.calls);
    if (o.signal != inj.sig)
        return (o.signal != 0 ? "killed by signal " + std::to_string(o.signal)
                              : "status " + std::to_string(o.status)) +
               " after " + signame(inj.sig) + " at " + at + ": the signal did not end the program";
    if (!kept && !whole)
        return "output file " + out + " is neither the old file nor the whole new one after " +
               signame(inj.sig) + " at " + at;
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
        rows =
            optical ? orrows(j.files[first], MAXPOINTS) : maprows(j.files[first], MAXPOINTS, false);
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

/* A whole word as strtod reads it (a NUL byte in it makes it none). */
bool wholereal(const string &text, double *v)
{
    if (text.empty() || text.find('\0') != string::npos)
        return false;
    char *end;
    *v = strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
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
        int count = optical ? orrows(content, MAXROWS) : maprows(content, MAXROWS, true);
        if (m == 0) {
            /* A first map of no data rows is refused. */
            if (count <= 0)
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
    /* A negative cutoff is a cutoff, with or without "--" before it. */
    if (std::find(operands.begin(), operands.end(), "-1") != operands.end() && r.chance(50))
        j.args.push_back("--");
    j.args.insert(j.args.end(), operands.begin(), operands.end());
    j.silent = true;
    j.status = 1;
    j.kind = "command line refused";
    /* A map of no data rows is refused on the command line. */
    if (!good || !j.files.count(name) || maprows(content, MAXROWS, true) <= 0 || !ongrid(content))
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
    if (open && maprows(j.files[name], MAXPOINTS, false) < 0) {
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
 * conventions, odd options (ranges of temperatures, saddles and paths
 * among them), a cells file. Which maps it refuses is not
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
    if (r.chance(15)) {
        j.args.push_back(r.chance(50) ? "-T" : "--temperature");
        j.args.push_back(r.pick(vector<string>{"290:300:5", "1e-300:1:0.5", "300:290:1", "1:2:0",
                                               "77:77:1", "1:1e9:1e-3"}));
    }
    if (r.chance(15))
        j.args.push_back("--saddles");
    else if (r.chance(15)) {
        j.args.push_back("--path");
        j.args.push_back(r.pick(
            vector<string>{"1:2", "1:1", "2:1", "-80,70:2", "1:370,-10", "1:99", "x", "1:nan,0"}));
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

/* mapconvert: small PLUMED grids of one or two angles, their nodes in
 * radians, and the same numbers as plain or comma-separated columns in
 * degrees, damaged at times, with odd options. Which files it refuses is
 * not modelled; a success must write the output complete, from finite
 * numbers only finite ones, and a refusal leave the old file alone. */
job convertjob(rng &r)
{
    job j;
    const int angles = r.chance(70) ? 2 : 1;
    const unsigned nbins = 1 + r.below(8);
    const bool periodic = r.chance(80), columns = r.chance(30), csv = columns && r.chance(50);
    const unsigned nodes = periodic ? nbins : nbins + 1;
    string content;
    char buf[160];

    if (!columns) {
        content = angles == 2 ? "#! FIELDS phi psi ff der_phi\n" : "#! FIELDS phi ff\n";
        for (int k = 0; k < angles; k++) {
            const char *n = k == 0 ? "phi" : "psi";
            snprintf(buf, sizeof buf,
                     "#! SET min_%s -pi\n#! SET max_%s pi\n#! SET nbins_%s %u\n"
                     "#! SET periodic_%s %s\n",
                     n, n, n, r.chance(95) ? nbins : nbins + 1, n, periodic ? "true" : "false");
            content += buf;
        }
    } else if (csv && r.chance(50)) {
        content = "phi,psi,F\n";
    }
    const double width = (columns ? 360.0 : 2.0 * M_PI) / nbins;
    const double lo = columns ? 0.0 : -M_PI;
    for (unsigned jj = 0; jj < (angles == 2 ? nodes : 1); jj++) {
        for (unsigned i = 0; i < nodes; i++) {
            const double f = r.chance(2) ? NAN : -100.0 + r.below(100000) / 100.0;
            if (angles == 2)
                snprintf(buf, sizeof buf, csv ? "%g,%g,%g\n" : " %f %f %f 0.0\n", lo + i * width,
                         lo + jj * width, f);
            else
                snprintf(buf, sizeof buf, csv ? "%g,%g\n" : " %f %f\n", lo + i * width, f);
            if (!r.chance(3))
                content += buf;
        }
        if (!columns)
            content += "\n";
    }
    if (r.chance(30))
        mutate(r, content);
    j.files["m0"] = content;
    j.files["out.map"] = OLDFILE;
    if (columns || r.chance(10)) {
        j.args.push_back("-c");
        j.args.push_back(r.pick(vector<string>{angles == 2 ? "1,2,3" : "1,2", "phi,psi,F", "1,2",
                                               "0,1,2", "1,,3", "2,1,3"}));
    }
    if (r.chance(20)) {
        j.args.push_back("--unit");
        j.args.push_back(r.pick(vector<string>{"kj", "kcal", "ev"}));
    }
    if (r.chance(20)) {
        j.args.push_back("--angles");
        j.args.push_back(r.pick(vector<string>{"rad", "deg", "x"}));
    }
    if (r.chance(30)) {
        j.args.push_back("--range");
        j.args.push_back(r.pick(vector<string>{"0", "-180", "90"}));
    }
    if (r.chance(30))
        j.args.push_back("--complete");
    if (r.chance(20))
        j.args.push_back("--absolute");
    j.args.push_back("-o");
    j.args.push_back("out.map");
    j.args.push_back(r.chance(95) ? "m0" : "missing.dat");
    j.output = "out.map";
    j.mustwrite = true;
    j.unmodelled = true;
    j.silent = true;
    string all = lower(content);
    j.mustnotfinite = all.find("nan") == string::npos && all.find("inf") == string::npos;
    /* A unit, angles or range it does not take are a usage error. */
    bool usage = false;
    for (const string &a : j.args)
        usage = usage || a == "ev" || a == "x" || a == "90";
    j.status = usage ? 2 : 0;
    j.kind = "mapconvert run";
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
    } else if (name == "mapconvert")
        j = convertjob(r);
    else if (name == "samplemap")
        j = samplemapjob(r);
    else if (name == "mapplot")
        j = mapplotjob(r);
    else
        j = popjob(r, name == "torsionpop");
    j.streams = streams;
    return j;
}

} // namespace procfuzz
