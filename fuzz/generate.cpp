/* procfuzz: the inputs of a run, generated and damaged. */
#include "procfuzz.h"

namespace procfuzz
{

unsigned badrate = 0;
int streams = STREAMS_NORMAL;
bool cliangles = false;

string format(const char *fmt, double v)
{
    char buf[512];
    snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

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

/* ---- faults injected with strace ---- */

namespace
{
/* The signals whose default action ends a program, besides the real-time
 * ones, as they come from outside it: each must remove a temporary output
 * file and then end the program itself. The last seven are those of a
 * program's own faults, which may be sent by kill as well. */
const vector<std::pair<int, const char *>> deadly = {
    {SIGHUP, "HUP"},       {SIGINT, "INT"},   {SIGQUIT, "QUIT"},     {SIGPIPE, "PIPE"},
    {SIGALRM, "ALRM"},     {SIGTERM, "TERM"}, {SIGUSR1, "USR1"},     {SIGUSR2, "USR2"},
    {SIGIO, "IO"},         {SIGPWR, "PWR"},   {SIGSTKFLT, "STKFLT"}, {SIGXCPU, "XCPU"},
    {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"}, {SIGABRT, "ABRT"},     {SIGSEGV, "SEGV"},
    {SIGBUS, "BUS"},       {SIGSYS, "SYS"},   {SIGTRAP, "TRAP"},     {SIGILL, "ILL"},
    {SIGFPE, "FPE"}};
} // namespace

bool faultsignal(int sig)
{
    return sig == SIGABRT || sig == SIGSEGV || sig == SIGBUS || sig == SIGSYS || sig == SIGTRAP ||
           sig == SIGILL || sig == SIGFPE;
}

string signame(int sig)
{
    for (const auto &d : deadly)
        if (d.first == sig)
            return string("SIG") + d.second;
    if (sig >= SIGRTMIN && sig <= SIGRTMAX)
        return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
    return "signal " + std::to_string(sig);
}

/* Whether a run gets a fault, and which: percent of the runs with the usual
 * standard streams (where a message tells the failures apart), half of them
 * a read error (where the run allows one), half a signal, one in five of
 * those a real-time one. The
 * call it comes at is chosen once the calls of the run are known. */
injection planinjection(rng &r, const job &j, unsigned percent)
{
    injection inj;
    if (j.streams != STREAMS_NORMAL || !r.chance(percent))
        return inj;
    inj.kind = r.chance(50) && j.readfaults ? INJECT_READ : INJECT_SIGNAL;
    if (inj.kind == INJECT_SIGNAL)
        inj.sig = r.chance(80) ? r.pick(deadly).first
                               : SIGRTMIN + (int)r.below((unsigned)(SIGRTMAX - SIGRTMIN + 1));
    inj.pick = r.next();
    return inj;
}

/* ---- models of what a run should do ---- */

} // namespace procfuzz
