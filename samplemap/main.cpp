/*
 * samplemap: sampled torsion angles (a simulation's time series) to a
 * free-energy map of two angles or a torsion profile of one.
 *
 *   samplemap [OPTIONS] -o OUT FILE...
 */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/angles.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "console/viewrange.h"
#include "files/columnfile.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "files/mapwriter.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "text/machinetext.h"
#include "text/nametext.h"
#include "text/readresult.h"

static const char prog[] = "samplemap";

static const struct usage USAGE = {
    prog, "[OPTIONS] -o OUT FILE...",
    "Turns sampled torsion angles into a free-energy map or torsion profile.",
    "Bins the torsion angles sampled by a simulation (files of white-space\n"
    "separated columns, such as PLUMED's COLVAR files; - for standard input) and\n"
    "writes the free energy of each bin relative to the most populated one,\n"
    "F = -RT ln(P/Pmax) in kcal/mol: a phi/psi map for two angles, a torsion\n"
    "profile that torsionpop reads for one.\n"
    "\n"
    "  -o, --output OUT     the map or profile to write (- for standard output)\n"
    "  -c, --columns A[,B]  the angle columns, by name or number (phi,psi of a\n"
    "                       PLUMED FIELDS line)\n"
    "  -s, --step S         the bin width in degrees, dividing 360 (10)\n"
    "  -T, --temperature T  the temperature in kelvin (298.0)\n"
    "  -w, --weights COL    weigh each sample by the column\n"
    "      --bias COL       weigh each sample by exp(V/RT) of the bias V in COL\n"
    "      --bias-unit U    the bias in kJ (kJ/mol, the default) or kcal\n"
    "      --skip N         leave out the first N samples of each file\n"
    "      --every K        keep every K-th sample after those\n"
    "      --range R        a map from 0 to 360 (0, the default) or -180 to 180\n"
    "      --fill E         write empty bins at E kcal/mol (left out otherwise)\n"
    "      --radians        the angles are in radians\n"
    "      --degrees        the angles are in degrees, also after a PLUMED header\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n",
    false};

/* A column given by its number or by its name in the FIELDS line. */
struct columnref {
    int number = 0;
    std::string name;
};

struct settings {
    const char *output = nullptr;
    std::vector<columnref> angles;
    columnref weight, bias;
    bool weighted = false, biased = false;
    double step = 10.0, temperature = TDEFAULT, fill = 0.0;
    bool filled = false, from180 = false;
    bool bydefault = false; /* no -c: phi and psi of the FIELDS line */
    int units = 0;          /* 1 radians, -1 degrees, 0 as the file's header says */
    double biasunit = 1.0;  /* kJ/mol per unit of the bias */
    long skip = 0, every = 1;
};

/* The sums of the samples' weights, bin by bin. A weighted sample adds
 * exp(lw - ref), lw the log of its weight; ref follows the largest lw seen
 * but only once that is MARGIN above it, so a bias that rises all the run
 * long (as a metadynamics bias does) rescales the bins a few times, not at
 * every sample, and no sum can overflow: each term is below e^MARGIN.
 * What is too light against ref for a sum to hold it with its precision
 * (below e^LOWEST, be it a sample or a bin rescaled) is kept in low as the
 * log of the bin's weight there, so that such a bin keeps its free
 * energy; a map has few of them, if any, and so they are kept by bin, not
 * in a second array as large as sum. Counts, unweighted, have ref 0. */
struct histogram {
    int n = 0;      /* bins of each angle */
    int angles = 0; /* 1 or 2 */
    std::vector<double> sum;
    double ref = -HUGE_VAL;
    std::unordered_map<size_t, double> low;
    long samples = 0;
    /* The lightest sample weighed: where a free energy overflows, its own
     * against the most populated bin does too. */
    double lightest = HUGE_VAL;
    const char *lightname = nullptr;
    long lightline = 0;
};

static const double MARGIN = 300.0;
static const double LOWEST = -600.0;
/* The bins of an angle: 3600, 0.1 degrees wide, take 100 MB for a map. */
static const int MAXBINS = 3600;
static const double DEGREES_PER_RADIAN = 180.0 / M_PI;

/* ln(e^a + e^b), -HUGE_VAL for two. */
static double logsum(double a, double b)
{
    const double hi = std::max(a, b), lo = std::min(a, b);

    return hi == -HUGE_VAL ? hi : hi + log1p(exp(lo - hi));
}

static void addlow(histogram &h, size_t bin, double lw)
{
    double &l = h.low.emplace(bin, -HUGE_VAL).first->second;

    l = logsum(l, lw);
}

/* ref becomes lw, which lies more than MARGIN above it. */
static void rescale(histogram &h, double lw)
{
    const double factor = exp(h.ref - lw), tiny = exp(LOWEST);

    for (size_t b = 0; b < h.sum.size(); b++) {
        double s = h.sum[b] * factor;

        if (s < tiny && h.sum[b] > 0.0) {
            addlow(h, b, log(h.sum[b]) + h.ref);
            s = 0.0;
        }
        h.sum[b] = s;
    }
    h.ref = lw;
}

static void addweighted(histogram &h, size_t bin, double lw)
{
    if (lw == -HUGE_VAL) /* a weight of 0 */
        return;
    if (lw > h.ref + MARGIN)
        rescale(h, lw);
    if (lw - h.ref >= LOWEST)
        h.sum[bin] += exp(lw - h.ref);
    else
        addlow(h, bin, lw);
}

/* The log of the weight of a bin, -HUGE_VAL where it is empty. */
static double binlog(const histogram &h, size_t bin)
{
    double l = h.sum[bin] > 0.0 ? log(h.sum[bin]) + h.ref : -HUGE_VAL;
    auto at = h.low.find(bin);

    return at == h.low.end() ? l : logsum(l, at->second);
}

static bool occupied(const histogram &h, size_t bin)
{
    return h.sum[bin] > 0.0 || h.low.count(bin) != 0;
}

static long floorof(double x)
{
    long k = (long)x;

    return k - (x < (double)k);
}

/* The bin k of the angle a in degrees: [k step - step/2, k step + step/2),
 * modulo 360. */
static size_t binof(double a, double step, int n)
{
    double x = a / step + 0.5;

    /* Angles within a turn of 0, as nearly all are, are binned by integer
     * arithmetic: fmod and the library's floor (a call, in a build for any
     * x86-64) took a fifth of a run on 10^7 samples. */
    if (x > -n && x < n) {
        long k = floorof(x);

        return (size_t)(k < 0 ? k + n : k);
    }
    /* Others are taken modulo 360 first, which fmod does exactly for any
     * finite angle, where a / step may overflow or have lost the place in
     * the turn. */
    x = fmod(a, 360.0) / step + 0.5;
    long k = floorof(x); /* from -n to n */

    return (size_t)(k < 0 ? k + n : k >= n ? k - n : k);
}

/* ---- options ---- */

static int columnarg(const char *text, columnref *c)
{
    const char *end = text + strlen(text);
    int v = 0;
    auto r = std::from_chars(text, end, v);

    c->number = 0;
    c->name.clear();
    if (*text == '\0' || strpbrk(text, ", \t\n") != nullptr)
        return 1;
    if (r.ptr == end && r.ec == std::errc() && v >= 1)
        c->number = v;
    else if (*text >= '0' && *text <= '9')
        return 1; /* a number that is none, or 0 */
    else
        c->name = text;
    return 0;
}

static int anglesarg(const char *text, std::vector<columnref> &angles)
{
    std::string s = text;
    size_t comma = s.find(',');

    angles.assign(comma == std::string::npos ? 1 : 2, columnref());
    if (columnarg(s.substr(0, comma).c_str(), &angles[0]) != 0 ||
        (comma != std::string::npos && columnarg(s.substr(comma + 1).c_str(), &angles[1]) != 0)) {
        complain(text, 0, "the columns are one or two names or numbers from 1, as phi,psi or 2,3");
        return 1;
    }
    return 0;
}

static int countarg(const char *text, const char *what, long least, long *v)
{
    const char *end = text + strlen(text);
    auto r = std::from_chars(text, end, *v);

    if (r.ptr == end && r.ec == std::errc() && *text != '\0' && *v >= least)
        return 0;
    complain(text, 0, "%s must be a whole number, %ld or more", what, least);
    return 1;
}

/* 360 / step must be a whole number of bins, up to some rounding of the
 * step's text (0.3 is no exact double); the step is then 360 / n. */
static int steparg(const char *text, double *step)
{
    double s, n;

    if (numberarg(text, &s) != 0 || !(s > 0.0) || !isfinite(s)) {
        complain(text, 0, "the bin width must be a number of degrees above 0");
        return 1;
    }
    n = nearbyint(360.0 / s);
    if (n < 1 || fabs(360.0 / s - n) > 1e-9 * n) {
        complain(text, 0, "the bin width does not divide 360 degrees");
        return 1;
    }
    if (n > MAXBINS) {
        complain(text, 0, "the bin width must be %g degrees or more", 360.0 / MAXBINS);
        return 1;
    }
    *step = 360.0 / n;
    return 0;
}

static int optionvalue(int opt, const char *arg, settings &s)
{
    double v;

    switch (opt) {
    case 'o':
        s.output = arg;
        return 0;
    case 'c':
        return anglesarg(arg, s.angles);
    case 's':
        return steparg(arg, &s.step);
    case 'T':
        return temperaturearg(arg, &s.temperature);
    case 'w':
        s.weighted = true;
        if (columnarg(arg, &s.weight) == 0)
            return 0;
        break;
    case 'B':
        s.biased = true;
        if (columnarg(arg, &s.bias) == 0)
            return 0;
        break;
    case 'U':
        if (strcmp(arg, "kJ") == 0 || strcmp(arg, "kcal") == 0) {
            s.biasunit = strcmp(arg, "kcal") == 0 ? KJPERKCAL : 1.0;
            return 0;
        }
        complain(arg, 0, "the unit of the bias is kJ or kcal");
        return 1;
    case 'S':
        return countarg(arg, "the samples to skip", 0, &s.skip);
    case 'E':
        return countarg(arg, "the samples of which one is kept", 1, &s.every);
    case 'R':
        if (rangearg(arg, &v) == 0) {
            s.from180 = v == -180.0;
            return 0;
        }
        complain(arg, 0, "the range starts at 0 or -180");
        return 1;
    case 'F':
        if (numberarg(arg, &s.fill) == 0 && isfinite(s.fill)) {
            s.filled = true;
            return 0;
        }
        complain(arg, 0, "the free energy of empty bins must be a finite number");
        return 1;
    }
    complain(arg, 0, "a column is a name or a number from 1");
    return 1;
}

/* Reads the command line into s; ends the program on a usage error.
 * Returns 0, or 1 after a message. */
static int options(int argc, char **argv, settings &s)
{
    static const struct option longopts[] = {
        {"output", required_argument, NULL, 'o'},    {"columns", required_argument, NULL, 'c'},
        {"step", required_argument, NULL, 's'},      {"temperature", required_argument, NULL, 'T'},
        {"weights", required_argument, NULL, 'w'},   {"bias", required_argument, NULL, 'B'},
        {"bias-unit", required_argument, NULL, 'U'}, {"skip", required_argument, NULL, 'S'},
        {"every", required_argument, NULL, 'E'},     {"range", required_argument, NULL, 'R'},
        {"fill", required_argument, NULL, 'F'},      {"radians", no_argument, NULL, 'r'},
        {"degrees", no_argument, NULL, 'd'},         {}};
    int opt, units = 0;

    optionreader options(argc, argv, "o:c:s:T:w:", longopts, &USAGE);
    while ((opt = options.enext()) != -1) {
        if (opt == 'r' || opt == 'd') {
            int u = opt == 'r' ? 1 : -1;

            if (units != 0 && units != u) {
                complain(argv[optind - 1], 0, "only one of --radians and --degrees");
                eusage(&USAGE);
            }
            s.units = units = u;
        } else if (optionvalue(opt, optarg, s) != 0)
            return 1;
    }
    if (s.output == nullptr || optind >= argc)
        eusage(&USAGE);
    if (s.from180 && (long)nearbyint(360.0 / s.step) % 2 != 0) {
        complain("--range -180", 0, "needs a bin width that divides 180 degrees");
        return 1;
    }
    return 0;
}

/* ---- reading ---- */

/* What one file is read with: its columns, found by number or name. */
struct filecolumns {
    int angle[2] = {0, 0};
    int weight = 0, bias = 0;
};

static int resolve(const char *name, const columnfile &in, const columnref &c, int *column)
{
    if (c.number > 0) {
        *column = c.number;
        return 0;
    }
    if (!in.hasfields()) {
        complain(name, 0, "no #! FIELDS line to find the column %s in", c.name.c_str());
        return 1;
    }
    if ((*column = in.column(c.name)) == 0) {
        complain(name, in.fieldsline(), "no column %s in the FIELDS line", c.name.c_str());
        return 1;
    }
    return 0;
}

/* Chooses the columns of the file: the angles, then the weight and the
 * bias where given. Returns 0, or 1 after a message. */
static int choosecolumns(const char *name, columnfile &in, const settings &s, filecolumns *fc)
{
    std::vector<int> chosen;

    for (size_t k = 0; k < s.angles.size(); k++) {
        if (resolve(name, in, s.angles[k], &fc->angle[k]) != 0)
            return 1;
        chosen.push_back(fc->angle[k]);
    }
    if (s.weighted) {
        if (resolve(name, in, s.weight, &fc->weight) != 0)
            return 1;
        chosen.push_back(fc->weight);
    }
    if (s.biased) {
        if (resolve(name, in, s.bias, &fc->bias) != 0)
            return 1;
        chosen.push_back(fc->bias);
    }
    in.choose(chosen);
    return 0;
}

/* Samples read, and their rate, on a terminal: a status line rewritten in
 * place every half second once a million samples are read, wiped at the
 * end or by a message. */
struct progress {
    bool on = isatty(2) != 0;
    double start = now(), last = 0.0;

    static double now()
    {
        struct timespec t;

        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
    }
    void tick(long samples)
    {
        double t;

        if (!on || samples < 1000000 || ((t = now()) - last) < 0.5)
            return;
        last = t;
        showstatus("%s: %ld samples read, %.1f million a second", prog, samples,
                   1e-6 * (double)samples / (t - start));
    }
    void clear()
    {
        wipestatus();
    }
};

/* What is wrong with a column of a row: "the WHAT in column N IS". */
static failure badcolumn(const char *what, int column, const char *is)
{
    return {std::string("the ") + what + " in column " + std::to_string(column) + " " + is};
}

/* The checks of one row's numbers: values holds the angles, then the
 * weight and the bias where given; the angles are turned into degrees,
 * scale to the degree. Fails with what is wrong. */
static failure badrow(double *values, const settings &s, const filecolumns &fc, double scale)
{
    size_t k = s.angles.size();

    for (size_t a = 0; a < k; a++) {
        const double v = values[a];

        if (!isfinite(values[a] = v * scale))
            return badcolumn("angle", fc.angle[a],
                             isfinite(v) ? "is not finite in degrees" : "is not finite");
    }
    if (s.weighted) {
        if (!isfinite(values[k]))
            return badcolumn("weight", fc.weight, "is not finite");
        if (values[k] < 0.0)
            return badcolumn("weight", fc.weight, "is negative");
        k++;
    }
    if (s.biased && !isfinite(values[k]))
        return badcolumn("bias", fc.bias, "is not finite");
    return {};
}

/* The log of a row's weight, w exp(V/RT), into *lw: -HUGE_VAL for a
 * weight of 0, whatever the bias. Fails where the bias's V/RT is beyond a
 * double. A bias of 0 weighs 1 also where RT has underflowed to 0, below
 * some 2e-301 K. */
static failure logweight(const double *values, const settings &s, const filecolumns &fc,
                         double biasrt, double *lw)
{
    size_t k = s.angles.size();

    *lw = 0.0;
    if (s.weighted && (*lw = log(values[k++])) == -HUGE_VAL)
        return {};
    if (s.biased && values[k] != 0.0) {
        const double v = values[k] / biasrt;

        if (isinf(v))
            return badcolumn("bias", fc.bias,
                             v > 0.0 ? "is too large: V/RT overflows"
                                     : "is too low: V/RT overflows");
        *lw += v;
    }
    return {};
}

/* A row's message for a result of the reader other than a row. */
static void refuse(const char *name, const columnfile &in, int r, FILE *fp, const filecolumns &fc)
{
    const int last = std::max({fc.angle[0], fc.angle[1], fc.weight, fc.bias});

    if (r == READ_ERROR)
        readerror(name, fp);
    else if (r == READ_SHORT)
        complain(name, in.line(), "%d column%s, column %d wanted", in.found(),
                 in.found() == 1 ? "" : "s", last);
    else
        complain(name, in.line(), "column %d is not a number", in.badcolumn());
}

/* Adds the samples of one open file to h. Returns 0, or 1 after a
 * message. */
static int readsamples(const char *name, FILE *fp, const settings &s, histogram &h, progress &p)
{
    columnfile in(fp);
    filecolumns fc;
    double values[4], scale;
    const double biasrt = sithermalenergy(s.temperature) / s.biasunit;
    long row = 0;
    int r;

    if (in.header() != 0) {
        readerror(name, fp);
        return 1;
    }
    if (s.bydefault && !in.hasfields()) {
        complain(name, 0, "no #! FIELDS line naming phi and psi: give the columns with -c");
        eusage(&USAGE);
    }
    if (choosecolumns(name, in, s, &fc) != 0)
        return 1;
    scale = s.units > 0 || (s.units == 0 && in.hasfields()) ? DEGREES_PER_RADIAN : 1.0;
    const bool plain = !s.weighted && !s.biased;
    while ((r = in.next(values)) != READ_END) {
        if (r == READ_BLANK)
            continue;
        if (r == READ_FIELDS) {
            if (choosecolumns(name, in, s, &fc) != 0)
                return 1;
            continue;
        }
        if (r < 0) {
            refuse(name, in, r, fp, fc);
            return 1;
        }
        if (failure f = badrow(values, s, fc, scale)) {
            complain({f.what, in.line(), name});
            return 1;
        }
        if (row++ < s.skip || (row - 1 - s.skip) % s.every != 0)
            continue;
        size_t bin = binof(values[0], s.step, h.n);
        if (h.angles == 2)
            bin = bin * (size_t)h.n + binof(values[1], s.step, h.n);
        if (plain)
            h.sum[bin] += 1.0;
        else {
            double lw;

            if (failure f = logweight(values, s, fc, biasrt, &lw)) {
                complain({f.what, in.line(), name});
                return 1;
            }
            if (lw < h.lightest && lw > -HUGE_VAL) { /* a weight of 0 weighs nothing */
                h.lightest = lw;
                h.lightname = name;
                h.lightline = in.line();
            }
            addweighted(h, bin, lw);
        }
        if ((++h.samples & 0xffff) == 0)
            p.tick(h.samples);
    }
    return 0;
}

/* Reads every file into h. Returns 0, or 1 after a message. */
static int readall(char **names, int count, const settings &s, histogram &h)
{
    progress p;
    int status = 0;

    for (int k = 0; k < count && status == 0; k++) {
        bool dash = strcmp(names[k], "-") == 0;
        FILE *fp = dash ? stdin : argopen(names[k]);

        if (fp == nullptr)
            status = 1;
        else {
            status = readsamples(names[k], fp, s, h, p);
            if (!dash && fileclose(names[k], fp) != 0)
                status = 1;
        }
    }
    p.clear();
    return status;
}

/* ---- computing ---- */

/* The most populated bin, and RT, from which each bin's F is taken. */
struct peak {
    double most;    /* its sum */
    double logmost; /* the log of its weight */
    double rt;
};

static peak peakof(const histogram &h, double rt)
{
    /* The bin of the heaviest sample holds 1 or more, what low holds is
     * below e^LOWEST a sample: the largest sum is the heaviest bin, to a
     * double's precision. */
    const double most = *std::max_element(h.sum.begin(), h.sum.end());
    double logmost = log(most) + h.ref;

    /* A bin as heavy as the heaviest, to a double's precision, may hold more
     * kept as a log: the largest log is the peak, so that no F is below 0. */
    for (const auto &l : h.low)
        logmost = std::max(logmost, binlog(h, l.first));
    return {most, logmost, rt};
}

/* -RT ln(w / wmax) of a bin that holds weight; + 0.0 for a 0, not -0, at
 * the most populated bin. From the logs of the weights where w / wmax is
 * no normal double, or the bin has weight kept as a log; infinite where
 * the free energy is beyond a double. */
static double freeenergy(const histogram &h, size_t bin, const peak &p)
{
    const double q = h.sum[bin] / p.most;

    if (q >= DBL_MIN && h.low.count(bin) == 0)
        return -p.rt * log(q) + 0.0;
    return -p.rt * (binlog(h, bin) - p.logmost) + 0.0;
}

/* The grid angle j of a map, 0..360 or -180..180, and its bin. */
static double gridangle(int j, const settings &s)
{
    return (s.from180 ? -180.0 : 0.0) + j * s.step;
}

static size_t gridbin(int j, int n, const settings &s)
{
    return (size_t)((j + (s.from180 ? n / 2 : 0)) % n);
}

static std::vector<mappoint> maprows(const histogram &h, const peak &p, const settings &s)
{
    std::vector<mappoint> rows;

    for (int i = 0; i <= h.n; i++)
        for (int j = 0; j <= h.n; j++) {
            const size_t b = gridbin(i, h.n, s) * (size_t)h.n + gridbin(j, h.n, s);
            const bool held = occupied(h, b);

            if (held || s.filled)
                rows.push_back(
                    {gridangle(i, s), gridangle(j, s), held ? freeenergy(h, b, p) : s.fill});
        }
    return rows;
}

/* The bins in angle order over (-180, 180]. */
static std::vector<profilepoint> profilerows(const histogram &h, const peak &p, const settings &s)
{
    std::vector<profilepoint> rows;
    std::vector<std::pair<double, size_t>> bins;

    for (int k = 0; k < h.n; k++) {
        bins.emplace_back(ramachandran(k * s.step), (size_t)k);
    }
    std::sort(bins.begin(), bins.end());
    for (const auto &b : bins) {
        const bool held = occupied(h, b.second);

        if (held || s.filled)
            rows.push_back({b.first, held ? freeenergy(h, b.second, p) : s.fill});
    }
    return rows;
}

/* Refuses a free energy beyond a double, which only weights can give:
 * each bin's weight is at least that of its lightest sample, so the
 * lightest sample's own against the most populated bin overflows too.
 * Returns 0, or 1 after a message. */
template <class Row> static int checkfinite(const std::vector<Row> &rows, const histogram &h)
{
    for (const Row &r : rows)
        if (!isfinite(r.energy)) {
            complain(h.lightname, h.lightline,
                     "the sample weighs too little against the most populated bin: "
                     "-RT ln(P/Pmax) overflows");
            return 1;
        }
    return 0;
}

static long emptybins(const histogram &h)
{
    long empty = 0;

    for (size_t b = 0; b < h.sum.size(); b++)
        empty += !occupied(h, b);
    return empty;
}

/* The first line: what was sampled, the file names last, a control
 * character in a name escaped so that the line stays one line. */
static std::string infoline(const histogram &h, char **names, int count, const settings &s)
{
    long empty = emptybins(h);
    std::string line = std::string(prog) + ": " + std::to_string(h.samples) + " samples at " +
                       shortest(s.temperature) + " K, " + shortest(s.step) + "-degree bins, " +
                       std::to_string(empty) + " of " + std::to_string(h.sum.size()) +
                       " empty, from";

    for (int k = 0; k < count; k++)
        line += " " + nametext(names[k]);
    return line;
}

/* ---- writing ---- */

static void writerows(FILE *fp, const std::string &info, const std::vector<mappoint> &rows)
{
    writemap(fp, info, "phi psi F", rows);
}

static void writerows(FILE *fp, const std::string &info, const std::vector<profilepoint> &rows)
{
    writeprofile(fp, info, rows);
}

/* The rows checked, then written. Returns 0, or 1 after a message. */
template <class Row>
static int writeresult(const char *output, const std::string &info, const std::vector<Row> &rows,
                       const histogram &h)
{
    if (checkfinite(rows, h) != 0)
        return 1;
    outfile out;
    FILE *fp = out.open(output, true);

    if (fp == nullptr)
        return 1;
    writerows(fp, info, rows);
    return out.close() != 0 ? 1 : 0;
}

int main(int argc, char **argv)
{
    settings s;
    histogram h;

    startprogram(prog);
    if (options(argc, argv, s) != 0)
        return 1;
    char **names = argv + optind;
    const int count = argc - optind;
    for (int k = 0; k < count; k++)
        if (sameoutput(s.output, true, names[k])) {
            complain(s.output, 0, "is an input; not replaced");
            return 1;
        }
    if ((s.bydefault = s.angles.empty()))
        s.angles = {{0, "phi"}, {0, "psi"}};

    h.angles = (int)s.angles.size();
    h.n = (int)nearbyint(360.0 / s.step);
    h.sum.assign(h.angles == 2 ? (size_t)h.n * (size_t)h.n : (size_t)h.n, 0.0);
    if (!s.weighted && !s.biased)
        h.ref = 0.0; /* counts */
    if (readall(names, count, s, h) != 0)
        return 1;

    if (h.samples == 0) {
        complain(nullptr, 0, "no samples to bin");
        return 1;
    }
    const peak p = peakof(h, thermalenergy(s.temperature));
    if (!(p.most > 0.0)) {
        complain(nullptr, 0, "every sample weighs 0");
        return 1;
    }
    const std::string info = infoline(h, names, count, s);

    if (h.angles == 2)
        return writeresult(s.output, info, maprows(h, p, s), h);
    return writeresult(s.output, info, profilerows(h, p, s), h);
}
