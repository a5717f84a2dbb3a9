/*
 * samplemap: sampled torsion angles (a simulation's time series) to a
 * free-energy map of two angles or a torsion profile of one.
 *
 *   samplemap [OPTIONS] -o OUT FILE...
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <type_traits>
#include <vector>

#include "analysis/angles.h"
#include "analysis/blockerror.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "console/viewrange.h"
#include "files/blocktable.h"
#include "files/complain.h"
#include "files/mapwriter.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "histogram.h"
#include "samples.h"
#include "text/machinetext.h"
#include "text/mapquantity.h"
#include "text/nametext.h"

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
    "      --energy COL     reweigh each sample from the temperature of the run to\n"
    "                       -T by exp(-(1/RT - 1/RT0) U) of its potential energy U\n"
    "      --energy-unit U  the energy in kJ (kJ/mol, the default) or kcal\n"
    "      --sampled-at T0  the temperature of the run, needed with --energy (the\n"
    "                       bias is then weighed at T0)\n"
    "      --skip N         leave out the first N samples of each file\n"
    "      --every K        keep every K-th sample after those\n"
    "      --range R        a map from 0 to 360 (0, the default) or -180 to 180\n"
    "      --fill E         write empty bins at E kcal/mol (left out otherwise)\n"
    "      --min-count K    leave out the bins of fewer than K samples (1)\n"
    "      --blocks N       cut the kept samples into N consecutive blocks (2 to\n"
    "                       1000) for the two files below\n"
    "      --block-table F  write the weight of each block in each bin to F\n"
    "      --error-map F    write the standard error of each bin's F to F, from\n"
    "                       the spread of the blocks\n"
    "      --radians        the angles are in radians\n"
    "      --degrees        the angles are in degrees, also after a PLUMED header\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n",
    false};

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

/* Whether the whole text is a whole number, into *v. */
static bool iswhole(const char *text, long *v)
{
    const char *end = text + strlen(text);
    auto r = std::from_chars(text, end, *v);

    return r.ptr == end && r.ec == std::errc();
}

static int countarg(const char *text, const char *what, long least, long *v)
{
    if (iswhole(text, v) && *v >= least)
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

/* -w, --bias and --energy: the column of each sample's weight, bias or
 * energy. */
static int valuecolumnarg(int opt, const char *arg, settings &s)
{
    (opt == 'w' ? s.weighted : opt == 'B' ? s.biased : s.energetic) = true;
    if (columnarg(arg, opt == 'w' ? &s.weight : opt == 'B' ? &s.bias : &s.energy) == 0)
        return 0;
    complain(arg, 0, "a column is a name or a number from 1");
    return 1;
}

/* --bias-unit (U) and --energy-unit (u): kJ or kcal, as kJ per unit. */
static int unitarg(int opt, const char *arg, settings &s)
{
    if (strcmp(arg, "kJ") == 0 || strcmp(arg, "kcal") == 0) {
        (opt == 'U' ? s.biasunit : s.energyunit) = strcmp(arg, "kcal") == 0 ? KJPERKCAL : 1.0;
        return 0;
    }
    complain(arg, 0, "the unit of the %s is kJ or kcal", opt == 'U' ? "bias" : "energy");
    return 1;
}

static int blocksarg(const char *arg, int *blocks)
{
    long n;

    if (iswhole(arg, &n) && n >= MINBLOCKS && n <= MAXBLOCKS) {
        *blocks = (int)n;
        return 0;
    }
    complain(arg, 0, "the blocks must be a whole number from %d to %d", MINBLOCKS, MAXBLOCKS);
    return 1;
}

static int rangeoption(const char *arg, settings &s)
{
    double v;

    if (rangearg(arg, &v) == 0) {
        s.from180 = v == -180.0;
        return 0;
    }
    complain(arg, 0, "the range starts at 0 or -180");
    return 1;
}

static int fillarg(const char *arg, settings &s)
{
    if (numberarg(arg, &s.fill) == 0 && isfinite(s.fill)) {
        s.filled = true;
        return 0;
    }
    complain(arg, 0, "the free energy of empty bins must be a finite number");
    return 1;
}

static int optionvalue(int opt, const char *arg, settings &s)
{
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
    case 'B':
    case 'N':
        return valuecolumnarg(opt, arg, s);
    case 'U':
    case 'u':
        return unitarg(opt, arg, s);
    case 'A':
        return temperaturearg(arg, &s.sampledat);
    case 'S':
        return countarg(arg, "the samples to skip", 0, &s.skip);
    case 'E':
        return countarg(arg, "the samples of which one is kept", 1, &s.every);
    case 'b':
        return blocksarg(arg, &s.blocks);
    case 't':
        s.blocktable = arg;
        return 0;
    case 'e':
        s.errormap = arg;
        return 0;
    case 'm':
        return countarg(arg, "the samples a bin needs", 1, &s.mincount);
    case 'R':
        return rangeoption(arg, s);
    }
    return fillarg(arg, s); /* F, --fill: the one option left */
}

/* Reads the command line into s; ends the program on a usage error.
 * Returns 0, or 1 after a message. */
static int options(int argc, char **argv, settings &s)
{
    static const struct option longopts[] = {{"output", required_argument, NULL, 'o'},
                                             {"columns", required_argument, NULL, 'c'},
                                             {"step", required_argument, NULL, 's'},
                                             {"temperature", required_argument, NULL, 'T'},
                                             {"weights", required_argument, NULL, 'w'},
                                             {"bias", required_argument, NULL, 'B'},
                                             {"bias-unit", required_argument, NULL, 'U'},
                                             {"skip", required_argument, NULL, 'S'},
                                             {"every", required_argument, NULL, 'E'},
                                             {"range", required_argument, NULL, 'R'},
                                             {"fill", required_argument, NULL, 'F'},
                                             {"radians", no_argument, NULL, 'r'},
                                             {"degrees", no_argument, NULL, 'd'},
                                             {"energy", required_argument, NULL, 'N'},
                                             {"energy-unit", required_argument, NULL, 'u'},
                                             {"sampled-at", required_argument, NULL, 'A'},
                                             {"blocks", required_argument, NULL, 'b'},
                                             {"block-table", required_argument, NULL, 't'},
                                             {"error-map", required_argument, NULL, 'e'},
                                             {"min-count", required_argument, NULL, 'm'},
                                             {}};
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
    /* The energies reweigh from the temperature of the run, which nothing
     * else tells; that temperature alone weighs nothing. */
    if (s.energetic != (s.sampledat > 0.0)) {
        complain(s.energetic ? "--energy" : "--sampled-at", 0,
                 s.energetic ? "needs --sampled-at, the temperature the samples were drawn at"
                             : "means nothing without --energy");
        eusage(&USAGE);
    }
    /* The files of the blocks need them; blocks are of a map. */
    if (s.blocks == 0 && (s.blocktable != nullptr || s.errormap != nullptr)) {
        complain(s.blocktable != nullptr ? "--block-table" : "--error-map", 0, "needs --blocks");
        eusage(&USAGE);
    }
    if (s.blocks > 0 && s.angles.size() == 1) {
        complain("--blocks", 0, "needs a map of two angles, not a profile");
        eusage(&USAGE);
    }
    if (s.from180 && (long)nearbyint(360.0 / s.step) % 2 != 0) {
        complain("--range -180", 0, "needs a bin width that divides 180 degrees");
        return 1;
    }
    return 0;
}

/* ---- computing ---- */

/* The grid angle j of a map, 0..360 or -180..180, and its bin. */
static double gridangle(int j, const settings &s)
{
    return (s.from180 ? -180.0 : 0.0) + j * s.step;
}

static size_t gridbin(int j, int n, const settings &s)
{
    return (size_t)((j + (s.from180 ? n / 2 : 0)) % n);
}

/* The bin of the map's grid point i, j. */
static size_t mapbin(int i, int j, int n, const settings &s)
{
    return gridbin(i, n, s) * (size_t)n + gridbin(j, n, s);
}

static std::vector<mappoint> maprows(const histogram &h, const peak &p, const settings &s)
{
    std::vector<mappoint> rows;

    for (int i = 0; i <= h.n; i++)
        for (int j = 0; j <= h.n; j++) {
            const size_t b = mapbin(i, j, h.n, s);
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

/* The effective number of samples as line 1 and the note write it. */
static std::string effectivetext(const histogram &h)
{
    char text[40];

    snprintf(text, sizeof text, "%.0f", effectivesamples(h));
    return text;
}

/* The bins without samples, and those left out for too few of them. */
struct leftout {
    long empty = 0, bins = 0, samples = 0;
};

/* The first line: what was sampled, the file names last, a control
 * character in a name escaped so that the line stays one line; the number
 * of blocks where blocks is not 0. */
static std::string infoline(const histogram &h, const leftout &l, char **names, int count,
                            const settings &s, int blocks = 0)
{
    std::string line = std::string(prog) + ": " + std::to_string(h.samples) + " samples" +
                       (isweighted(s) ? ", " + effectivetext(h) + " effective," : "") + " at " +
                       shortest(s.temperature) + " K, " + shortest(s.step) + "-degree bins, " +
                       std::to_string(l.empty) + " of " + std::to_string(h.sum.size()) + " empty";

    if (s.mincount > 1)
        line += ", " + std::to_string(l.bins) + " bins of fewer than " +
                std::to_string(s.mincount) + " samples left out (" + std::to_string(l.samples) +
                " samples)";
    if (blocks > 0)
        line += ", " + std::to_string(blocks) + " blocks";
    line += ", from";
    for (int k = 0; k < count; k++)
        line += " " + nametext(names[k]);
    return line;
}

/* ---- the blocks ---- */

/* The standard error of each bin's free energy by the block rule, over
 * the blocks where the bin has weight, of -RT ln of its share of the
 * block's weight; NaN where fewer than two blocks give one. */
static std::vector<double> errorsof(const histogram &h, double rt)
{
    const size_t n = (size_t)h.blocks;
    std::vector<double> total(n, 0.0), error(h.sum.size(), NAN), f(n);

    for (size_t b = 0; b < h.sum.size(); b++)
        for (size_t k = 0; k < n; k++)
            total[k] += h.blocksum[b * n + k];
    for (size_t b = 0; b < h.sum.size(); b++) {
        if (!occupied(h, b))
            continue;
        for (size_t k = 0; k < n; k++) {
            const double w = h.blocksum[b * n + k];

            f[k] = w > 0.0 ? -rt * log(w / total[k]) : NAN;
        }
        const blockestimate e = blockerror(f);

        if (e.n >= 2)
            error[b] = e.se;
    }
    return error;
}

/* The map's rows, repeated edges too, of the bins with a standard error. */
static std::vector<mappoint> errorrows(const histogram &h, const std::vector<double> &error,
                                       const settings &s)
{
    std::vector<mappoint> rows;

    for (int i = 0; i <= h.n; i++)
        for (int j = 0; j <= h.n; j++) {
            const size_t b = mapbin(i, j, h.n, s);

            if (!isnan(error[b]))
                rows.push_back({gridangle(i, s), gridangle(j, s), error[b]});
        }
    return rows;
}

/* The block table: each occupied bin once, in the map's order, its
 * angles with the map's decimals, then its weight in each block as the
 * shortest decimal that reads back to it. */
static void writeblocks(FILE *fp, const std::string &info, const histogram &h, int decimals,
                        const settings &s)
{
    const size_t n = (size_t)h.blocks;

    fprintf(fp, "%s\n%s\n", info.c_str(), blockcolumns(h.blocks).c_str());
    for (int i = 0; i < h.n; i++)
        for (int j = 0; j < h.n; j++) {
            const size_t b = mapbin(i, j, h.n, s);

            if (!occupied(h, b))
                continue;
            fprintf(fp, "%.*f %.*f", decimals, gridangle(i, s) + 0.0, decimals,
                    gridangle(j, s) + 0.0);
            for (size_t k = 0; k < n; k++)
                fprintf(fp, " %s", shortest(h.blocksum[b * n + k]).c_str());
            fputc('\n', fp);
        }
}

/* ---- writing ---- */

/* A map's column line says that it holds free energies at -T. */
static void writerows(FILE *fp, const std::string &info, const std::vector<mappoint> &rows,
                      const settings &s)
{
    writemap(fp, info, freeenergycolumns(s.temperature), rows);
}

static void writerows(FILE *fp, const std::string &info, const std::vector<profilepoint> &rows,
                      const settings &)
{
    writeprofile(fp, info, rows);
}

/* Writes one output with write(fp). Returns 0, or 1 after a message. */
template <class Write> static int writeoutput(const char *name, Write write)
{
    outfile out;
    FILE *fp = out.open(name, true);

    if (fp == nullptr)
        return 1;
    write(fp);
    return out.close() != 0;
}

/* The outputs of the blocks, their rows made before anything is written. */
static int writeblockfiles(const std::string &info, const histogram &h, const leftout &l,
                           char **names, int count, const std::vector<mappoint> &maprows,
                           const settings &s)
{
    std::vector<double> angles;

    for (const mappoint &p : maprows)
        angles.push_back(p.phi);
    for (const mappoint &p : maprows)
        angles.push_back(p.psi);
    const int decimals = angledecimals(angles);
    const std::vector<mappoint> errors =
        s.errormap != nullptr ? errorrows(h, errorsof(h, thermalenergy(s.temperature)), s)
                              : std::vector<mappoint>();
    const std::string tableinfo = infoline(h, l, names, count, s, h.blocks);

    if (s.blocktable != nullptr && writeoutput(s.blocktable, [&](FILE *fp) {
                                       writeblocks(fp, tableinfo, h, decimals, s);
                                   }) != 0)
        return 1;
    if (s.errormap != nullptr && writeoutput(s.errormap, [&](FILE *fp) {
                                     writemap(fp, info, errorcolumns(s.temperature), errors);
                                 }) != 0)
        return 1;
    return 0;
}

/* The rows checked, then written, with the files of the blocks; a map
 * from a tenth of its samples or fewer, in effect, said to be so once it
 * is written. Returns 0, or 1 after a message. */
template <class Row>
static int writeresult(const std::vector<Row> &rows, const histogram &h, const leftout &l,
                       char **names, int count, const settings &s)
{
    if (checkfinite(rows, h) != 0)
        return 1;
    const std::string info = infoline(h, l, names, count, s);

    if (writeoutput(s.output, [&](FILE *fp) { writerows(fp, info, rows, s); }) != 0)
        return 1;
    if constexpr (std::is_same_v<Row, mappoint>) {
        if (h.blocks > 0 && writeblockfiles(info, h, l, names, count, rows, s) != 0)
            return 1;
    }
    if (isweighted(s) && effectivesamples(h) < (double)h.samples / 10.0)
        complain(nullptr, 0, "%s effective samples of %ld: the reweighted map rests on few samples",
                 effectivetext(h).c_str(), h.samples);
    return 0;
}

/* ---- reading ---- */

/* Whether two names of outputs are one file: by their folders where
 * neither exists yet. */
static bool sameoutputs(const char *a, const char *b)
{
    if (strcmp(a, b) == 0 || sameoutput(a, true, b) || sameoutput(b, true, a))
        return true;
    if (strcmp(a, "-") == 0 || strcmp(b, "-") == 0)
        return false;
    const char *sa = strrchr(a, '/'), *sb = strrchr(b, '/');
    const std::string fa = sa != nullptr ? std::string(a, (size_t)(sa - a) + 1) : "./",
                      fb = sb != nullptr ? std::string(b, (size_t)(sb - b) + 1) : "./";
    if (strcmp(sa != nullptr ? sa + 1 : a, sb != nullptr ? sb + 1 : b) != 0)
        return false;
    return sameoutput(fa.c_str(), false, fb.c_str());
}

/* Refuses an output that is an input or another output. Returns 0, or 1
 * after a message. */
static int checkoutputs(char **names, int count, const settings &s)
{
    const char *outputs[] = {s.output, s.blocktable, s.errormap};

    for (size_t o = 0; o < 3; o++) {
        if (outputs[o] == nullptr)
            continue;
        for (int k = 0; k < count; k++)
            if (sameoutput(outputs[o], true, names[k])) {
                complain(outputs[o], 0, "is an input; not replaced");
                return 1;
            }
        for (size_t p = 0; p < o; p++)
            if (outputs[p] != nullptr && sameoutputs(outputs[o], outputs[p])) {
                complain(outputs[o], 0, "is written twice: each output needs a file of its own");
                return 1;
            }
    }
    return 0;
}

/* Reads the samples into h: with blocks, counted first, so that each
 * sample's block is known as it is read. Returns 0, or 1 or SAMPLES_USAGE
 * after a message. */
static int readsamples(char **names, int count, const settings &s, histogram &h)
{
    if (s.blocks == 0)
        return readall(names, count, s, h);
    std::vector<FILE *> spooled;
    long kept;
    int r = countall(names, count, s, spooled, &kept);

    if (r == 0) {
        startblocks(h, s.blocks, kept);
        r = readall(names, count, s, h, spooled);
    }
    for (FILE *fp : spooled)
        if (fp != nullptr)
            fclose(fp);
    if (r == 0 && h.samples != kept) {
        complain(nullptr, 0, "internal error: %ld samples counted, %ld read: did a file change?",
                 kept, h.samples);
        return 1;
    }
    return r;
}

int main(int argc, char **argv)
{
    settings s;
    histogram h;
    leftout l;

    startprogram(prog);
    if (options(argc, argv, s) != 0)
        return 1;
    char **names = argv + optind;
    const int count = argc - optind;
    if (checkoutputs(names, count, s) != 0)
        return 1;
    if ((s.bydefault = s.angles.empty()))
        s.angles = {{0, "phi"}, {0, "psi"}};

    h.angles = (int)s.angles.size();
    h.n = (int)nearbyint(360.0 / s.step);
    h.sum.assign(h.angles == 2 ? (size_t)h.n * (size_t)h.n : (size_t)h.n, 0.0);
    if ((double)h.sum.size() * s.blocks > MAXBLOCKSUMS) {
        complain(
            nullptr, 0,
            "%d blocks of %zu bins are more than %.0f sums to hold: fewer blocks or wider bins",
            s.blocks, h.sum.size(), MAXBLOCKSUMS);
        return 1;
    }
    if (s.mincount > 1)
        h.count.assign(h.sum.size(), 0);
    if (!isweighted(s))
        h.ref = 0.0; /* counts */
    if (int r = readsamples(names, count, s, h)) {
        if (r == SAMPLES_USAGE)
            eusage(&USAGE);
        return 1;
    }

    if (h.samples == 0) {
        complain(nullptr, 0, "no samples to bin");
        return 1;
    }
    if (h.samples < s.blocks) {
        complain(nullptr, 0, "%ld samples cannot make %d blocks", h.samples, s.blocks);
        return 1;
    }
    l.empty = emptybins(h);
    if (s.mincount > 1 && (l.bins = leaveout(h, s.mincount, &l.samples)) > 0 &&
        emptybins(h) == (long)h.sum.size()) {
        complain(nullptr, 0, "no bin has %ld samples or more", s.mincount);
        return 1;
    }
    const peak p = peakof(h, thermalenergy(s.temperature));
    if (p.logmost == -HUGE_VAL) {
        complain(nullptr, 0, "every sample weighs 0");
        return 1;
    }
    if (h.angles == 2)
        return writeresult(maprows(h, p, s), h, l, names, count, s);
    return writeresult(profilerows(h, p, s), h, l, names, count, s);
}
