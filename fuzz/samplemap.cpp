/* procfuzz: samplemap's runs. Column files as simulations write them
 * (PLUMED's COLVAR files with their FIELDS and SET lines, xvg files, plain
 * and comma-separated tables), in radians and degrees, with weights and
 * biases over any range, damaged at times, and odd command lines; and a
 * model of samplemap that reads the files as its manual says and bins the
 * samples, against which a written map or profile is checked row by row. */
#include <charconv>
#include <memory>

#include "procfuzz.h"

namespace procfuzz
{
namespace
{

const double DEGREES_PER_RADIAN = 180.0 / M_PI;
const int MAXBINS = 3600;

/* ---- the files ---- */

enum columnkind { TIME, PHI, PSI, WEIGHT, BIAS, ENERGY, EXTRA };

/* How a file's angles are drawn: mostly ordinary, or in one of the ranges
 * that break arithmetic. */
enum { ORDINARY, WIDE, EDGES, HUGE, SPECIAL };

string numbertext(rng &r, double v)
{
    if (v != 0.0 && fabs(v) < 1e-3)
        return format("%.17g", v);
    switch (r.below(12)) {
    case 0:
        return format("%g", v);
    case 1:
        return format("%.17g", v);
    case 2:
        return format("%e", v);
    case 3:
        return format("%a", v); /* strtod reads hexadecimal floats too */
    case 4:
        return format("%+.3f", v);
    default:
        return format("%.6f", v);
    }
}

/* An angle in the file's unit (unit degrees a radian: 1 or 57.3). */
string angletext(rng &r, int style, double centre, double unit)
{
    static const vector<string> huge = {"1e308", "-1e308", "1.7976931348623157e308",
                                        "4e307", "1e300",  "1e20",
                                        "-1e18", "2.5e15", "-1.7976931348623157e308"};
    static const vector<string> special = {"nan",      "inf", "-inf",     "-0",    "4.9e-324",
                                           "infinity", "NAN", "nan(123)", "1e-320"};
    double a = centre + r.uniform(-0.6, 0.6) + r.uniform(-0.6, 0.6);
    switch (style) {
    case WIDE:
        a = r.uniform(-4 * M_PI, 4 * M_PI);
        break;
    case EDGES: { /* on the edges and centres of 10-degree bins */
        double degrees = (double)r.below(72) * 5.0 - 180.0;
        return numbertext(r, unit == 1.0 ? degrees / DEGREES_PER_RADIAN : degrees);
    }
    case HUGE:
        if (r.chance(10))
            return r.pick(huge);
        break;
    case SPECIAL:
        if (r.chance(2))
            return r.pick(special);
        break;
    }
    return numbertext(r, a * unit);
}

/* A weight or a bias: in style 0 ordinary, in styles 1 to 3 mostly of a
 * set whose values lie far apart, in style 4 now and then one refused. */
const int VALUESTYLES = 5;

string valuetext(rng &r, int style, const vector<vector<string>> &sets, double lo, double hi)
{
    if (style == 0 || !r.chance(style == VALUESTYLES - 1 ? 3 : 60))
        return lo == 0 && r.chance(3) ? "0" : numbertext(r, r.uniform(lo, hi));
    return r.pick(sets[(size_t)style - 1]);
}

string weighttext(rng &r, int style)
{
    static const vector<vector<string>> sets = {{"1", "1e130", "1e-322"},
                                                {"1e300", "1e308", "1.7e308", "2"},
                                                {"1e-300", "5e-324", "1e-320", "0", "1"},
                                                {"-1", "nan", "inf", "1"}};
    return valuetext(r, style, sets, 0, 2);
}

string biastext(rng &r, int style)
{
    static const vector<vector<string>> sets = {{"0", "740.8", "-1836"},
                                                {"1e5", "-1e5", "3e4", "0"},
                                                {"1e308", "-1e308", "1.7e308", "0"},
                                                {"nan", "inf", "1e-320", "-0", "5"}};
    return valuetext(r, style, sets, -50, 50);
}

/* A potential energy in kJ/mol: a thousand or so about 0, as a small
 * molecule's in a force field, or one of a set far apart. */
string energytext(rng &r, int style)
{
    static const vector<vector<string>> sets = {{"0", "-120.5", "3000"},
                                                {"1e5", "-1e5", "4e6", "0"},
                                                {"1e308", "-1e308", "1.7e308", "0"},
                                                {"nan", "inf", "1e-320", "-0", "5"}};
    return valuetext(r, style, sets, -1000, 1000);
}

string columnname(columnkind k, rng &r)
{
    switch (k) {
    case TIME:
        return "time";
    case PHI:
        return r.chance(97) ? "phi" : "phi1";
    case PSI:
        return "psi";
    case WEIGHT:
        return "w";
    case BIAS:
        return r.chance(70) ? "metad.bias" : "opes.bias";
    case ENERGY:
        return "energy";
    default:
        return r.pick(vector<string>{"theta", "ene", "d_2_5", "xi"});
    }
}

/* The layout of a file and what its columns hold. */
enum { COLVAR, XVG, PLAIN, CSV };
struct layout {
    int kind = COLVAR;
    vector<columnkind> columns;
    vector<string> names;
    int anglestyle = ORDINARY, weightstyle = 0, biasstyle = 0, energystyle = 0;
};

layout makelayout(rng &r)
{
    layout l;
    unsigned k = r.below(100);
    l.kind = k < 55 ? COLVAR : k < 70 ? XVG : k < 92 ? PLAIN : CSV;
    if (r.chance(80))
        l.columns.push_back(TIME);
    l.columns.push_back(PHI);
    l.columns.push_back(PSI);
    if (r.chance(30))
        l.columns.push_back(EXTRA);
    if (r.chance(40))
        l.columns.push_back(WEIGHT);
    if (r.chance(40))
        l.columns.push_back(BIAS);
    if (r.chance(30))
        l.columns.push_back(ENERGY);
    if (r.chance(20))
        l.columns.push_back(EXTRA);
    if (r.chance(15))
        std::swap(l.columns[r.below((unsigned)l.columns.size())],
                  l.columns[r.below((unsigned)l.columns.size())]);
    for (columnkind c : l.columns)
        l.names.push_back(columnname(c, r));
    static const vector<int> styles = {ORDINARY, ORDINARY, ORDINARY, ORDINARY, ORDINARY,
                                       ORDINARY, WIDE,     EDGES,    HUGE,     SPECIAL};
    l.anglestyle = r.pick(styles);
    l.weightstyle = r.chance(60) ? 0 : 1 + (int)r.below(VALUESTYLES - 1);
    l.biasstyle = r.chance(60) ? 0 : 1 + (int)r.below(VALUESTYLES - 1);
    l.energystyle = r.chance(60) ? 0 : 1 + (int)r.below(VALUESTYLES - 1);
    return l;
}

/* One row of the columns, in their order; the angles about a centre of
 * their own, so that the bins are not all alike. */
string rowtext(rng &r, const layout &l, long k, const std::array<double, 2> &centre, double unit,
               const string &sep)
{
    string row = l.kind == COLVAR ? " " : "";
    for (size_t c = 0; c < l.columns.size(); c++) {
        if (c > 0)
            row += sep;
        switch (l.columns[c]) {
        case TIME:
            row += format("%.6f", 0.2 * (double)k);
            break;
        case PHI:
        case PSI:
            row += angletext(r, l.anglestyle, centre[l.columns[c] == PHI ? 0 : 1], unit);
            break;
        case WEIGHT:
            row += weighttext(r, l.weightstyle);
            break;
        case BIAS:
            row += biastext(r, l.biasstyle);
            break;
        case ENERGY:
            row += energytext(r, l.energystyle);
            break;
        default:
            row += numbertext(r, r.uniform(-30, 30));
        }
    }
    return row;
}

/* The lines of no data a file starts with, in its kind. */
vector<string> headerlines(rng &r, const layout &l)
{
    vector<string> h;
    string fields = "#! FIELDS";
    for (const string &n : l.names)
        fields += " " + n;
    switch (l.kind) {
    case COLVAR:
        h.push_back(fields);
        for (const char *set : {"#! SET min_phi -pi", "#! SET max_phi pi", "#! SET min_psi -pi",
                                "#! SET max_psi pi", "#! SET periodic_phi true", "#! SET lone"})
            if (r.chance(40))
                h.push_back(set);
        if (r.chance(10))
            h.push_back(fields); /* a FIELDS line again, the same names */
        break;
    case XVG:
        h.push_back("# This file was created by a simulation program");
        h.push_back("@    title \"Dihedrals\"");
        h.push_back("@    xaxis  label \"Time (ps)\"");
        h.push_back("@TYPE xy");
        h.push_back("  @ s0 legend \"phi\"");
        break;
    case PLAIN:
        if (r.chance(30))
            h.push_back("# time phi psi");
        break;
    default:
        if (r.chance(50)) {
            string line = l.names[0];
            for (size_t c = 1; c < l.names.size(); c++)
                line += "," + l.names[c];
            h.push_back(line);
        }
    }
    return h;
}

/* A column file: a header in its kind, rows, and now and then a restart
 * (a FIELDS line of other names), comments, blank lines, a short row or a
 * word that is no number, a mark of UTF-8 before it all, CRLF, no final
 * newline, and byte-level damage. */
string columnfile(rng &r, const layout &first)
{
    layout l = first;
    static const vector<long> counts = {0, 1, 2, 3, 5, 20, 100, 100, 400, 1000, 3000};
    long rows = r.pick(counts);
    const double unit = l.kind == COLVAR ? 1.0 : DEGREES_PER_RADIAN;
    std::array<double, 2> centre = {r.uniform(-3, 3), r.uniform(-3, 3)};
    const string sep = l.kind == CSV ? (r.chance(80) ? "," : ", ") : (r.chance(80) ? " " : "\t");
    vector<string> lines = headerlines(r, l);
    long restart = l.kind == COLVAR && r.chance(15) ? (long)r.below((unsigned)rows + 1) : -1;
    /* A row cut short or with a word that is no number, in some files. */
    long damaged = r.chance(10) ? (long)r.below((unsigned)rows + 1) : -1;
    for (long k = 0; k < rows; k++) {
        if (k == restart) {
            /* The same columns in another order, or one fewer. */
            size_t a = r.below((unsigned)l.columns.size()), b = r.below((unsigned)l.columns.size());
            std::swap(l.columns[a], l.columns[b]);
            std::swap(l.names[a], l.names[b]);
            if (r.chance(20) && l.columns.size() > 1) {
                l.columns.pop_back();
                l.names.pop_back();
            }
            string fields = "#! FIELDS";
            for (const string &n : l.names)
                fields += " " + n;
            lines.push_back(fields);
            centre = {r.uniform(-3, 3), r.uniform(-3, 3)};
        }
        if (r.chance(1))
            lines.push_back(r.pick(vector<string>{"", "  \t", "# a comment", "#! SET time 5",
                                                  "@ legend", "&", "   # indented comment"}));
        string row = rowtext(r, l, k, centre, unit, sep);
        if (k == damaged)
            row = r.chance(50) ? row.substr(0, row.rfind(sep[0])) : row + sep + r.pick(notnumbers);
        lines.push_back(row);
    }
    if (l.kind == XVG && r.chance(30))
        lines.push_back("&");
    string content = joinlines(r, lines);
    if (r.chance(5))
        content = "\xef\xbb\xbf" + content;
    if (r.chance(5))
        mutate(r, content);
    if (r.chance(1))
        content = junk(r, r.below(300));
    return content;
}

/* ---- the command line ---- */

/* An option as given, and what getopt makes of it. */
struct option {
    vector<string> tokens;
    char code; /* as samplemap's getopt returns it; '?' for an unknown option */
    string value;
};

void addoption(rng &r, vector<option> &opts, char code, const char *shortname, const char *longname,
               const string &value)
{
    option o;
    o.code = code;
    o.value = value;
    unsigned form = r.below(10);
    if (shortname != nullptr && form < 4)
        o.tokens = {shortname, value};
    else if (shortname != nullptr && form < 5 &&
             !value.empty()) /* -c with no value takes the next */
        o.tokens = {shortname + value};
    else if (form < 7)
        o.tokens = {string("--") + longname + "=" + value};
    else
        o.tokens = {string("--") + longname, value};
    opts.push_back(o);
}

/* The angle columns: by name or number, two or one, or odd. */
string columnsvalue(rng &r, const layout &l)
{
    auto number = [&](columnkind k) {
        auto at = std::find(l.columns.begin(), l.columns.end(), k);
        return std::to_string(at - l.columns.begin() + 1);
    };
    static const vector<string> odd = {
        "2147483647,1", "1,2147483647", "2147483648,1", "0,1",  "phi,",    ",psi", "phi,psi,time",
        "nope,psi",     "01,02",        "+2,3",         "-1,2", "phi psi", "2,2",  "",
        "2147483647",   "99999999999"};
    if (r.chance(6))
        return r.pick(odd);
    bool profile = r.chance(25);
    if (l.kind == COLVAR && r.chance(75)) {
        if (profile)
            return r.chance(70) ? "phi" : "psi";
        return r.chance(85) ? "phi,psi" : "psi,phi";
    }
    if (profile)
        return number(PHI);
    return number(PHI) + "," + number(PSI);
}

string weightcolumn(rng &r, const layout &l, columnkind k)
{
    auto at = std::find(l.columns.begin(), l.columns.end(), k);
    if (at == l.columns.end() || r.chance(4))
        return r.pick(vector<string>{"w", "7", "2147483647", "0", "nope"});
    if (l.kind == COLVAR && r.chance(70))
        return l.names[(size_t)(at - l.columns.begin())];
    return std::to_string(at - l.columns.begin() + 1);
}

/* A value of an option: one it takes mostly, now and then an odd one. */
string choice(rng &r, const vector<string> &usual, const vector<string> &odd)
{
    return r.chance(94) ? r.pick(usual) : r.pick(odd);
}

/* The options that weigh the samples: mostly of the columns the file has,
 * now and then of one it lacks. */
void addweighing(rng &r, const layout &l, vector<option> &opts)
{
    auto has = [&](columnkind k) {
        return std::find(l.columns.begin(), l.columns.end(), k) != l.columns.end();
    };
    if (r.chance(has(WEIGHT) ? 60 : 3))
        addoption(r, opts, 'w', "-w", "weights", weightcolumn(r, l, WEIGHT));
    if (r.chance(has(BIAS) ? 70 : 3))
        addoption(r, opts, 'B', nullptr, "bias", weightcolumn(r, l, BIAS));
    if (r.chance(10))
        addoption(r, opts, 'U', nullptr, "bias-unit", choice(r, {"kJ", "kcal"}, {"eV", "KJ"}));
    /* The energies with the temperature sampled at, now and then one alone. */
    const bool energy = r.chance(has(ENERGY) ? 60 : 3);
    if (energy)
        addoption(r, opts, 'G', nullptr, "energy", weightcolumn(r, l, ENERGY));
    if (r.chance(energy ? 95 : 3))
        addoption(r, opts, 'A', nullptr, "sampled-at",
                  choice(r, {"300", "298", "310.5", "250", "600", "1e-300"}, {"0", "-1", "x"}));
    if (r.chance(energy ? 20 : 2))
        addoption(r, opts, 'u', nullptr, "energy-unit", choice(r, {"kJ", "kcal"}, {"eV"}));
}

vector<option> makeoptions(rng &r, const layout &l, string *output)
{
    vector<option> opts;
    if (r.chance(88) || l.kind != COLVAR)
        addoption(r, opts, 'c', "-c", "columns", columnsvalue(r, l));
    if (r.chance(30))
        addoption(r, opts, 's', "-s", "step",
                  choice(r,
                         {"10", "5", "15", "30", "2", "1", "0.5", "360", "0.1", "0.3", "120", "45",
                          "90", "3", "20", "2.5"},
                         {"7", "0", "720", "25", "-10", "abc", "1e-300", "nan", "0.09"}));
    if (r.chance(20))
        addoption(r, opts, 'T', "-T", "temperature",
                  choice(r, {"298", "300", "1e-300", "1e308", "77", "1000", "5e-324", "310.5"},
                         {"0", "-5", "nan", "inf", "abc"}));
    addweighing(r, l, opts);
    if (r.chance(15))
        addoption(
            r, opts, 'S', nullptr, "skip",
            choice(r, {"0", "1", "3", "10", "500"}, {"-1", "x", "+3", "99999999999999999999"}));
    if (r.chance(15))
        addoption(r, opts, 'E', nullptr, "every",
                  choice(r, {"1", "2", "3", "7", "1000"}, {"0", "-2"}));
    if (r.chance(15))
        addoption(r, opts, 'R', nullptr, "range", choice(r, {"0", "-180", "-180.0"}, {"90", "x"}));
    /* A map filled on a fine grid would be some millions of rows. */
    double step = 10;
    for (const option &o : opts)
        if (o.code == 's')
            step = atof(o.value.c_str());
    if (r.chance(12) && step >= 2)
        addoption(r, opts, 'F', nullptr, "fill",
                  choice(r, {"10", "0", "-5", "1e308", "25.5"}, {"nan", "inf", "x"}));
    if (r.chance(10))
        addoption(r, opts, 'm', nullptr, "min-count",
                  choice(r, {"1", "2", "3", "5", "40"}, {"0", "-1", "x", "2.5"}));
    /* The blocks change no map; the map is checked with them as without. */
    if (r.chance(10))
        addoption(r, opts, 'k', nullptr, "blocks",
                  choice(r, {"2", "3", "7", "20", "1000"}, {"1", "1001", "2.5", "x"}));
    if (r.chance(15))
        opts.push_back({{r.chance(50) ? "--radians" : "--degrees"}, 0, ""});
    if (r.chance(3))
        opts.push_back({{"--radians"}, 0, ""});
    if (r.chance(3))
        opts.push_back({{"--degrees"}, 0, ""});
    for (option &o : opts)
        if (o.code == 0)
            o.code = o.tokens[0] == "--radians" ? 'r' : 'd';
    if (r.chance(2))
        opts.push_back({{"--bogus"}, '?', ""});
    if (!r.chance(3))
        addoption(r, opts, 'o', "-o", "output", *output);
    else
        output->clear();
    for (size_t k = opts.size(); k > 1; k--)
        std::swap(opts[k - 1], opts[r.below((unsigned)k)]);
    return opts;
}

/* ---- the model ---- */

/* The C locale's white space, the columns' separators. */
bool space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

vector<string> words(const string &line)
{
    vector<string> w;
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && space(line[p]))
            p++;
        size_t start = p;
        while (p < line.size() && !space(line[p]))
            p++;
        if (p > start)
            w.push_back(line.substr(start, p - start));
    }
    return w;
}

bool numberarg(const string &text, double *v)
{
    return wholereal(text, v);
}

struct colref {
    int number = 0;
    string name;
};

bool columnarg(const string &text, colref *c)
{
    int v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    c->number = 0;
    c->name.clear();
    if (text.empty() || text.find_first_of(", \t\n") != string::npos)
        return false;
    if (r.ptr == text.data() + text.size() && r.ec == std::errc() && v >= 1)
        c->number = v;
    else if (text[0] >= '0' && text[0] <= '9')
        return false;
    else
        c->name = text;
    return true;
}

bool countarg(const string &text, long least, long *v)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), *v);
    return r.ptr == text.data() + text.size() && r.ec == std::errc() && !text.empty() &&
           *v >= least;
}

/* RT in kJ/mol with the SI's constants, as samplemap computes it for the
 * bias. */
double sithermalenergy(double t)
{
    return 1.380649e-23 * t * 6.02214076e23 / 1000.0;
}

struct settings {
    string output;
    bool hasoutput = false;
    vector<colref> angles;
    colref weight, bias, energy;
    bool weighted = false, biased = false, energetic = false, bydefault = false;
    double energyunit = 1.0, sampledat = 0.0;
    double step = 10.0, t = 298.0, fill = 0.0;
    bool filled = false, from180 = false;
    int units = 0, n = 36;
    double biasunit = 1.0;
    long skip = 0, every = 1;
    long mincount = 1, blocks = 0;
};

/* What samplemap must do with a run: a status, and for a success the rows
 * of the map or profile. A run that depends on a choice the manual leaves
 * open (where a limit of a double's range is met) is unsure: a refusal is
 * right as well; a loose one is checked for its form alone. */
struct expected {
    int status = 0;
    string why; /* of a refusal, for the tally */
    bool unsure = false, loose = false;
    int angles = 2;
    long samples = 0, empty = 0, bins = 0;
    /* The bins of fewer than --min-count samples left out, and theirs. */
    long mincount = 1, leftbins = 0, leftsamples = 0;
    double t = 298.0;
    /* A weighted run's effective number of samples, (sum w)^2 / sum w^2. */
    bool weighted = false;
    double effective = 0.0;
    struct row {
        double phi, psi, f, tolerance;
        bool filled;
    };
    vector<row> rows;
    long maxrows = 0;
    double fill = 0.0;
};

/* The log of the summed weights of a bin, and how many samples it holds. */
struct binsum {
    long count = 0;
    long double log = -INFINITY;
    double biggest = 0.0; /* the largest |log| of a weight added, for the tolerance */
};

struct reading {
    const settings &s;
    expected &x;
    std::map<size_t, binsum> bins;
    std::map<size_t, long> kept; /* the samples of each bin, whatever they weigh */
    bool plain = true;
    double biasrt = 0.0; /* RT of the bias at the temperature sampled */
    double beta = 0.0;   /* 1/RT - 1/RT0 in the energy's unit, as samplemap's */
    /* The log of each weighed sample's weight, for the effective number of
     * samples: sums of logs lose the count of equal weights where the logs
     * are large (a bias near a double's largest), sums from the largest do
     * not. */
    vector<double> logs;
};

/* Takes the value of an option into s; false where samplemap refuses it. */
bool takevalue(const option &o, settings &s)
{
    double v;
    switch (o.code) {
    case 'o':
        s.output = o.value;
        s.hasoutput = true;
        return true;
    case 'c': {
        size_t comma = o.value.find(',');
        s.angles.assign(comma == string::npos ? 1 : 2, colref());
        return columnarg(o.value.substr(0, comma), &s.angles[0]) &&
               (comma == string::npos || columnarg(o.value.substr(comma + 1), &s.angles[1]));
    }
    case 's': {
        /* 360 / S a whole number of bins, up to the rounding of S's text. */
        if (!numberarg(o.value, &v) || !(v > 0.0) || !isfinite(v))
            return false;
        double n = nearbyint(360.0 / v);
        if (n < 1 || fabs(360.0 / v - n) > 1e-9 * n || n > MAXBINS)
            return false;
        s.step = 360.0 / n;
        s.n = (int)n;
        return true;
    }
    case 'T':
        return numberarg(o.value, &s.t) && isfinite(s.t) && s.t > 0.0;
    case 'w':
        s.weighted = true;
        return columnarg(o.value, &s.weight);
    case 'B':
        s.biased = true;
        return columnarg(o.value, &s.bias);
    case 'U':
        s.biasunit = o.value == "kcal" ? 4.184 : 1.0;
        return o.value == "kJ" || o.value == "kcal";
    case 'S':
        return countarg(o.value, 0, &s.skip);
    case 'E':
        return countarg(o.value, 1, &s.every);
    case 'R':
        s.from180 = numberarg(o.value, &v) && v == -180.0;
        return numberarg(o.value, &v) && (v == 0.0 || v == -180.0);
    case 'F':
        return (s.filled = numberarg(o.value, &s.fill) && isfinite(s.fill));
    case 'm':
        return countarg(o.value, 1, &s.mincount);
    case 'k':
        return countarg(o.value, 2, &s.blocks) && s.blocks <= 1000;
    case 'G':
        s.energetic = true;
        return columnarg(o.value, &s.energy);
    case 'u':
        s.energyunit = o.value == "kcal" ? 4.184 : 1.0;
        return o.value == "kJ" || o.value == "kcal";
    case 'A':
        return numberarg(o.value, &s.sampledat) && isfinite(s.sampledat) && s.sampledat > 0.0;
    }
    return true;
}

/* The options in the order getopt takes them. Returns -1, or the status
 * the options end the run with. */
int readoptions(const vector<option> &opts, bool operands, settings &s, expected &x)
{
    for (const option &o : opts) {
        if (o.code == '?') {
            x.why = "unknown option";
            return 2;
        }
        if (o.code == 'r' || o.code == 'd') {
            if (s.units != 0 && s.units != (o.code == 'r' ? 1 : -1)) {
                x.why = "both --radians and --degrees";
                return 2;
            }
            s.units = o.code == 'r' ? 1 : -1;
        } else if (!takevalue(o, s)) {
            x.why = string("bad value of -") + o.code;
            return 1;
        }
    }
    if (!s.hasoutput || !operands) {
        x.why = "no output or no input";
        return 2;
    }
    if (s.energetic != (s.sampledat > 0.0)) {
        x.why = "--energy without --sampled-at, or that alone";
        return 2;
    }
    if (s.blocks > 0 && s.angles.size() == 1) {
        x.why = "--blocks of a profile";
        return 2;
    }
    if (s.from180 && s.n % 2 != 0) {
        x.why = "--range -180 with an odd number of bins";
        return 1;
    }
    return -1;
}

/* The FIELDS and SET lines of a line of no data. */
void headerline(const string &line, vector<string> &fields, long *fieldsline, long number,
                bool *changed)
{
    size_t p = 0;
    while (p < line.size() && space(line[p]))
        p++;
    if (line.compare(p, 2, "#!") != 0)
        return;
    vector<string> w = words(line.substr(p + 2));
    if (w.empty() || w[0] != "FIELDS")
        return;
    vector<string> names(w.begin() + 1, w.end());
    if (*fieldsline > 0 && names != fields)
        *changed = true;
    fields = names;
    *fieldsline = number;
}

enum linekind { DATA, NODATA, BLANK };

linekind kindof(const string &line)
{
    size_t p = 0;
    while (p < line.size() && space(line[p]))
        p++;
    if (p == line.size())
        return BLANK;
    return line[p] == '#' || line[p] == '@' || line[p] == '&' ? NODATA : DATA;
}

/* The columns of a file by name or number: the angles, the weight, the
 * bias. False when a name cannot be found. */
bool choose(const settings &s, const vector<string> &fields, bool hasfields, vector<int> &cols)
{
    cols.clear();
    vector<colref> refs = s.angles;
    if (s.weighted)
        refs.push_back(s.weight);
    if (s.biased)
        refs.push_back(s.bias);
    if (s.energetic)
        refs.push_back(s.energy);
    for (const colref &c : refs) {
        if (c.number > 0) {
            cols.push_back(c.number);
            continue;
        }
        auto at = std::find(fields.begin(), fields.end(), c.name);
        if (!hasfields || at == fields.end())
            return false;
        cols.push_back((int)(at - fields.begin()) + 1);
    }
    return true;
}

/* The bin of an angle in degrees: [k step - step/2, k step + step/2)
 * modulo 360, the angle brought into the turn first where it lies beyond
 * it (which fmod does exactly, for any angle). *edge tells whether such an
 * angle lies on the edge of a bin, where the bin depends on the order of
 * the rounded steps of taking it modulo 360 and dividing by the step. */
size_t binof(double a, double step, int n, bool *edge)
{
    double x = (fabs(a) >= 360.0 ? fmod(a, 360.0) : a) / step + 0.5;
    double k = floor(x);
    k += k < 0 ? n : k >= n ? -n : 0;
    *edge = fabs(a) >= 360.0 && fabs(x - nearbyint(x)) < 1e-9;
    return (size_t)k;
}

long double logadd(long double a, long double b)
{
    if (a == -INFINITY)
        return b;
    long double hi = std::max(a, b), lo = std::min(a, b);
    return hi + log1pl(expl(lo - hi));
}

/* One row's values, the angles and the weight and bias where given, of
 * the columns cols. False for a row of too few columns or a chosen column
 * that is no number. */
bool rowvalues(const string &line, const vector<int> &cols, vector<double> &v)
{
    vector<string> w = words(line);
    int last = *std::max_element(cols.begin(), cols.end());
    if ((int)w.size() < last)
        return false;
    v.assign(cols.size(), 0.0);
    for (size_t k = 0; k < cols.size(); k++)
        if (!wholereal(w[(size_t)cols[k] - 1], &v[k]))
            return false;
    return true;
}

/* The checks of a row's numbers as read: "" or what is wrong. */
string badrow(const settings &s, const vector<double> &v)
{
    size_t k = s.angles.size();
    for (size_t a = 0; a < k; a++)
        if (!isfinite(v[a]))
            return "an angle that is not finite";
    if (s.weighted) {
        if (!isfinite(v[k]) || v[k] < 0.0)
            return "a weight that is negative or not finite";
        k++;
    }
    if (s.biased && !isfinite(v[k++]))
        return "a bias that is not finite";
    if (s.energetic && !isfinite(v[k]))
        return "an energy that is not finite";
    return "";
}

/* (sum w)^2 / sum w^2 of the weights of the logs, from the largest. */
double effectivesamples(const vector<double> &logs)
{
    if (logs.empty())
        return 0.0;
    const long double top = *std::max_element(logs.begin(), logs.end());
    long double sum = 0.0L, squares = 0.0L;
    for (double l : logs) {
        const long double w = expl((long double)l - top);
        sum += w;
        squares += w * w;
    }
    return (double)(sum * sum / squares);
}

/* Bins one row, kept or skipped (by --skip and --every). Returns -1, or
 * the status it ends the run with. */
int addsample(reading &rd, const vector<double> &v, double scale, bool skipped)
{
    const settings &s = rd.s;
    expected &x = rd.x;
    bool finite = true;
    size_t bin = 0;
    for (size_t a = 0; a < s.angles.size(); a++) {
        double deg = v[a] * scale;
        finite = finite && isfinite(deg);
        bool edge = false;
        if (finite)
            bin = bin * (size_t)s.n + binof(deg, s.step, s.n, &edge);
        x.loose = x.loose || edge;
    }
    /* An angle that is not finite once in degrees is refused with its line;
     * whether before the samples left out or after them, the manual does
     * not say. */
    if (skipped) {
        x.unsure = x.unsure || !finite;
        return -1;
    }
    if (!finite) {
        x.why = "an angle beyond a double in degrees";
        return 1;
    }
    x.samples++;
    rd.kept[bin]++;
    binsum &b = rd.bins[bin];
    if (rd.plain) {
        b.count++;
        return -1;
    }
    size_t k = s.angles.size();
    double lw = 0.0, weight = s.weighted ? v[k] : 1.0;
    if (s.weighted)
        lw += log(v[k++]);
    double vrt = s.biased ? v[k++] / rd.biasrt : 0.0;
    lw += vrt;
    if (lw == HUGE_VAL) {
        x.why = "a bias whose V/RT overflows";
        return 1;
    }
    /* The energy's term, -(1/RT - 1/RT0) U, of a sample that weighs. */
    if (s.energetic && weight > 0.0 && lw > -HUGE_VAL && v[k] != 0.0) {
        const double e = rd.beta * v[k];
        if (!isfinite(e)) {
            x.why = "an energy whose (1/RT - 1/RT0) U overflows";
            return 1;
        }
        if (isinf(lw -= e)) {
            x.why = "an energy and a bias that overflow the log of the weight";
            return 1;
        }
    }
    /* A weight of 0 with a bias beyond the range of V/RT, or a weight above
     * 0 whose bias makes it -inf: no rule given. */
    if (isnan(lw) || (weight > 0.0 && vrt == -HUGE_VAL))
        x.unsure = x.loose = true;
    if (!(lw > -HUGE_VAL)) {
        if (b.count == 0)
            rd.bins.erase(bin);
        return -1;
    }
    b.count++;
    b.log = logadd(b.log, lw);
    rd.logs.push_back(lw);
    b.biggest = std::max(b.biggest, fabs(lw));
    return -1;
}

/* Reads one file as samplemap does. Returns -1, or the status the file
 * ends the run with. */
int readcolumns(reading &rd, string content)
{
    const settings &s = rd.s;
    expected &x = rd.x;
    /* A mark of UTF-8 at the start of a file is skipped. */
    if (content.compare(0, 3, "\xef\xbb\xbf") == 0)
        content.erase(0, 3);
    vector<string> lines = splitlines(content, nullptr);
    vector<string> fields;
    long fieldsline = 0;
    bool changed = false;
    size_t k = 0;
    for (; k < lines.size() && kindof(lines[k]) == NODATA; k++)
        headerline(lines[k], fields, &fieldsline, (long)k + 1, &changed);
    const bool hasfields = fieldsline > 0;
    if (s.bydefault && !hasfields) {
        x.why = "no FIELDS line for phi and psi";
        return 2;
    }
    vector<int> cols;
    if (!choose(s, fields, hasfields, cols)) {
        x.why = "a column name without a FIELDS line that has it";
        return 1;
    }
    const double scale = s.units > 0 || (s.units == 0 && hasfields) ? DEGREES_PER_RADIAN : 1.0;
    long row = 0;
    vector<double> v;
    for (; k < lines.size(); k++) {
        linekind kind = kindof(lines[k]);
        if (kind == BLANK)
            continue;
        if (kind == NODATA) {
            changed = false;
            headerline(lines[k], fields, &fieldsline, (long)k + 1, &changed);
            if (changed && !choose(s, fields, true, cols)) {
                x.why = "a column name a later FIELDS line lacks";
                return 1;
            }
            continue;
        }
        if (!rowvalues(lines[k], cols, v)) {
            x.why = "a row of too few columns or no number";
            return 1;
        }
        if (string bad = badrow(s, v); !bad.empty()) {
            x.why = bad;
            return 1;
        }
        bool skipped = row++ < s.skip || (row - 1 - s.skip) % s.every != 0;
        if (int status = addsample(rd, v, scale, skipped); status >= 0)
            return status;
    }
    return -1;
}

/* The grid angle j of a map and its bin. */
double gridangle(int j, const settings &s)
{
    return (s.from180 ? -180.0 : 0.0) + j * s.step;
}

size_t gridbin(int j, const settings &s)
{
    return (size_t)((j + (s.from180 ? s.n / 2 : 0)) % s.n);
}

/* The rows a success writes, from the bins read. */
/* The grid points (i, j) of a map in the order of its rows, i and j from
 * 0 to n, the first repeated at the last: only those of the bins read where
 * the empty ones are left out, of which a fine grid has millions. */
vector<std::pair<int, int>> rowpoints(const settings &s, const std::map<size_t, long double> &log)
{
    vector<std::pair<int, int>> points;
    const int shift = s.from180 ? s.n / 2 : 0;
    for (int i = 0; s.filled && i <= s.n; i++)
        for (int j = 0; j <= s.n; j++)
            points.emplace_back(i, j);
    for (const auto &b : log) {
        if (s.filled)
            break;
        int i = ((int)(b.first / (size_t)s.n) - shift + s.n) % s.n,
            j = ((int)(b.first % (size_t)s.n) - shift + s.n) % s.n;
        for (int di = 0; di <= (i == 0 ? s.n : 0); di += s.n)
            for (int dj = 0; dj <= (j == 0 ? s.n : 0); dj += s.n)
                points.emplace_back(i + di, j + dj);
    }
    std::sort(points.begin(), points.end());
    return points;
}

void expectrows(const reading &rd, expected &x)
{
    const settings &s = rd.s;
    const double rt = thermalenergy(s.t);
    long double most = -INFINITY;
    double biggest = 0.0;
    std::map<size_t, long double> log;
    for (const auto &b : rd.bins) {
        log[b.first] = rd.plain ? logl((long double)b.second.count) : b.second.log;
        most = std::max(most, log[b.first]);
        biggest = std::max(biggest, b.second.biggest);
    }
    auto row = [&](double phi, double psi, size_t bin) {
        auto at = log.find(bin);
        if (at == log.end())
            return expected::row{phi, psi, s.fill, 1e-6 + 1e-15 * fabs(s.fill), true};
        long double f = (long double)rt * (most - at->second);
        /* A free energy beyond a double is refused with its line. */
        if (!(f < 1e300L))
            x.unsure = true;
        double tolerance = (double)(1e-6L + 1e-9L * f +
                                    1e-12L * rt * (fabsl(most) + fabsl(at->second) + biggest + 50));
        return expected::row{phi, psi, (double)f, tolerance, false};
    };
    x.angles = (int)s.angles.size();
    x.t = s.t;
    x.weighted = !rd.plain;
    x.effective = effectivesamples(rd.logs);
    x.bins = x.angles == 2 ? (long)s.n * s.n : s.n;
    x.empty = x.bins - (long)log.size() - x.leftbins;
    x.fill = s.fill;
    if (x.angles == 2) {
        for (const auto &g : rowpoints(s, log))
            x.rows.push_back(row(gridangle(g.first, s), gridangle(g.second, s),
                                 gridbin(g.first, s) * (size_t)s.n + gridbin(g.second, s)));
        x.maxrows = (long)(s.n + 1) * (s.n + 1);
        return;
    }
    vector<std::pair<double, size_t>> angles;
    for (int k = 0; k < s.n; k++) {
        double a = k * s.step;
        angles.emplace_back(a > 180.0 ? a - 360.0 : a, (size_t)k);
    }
    std::sort(angles.begin(), angles.end());
    for (const auto &a : angles)
        if (log.count(a.second) || s.filled)
            x.rows.push_back(row(a.first, 0.0, a.second));
    x.maxrows = s.n;
}

/* ---- the check of a written map or profile ---- */

/* The numbers of a row written one space apart: "" or what is wrong. */
string rowfields(const string &line, size_t count, bool label, long k, vector<double> &v)
{
    vector<string> w;
    size_t p = 0;
    for (;;) {
        size_t space = line.find(' ', p);
        w.push_back(line.substr(p, space == string::npos ? string::npos : space - p));
        if (space == string::npos)
            break;
        p = space + 1;
    }
    if (w.size() != count)
        return "a row of " + std::to_string(w.size()) + " fields one space apart";
    v.clear();
    for (size_t f = 0; f < w.size(); f++) {
        double d;
        if (label && f == 0) {
            if (w[0] != "b" + std::to_string(k + 1))
                return "record " + std::to_string(k + 1) + " labelled " + w[0];
            continue;
        }
        if (!wholereal(w[f], &d))
            return "a field that is no number";
        if (!isfinite(d))
            return "a number that is not finite";
        v.push_back(d);
    }
    return "";
}

/* The form of every row: its fields one space apart, each a finite number,
 * the free energy with six decimals and not below 0 but where it fills an
 * empty bin. */
string rowforms(const expected &x, const vector<string> &lines, size_t first,
                vector<vector<double>> &values)
{
    for (size_t k = 0; first + k < lines.size(); k++) {
        const string &line = lines[first + k];
        vector<double> v;
        string wrong = rowfields(line, 3, x.angles == 1, (long)k, v);
        if (wrong.empty() && line.rfind('.') + 7 != line.size())
            wrong = "a free energy without six decimals";
        if (wrong.empty() && line[line.rfind(' ') + 1] == '-' &&
            !(x.fill < 0 && v.back() == x.fill))
            wrong = "a free energy below 0";
        if (!wrong.empty())
            return "row " + std::to_string(k + 1) + " \"" + line + "\": " + wrong;
        values.push_back(v);
    }
    return "";
}

/* The rows of the bins read, in order, at their angles and free energies. */
string checkvalues(const expected &x, const vector<string> &lines, size_t first,
                   const vector<vector<double>> &values)
{
    if (x.loose)
        return (long)values.size() > x.maxrows
                   ? std::to_string(values.size()) + " rows, more than the " +
                         std::to_string(x.maxrows) + " of the grid"
                   : "";
    for (size_t k = 0; k < values.size() && k < x.rows.size(); k++) {
        const vector<double> &v = values[k];
        const expected::row &e = x.rows[k];
        const string row = "row " + std::to_string(k + 1) + " \"" + lines[first + k] + "\": ";
        if (fabs(v[0] - e.phi) > 1.5e-6 || (x.angles == 2 && fabs(v[1] - e.psi) > 1.5e-6))
            return row + "expected the angles " + format("%.6f", e.phi) +
                   (x.angles == 2 ? " " + format("%.6f", e.psi) : "");
        if (!(fabs(v.back() - e.f) <= e.tolerance))
            return row + "expected F " + format("%.6f", e.f) +
                   (e.filled ? " (the --fill of an empty bin)" : "");
    }
    if (values.size() != x.rows.size())
        return std::to_string(values.size()) + " rows, expected " + std::to_string(x.rows.size());
    return "";
}

/* A written map or profile: the line of what was sampled, one line, with
 * its counts; the line of the columns of a map; the rows. */
string checkoutput(const expected &x, const string &out)
{
    vector<string> lines = splitlines(out, nullptr);
    if (lines.empty() || lines[0].rfind("samplemap: ", 0) != 0)
        return "the first line is not the line of what was sampled";
    const string columns = "phi psi F at " + format("%g", x.t) + " K";
    if (x.angles == 2 && (lines.size() < 2 || lines[1] != columns))
        return "line 2 is not \"" + columns + "\" (the first line broken?)";
    if (x.angles == 1 && (lines.size() < 2 || lines[1].rfind("b1 ", 0) != 0))
        return "line 2 is not the first record, b1 (the first line broken?)";
    const size_t first = x.angles == 2 ? 2 : 1;
    vector<vector<double>> values;
    if (string wrong = rowforms(x, lines, first, values); !wrong.empty())
        return wrong;
    const string &info = lines[0];
    if (!x.loose) {
        string head =
            "samplemap: " + std::to_string(x.samples) + " samples" + (x.weighted ? ", " : " at ");
        string tail = "-degree bins, " + std::to_string(x.empty) + " of " + std::to_string(x.bins) +
                      " empty, ";
        if (x.mincount > 1)
            tail += std::to_string(x.leftbins) + " bins of fewer than " +
                    std::to_string(x.mincount) + " samples left out (" +
                    std::to_string(x.leftsamples) + " samples), ";
        tail += "from ";
        if (info.rfind(head, 0) != 0 || info.find(tail) == string::npos)
            return "the first line is \"" + info + "\", expected \"" + head + "... K, ..." + tail +
                   "...\"";
        /* Written with no decimals: within a half of the model's, whose
         * sums of logs lose what is added to a log near a double's limit. */
        if (x.weighted && !x.unsure) {
            double e = -1.0;
            int used = 0;
            sscanf(info.c_str() + head.size(), "%lf effective, at %n", &e, &used);
            if (used == 0 || !(fabs(e - x.effective) <= 0.5 + 1e-9 * x.effective))
                return "the first line is \"" + info + "\", expected " +
                       format("%.3f", x.effective) + " effective samples";
        }
    }
    return checkvalues(x, lines, first, values);
}

/* ---- the run ---- */

const vector<string> oddnames = {"run\none.colvar", "tab\there.dat", "esc\x1b[1m.xvg",
                                 "bell\a.colvar",   "cr\rname.dat",  " lead space.dat",
                                 "\xc3\xbc.colvar", "del\x7f.dat",   "back\\slash.dat"};
const vector<string> descriptornames = {
    "/dev/stdout", "/proc/self/fd/1",   "/proc//self/fd/1", "/proc/thread-self/fd/1",
    "/dev/fd//1",  "/proc/self/fd/./1", "/dev/fd/1"};

/* The files of a run and the operands that name them. */
vector<string> makefiles(rng &r, job &j, const layout &l)
{
    static const char *const ext[] = {".colvar", ".xvg", ".dat", ".csv"};
    vector<string> operands;
    unsigned count = r.chance(70) ? 1 : r.chance(65) ? 2 : 3;
    bool dash = false;
    for (unsigned f = 0; f < count; f++) {
        layout fl = r.chance(90) ? l : makelayout(r);
        string content = columnfile(r, fl);
        unsigned t = r.below(100);
        string name = "s" + std::to_string(f) + ext[fl.kind];
        if (t < 6) {
            name = r.pick(oddnames);
            j.readfaults = false; /* strace names such a file otherwise */
        } else if (t < 16 && !dash) {
            name = "-";
            dash = true;
            j.input = content;
        } else if (t < 19) {
            name = r.chance(80) ? "missing.colvar" : ".";
        }
        if (name != "-" && name != "missing.colvar" && name != ".")
            j.files[name] = content;
        operands.push_back(name);
    }
    if (r.chance(3))
        operands.push_back("-"); /* standard input again, at its end by then, or first */
    if (std::find(operands.begin(), operands.end(), "-") != operands.end())
        j.stdinname = "-";
    return operands;
}

/* The output: the usual target (an old file there or not), standard
 * output, a name of its descriptor, a folder that does not exist, an
 * input. */
string makeoutput(rng &r, job &j, const vector<string> &operands)
{
    unsigned t = r.below(100);
    if (t < 58) {
        j.files["out.map"] = OLDFILE;
        return "out.map";
    }
    if (t < 70)
        return "new.map";
    if (t < 78)
        return "-";
    if (t < 86)
        return r.pick(descriptornames);
    if (t < 90)
        return "nodir/out.map";
    if (t < 94 && j.files.count(operands[0]))
        return operands[0];
    return "out.map";
}

/* Reads the operands into rd, standard input once, the rest of its
 * mentions empty. Returns false where the run ends there, its status in
 * rd.x. */
bool readoperands(const job &j, const vector<string> &operands, reading &rd)
{
    expected &x = rd.x;
    bool dashread = false;
    for (const string &name : operands) {
        string content;
        if (name == "-") {
            if (j.streams == STDIN_CLOSED) {
                x.status = 1;
                x.why = "standard input closed";
                return false;
            }
            content = dashread ? "" : j.input;
            dashread = true;
        } else if (!j.files.count(name)) {
            x.status = 1;
            x.why = "an input that cannot be opened";
            return false;
        } else {
            content = j.files.at(name);
        }
        if ((x.status = readcolumns(rd, content)) >= 0)
            return false;
    }
    return true;
}

/* Drops the bins of fewer than --min-count samples, counting them and
 * theirs in rd.x. */
void leaveout(reading &rd)
{
    expected &x = rd.x;
    x.mincount = rd.s.mincount;
    for (auto b = rd.bins.begin(); b != rd.bins.end();)
        if (rd.kept[b->first] < rd.s.mincount) {
            x.leftbins++;
            x.leftsamples += rd.kept[b->first];
            b = rd.bins.erase(b);
        } else
            ++b;
}

/* What samplemap must do with the run. */
expected model(const job &j, const vector<option> &opts, const vector<string> &operands,
               const string &output)
{
    expected x;
    settings s;
    x.status = readoptions(opts, !operands.empty(), s, x);
    if (x.status >= 0)
        return x;
    if (std::find(operands.begin(), operands.end(), output) != operands.end() &&
        j.files.count(output)) {
        x.status = 1;
        x.why = "the output is an input";
        return x;
    }
    if ((s.bydefault = s.angles.empty()))
        s.angles = {colref{0, "phi"}, colref{0, "psi"}};
    if (s.blocks > 0 && (double)s.n * s.n * (double)s.blocks > 1e8) {
        x.status = 1;
        x.why = "bins times blocks beyond their bound";
        return x;
    }
    /* The bias is weighed at the temperature sampled, the energies from it
     * to -T. */
    const double t0 = s.energetic ? s.sampledat : s.t;
    const bool plain = !s.weighted && !s.biased && !s.energetic;
    reading rd{s, x, {}, {}, plain, sithermalenergy(t0) / s.biasunit, 0.0, {}};
    if (s.energetic && s.t != t0)
        rd.beta = s.energyunit / sithermalenergy(s.t) - s.energyunit / sithermalenergy(t0);
    if (!rd.plain && s.biased && !(rd.biasrt > 0.0 && isfinite(rd.biasrt)))
        x.unsure = x.loose = true;
    if (!readoperands(j, operands, rd))
        return x;
    x.status = 1;
    if (x.samples == 0) {
        x.why = "no samples";
        return x;
    }
    if (x.samples < s.blocks) {
        x.why = "fewer samples than blocks";
        return x;
    }
    /* Where the weight of a sample is left to a limit of a double, some
     * may weigh after all. */
    if (rd.bins.empty() && !x.loose) {
        x.why = "every sample weighs 0";
        return x;
    }
    leaveout(rd);
    if (x.leftbins > 0 && rd.bins.empty()) {
        x.why = "no bin of the least count";
        return x;
    }
    x.unsure = x.unsure || rd.bins.empty();
    if (output.find('/') != string::npos && output.compare(0, 5, "/dev/") != 0 &&
        output.compare(0, 6, "/proc/") != 0) {
        x.why = "an output that cannot be opened";
        return x;
    }
    x.status = 0;
    expectrows(rd, x);
    return x;
}

} // namespace

/* samplemap: one to three column files (one of them maybe standard
 * input), options, an output. */
job samplemapjob(rng &r)
{
    job j;
    layout l = makelayout(r);
    vector<string> operands = makefiles(r, j, l);
    string output = makeoutput(r, j, operands);
    vector<option> opts = makeoptions(r, l, &output);
    /* The operands among the options, in their order. */
    vector<string> args;
    size_t next = 0;
    for (const option &o : opts) {
        while (next < operands.size() && r.chance(30))
            args.push_back(operands[next++]);
        args.insert(args.end(), o.tokens.begin(), o.tokens.end());
    }
    args.insert(args.end(), operands.begin() + (long)next, operands.end());
    j.args = args;

    bool tostdout = output == "-" || std::find(descriptornames.begin(), descriptornames.end(),
                                               output) != descriptornames.end();
    /* A name of the descriptor must be written through it whatever the
     * stream is; the message for a lost one is samplemap's own. */
    if (tostdout && output != "-" && streams != STREAMS_NORMAL)
        streams = STREAMS_NORMAL;
    j.streams = streams;
    if (tostdout && streams == STREAMS_NORMAL)
        j.stdoutbefore = "text before the run\n";
    auto x = std::make_shared<expected>(model(j, opts, operands, output));
    j.status = x->status;
    j.unmodelled = x->unsure && x->status == 0;
    j.output = tostdout ? "" : output;
    j.mustwrite = x->status == 0 && !tostdout;
    j.silent = !(x->status == 0 && tostdout && !x->unsure);
    if (x->status == 0)
        j.verify = [x](const string &out) { return checkoutput(*x, out); };
    if (x->status == 0)
        j.kind = x->unsure ? "at the edge of a double" : x->angles == 2 ? "map" : "profile";
    else
        j.kind = (x->status == 2 ? "usage: " : "refused: ") + x->why;
    return j;
}

} // namespace procfuzz
