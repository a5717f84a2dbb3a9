#include "samples.h"

#include <errno.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "files/columnfile.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "text/readresult.h"

static const double DEGREES_PER_RADIAN = 180.0 / M_PI;

/* What one file is read with: its columns, found by number or name. */
struct filecolumns {
    int angle[2] = {0, 0};
    int weight = 0, bias = 0, energy = 0;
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

/* Chooses the columns of the file: the angles, then the weight, the bias
 * and the energy where given. Returns 0, or 1 after a message. */
static int choosecolumns(const char *name, columnfile &in, const settings &s, filecolumns *fc)
{
    std::vector<int> chosen;
    const struct {
        bool used;
        const columnref &ref;
        int *column;
    } others[] = {{s.weighted, s.weight, &fc->weight},
                  {s.biased, s.bias, &fc->bias},
                  {s.energetic, s.energy, &fc->energy}};

    for (size_t k = 0; k < s.angles.size(); k++) {
        if (resolve(name, in, s.angles[k], &fc->angle[k]) != 0)
            return 1;
        chosen.push_back(fc->angle[k]);
    }
    for (const auto &o : others)
        if (o.used) {
            if (resolve(name, in, o.ref, o.column) != 0)
                return 1;
            chosen.push_back(*o.column);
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
        showstatus("%s: %ld samples read, %.1f million a second", programname(), samples,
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
 * weight, the bias and the energy where given; the angles are turned into
 * degrees, scale to the degree. Fails with what is wrong. */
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
    if (s.biased && !isfinite(values[k++]))
        return badcolumn("bias", fc.bias, "is not finite");
    if (s.energetic && !isfinite(values[k]))
        return badcolumn("energy", fc.energy, "is not finite");
    return {};
}

/* What turns a row's weight, bias and energy into the log of its weight. */
struct weighing {
    double biasrt; /* RT of the bias in its unit, at the temperature sampled */
    double beta;   /* 1/RT - 1/RT0 in the energy's unit; 0 where T is T0 */
};

static weighing weighingof(const settings &s)
{
    const double t0 = s.energetic ? s.sampledat : s.temperature;
    weighing w = {sithermalenergy(t0) / s.biasunit, 0.0};

    if (s.energetic && s.temperature != t0)
        w.beta = s.energyunit / sithermalenergy(s.temperature) - s.energyunit / sithermalenergy(t0);
    return w;
}

/* The log of a row's weight, w exp(V/RT0) exp(-(1/RT - 1/RT0) U), into
 * *lw: -HUGE_VAL for a weight of 0, whatever the bias and the energy.
 * Fails where a term is beyond a double. A bias or an energy of 0 weighs 1
 * also where RT has underflowed to 0, below some 2e-301 K. */
static failure logweight(const double *values, const settings &s, const filecolumns &fc,
                         const weighing &wg, double *lw)
{
    size_t k = s.angles.size();

    *lw = 0.0;
    if (s.weighted && (*lw = log(values[k++])) == -HUGE_VAL)
        return {};
    if (s.biased) {
        const double v = values[k++];

        if (v != 0.0) {
            if (isinf(v / wg.biasrt))
                return badcolumn("bias", fc.bias,
                                 v > 0.0 ? "is too large: V/RT overflows"
                                         : "is too low: V/RT overflows");
            *lw += v / wg.biasrt;
        }
    }
    if (s.energetic && values[k] != 0.0) {
        const double u = values[k], e = wg.beta * u;

        if (!isfinite(e))
            return badcolumn("energy", fc.energy,
                             u > 0.0 ? "is too large: (1/RT - 1/RT0) U overflows"
                                     : "is too low: (1/RT - 1/RT0) U overflows");
        if (isinf(*lw -= e))
            return badcolumn("energy", fc.energy, "and the bias overflow the log of the weight");
    }
    return {};
}

/* A row's message for a result of the reader other than a row. */
static void refuse(const char *name, const columnfile &in, int r, FILE *fp, const filecolumns &fc)
{
    const int last = std::max({fc.angle[0], fc.angle[1], fc.weight, fc.bias, fc.energy});

    if (r == READ_ERROR)
        readerror(name, fp);
    else if (r == READ_SHORT)
        complain(name, in.line(), "%d column%s, column %d wanted", in.found(),
                 in.found() == 1 ? "" : "s", last);
    else
        complain(name, in.line(), "column %d is not a number", in.badcolumn());
}

/* Bins the sample of values, its row checked, into h. Returns 0, or 1
 * after a message. */
static int addsample(const char *name, long line, const double *values, const settings &s,
                     const filecolumns &fc, const weighing &wg, histogram &h)
{
    size_t bin = binof(values[0], s.step, h.n);

    if (h.angles == 2)
        bin = bin * (size_t)h.n + binof(values[1], s.step, h.n);
    if (h.blocks > 0)
        nextsample(h);
    if (!h.count.empty())
        h.count[bin]++;
    if (!isweighted(s)) {
        h.sum[bin] += 1.0;
        addtoblock(h, bin, 1.0);
        return 0;
    }
    double lw;

    if (failure f = logweight(values, s, fc, wg, &lw)) {
        complain({f.what, line, name});
        return 1;
    }
    if (lw < h.lightest && lw > -HUGE_VAL) { /* a weight of 0 weighs nothing */
        h.lightest = lw;
        h.lightname = name;
        h.lightline = line;
    }
    addweighted(h, bin, lw);
    return 0;
}

/* Adds the samples of one open file to h. Returns 0, or 1 or
 * SAMPLES_USAGE after a message. */
static int readsamples(const char *name, FILE *fp, const settings &s, histogram &h, progress &p)
{
    columnfile in(fp);
    filecolumns fc;
    double values[5], scale;
    const weighing wg = weighingof(s);
    long row = 0;
    int r;

    if (in.header() != 0) {
        readerror(name, fp);
        return 1;
    }
    if (s.bydefault && !in.hasfields()) {
        complain(name, 0, "no #! FIELDS line naming phi and psi: give the columns with -c");
        return SAMPLES_USAGE;
    }
    if (choosecolumns(name, in, s, &fc) != 0)
        return 1;
    scale = s.units > 0 || (s.units == 0 && in.hasfields()) ? DEGREES_PER_RADIAN : 1.0;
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
        if (addsample(name, in.line(), values, s, fc, wg, h) != 0)
            return 1;
        if ((++h.samples & 0xffff) == 0)
            p.tick(h.samples);
    }
    return 0;
}

int readall(char **names, int count, const settings &s, histogram &h,
            const std::vector<FILE *> &spooled)
{
    progress p;
    int status = 0;

    for (int k = 0; k < count && status == 0; k++) {
        if (!spooled.empty() && spooled[(size_t)k] != nullptr) {
            status = readsamples(names[k], spooled[(size_t)k], s, h, p);
            continue;
        }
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

/* Copies the rest of in, which cannot be read twice, to a temporary file
 * that is gone once closed, and stands it at its start. A file size limit
 * fails the write rather than ending the program. Returns the copy, or
 * NULL after a message. */
static FILE *spool(const char *name, FILE *in)
{
    static char buf[1 << 16];
    struct sigaction ignore = {}, old;
    FILE *fp = tmpfile();
    size_t n;
    int error = 0;

    if (fp == nullptr) {
        complain(name, 0, "cannot keep a copy to read twice: %s", strerror(errno));
        return nullptr;
    }
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, fp) != n) {
            error = errno;
            break;
        }
    if (error == 0 && fflush(fp) != 0)
        error = errno;
    sigaction(SIGXFSZ, &old, nullptr);
    if (ferror(in)) {
        readerror(name, in);
    } else if (error != 0) {
        complain(name, 0, "cannot keep a copy to read twice: %s", strerror(error));
    } else {
        rewind(fp);
        return fp;
    }
    fclose(fp);
    return nullptr;
}

/* The samples of fp that readsamples keeps: its rows of data, as the
 * column reader tells them from other lines, after skip, every one in
 * every. Returns the count, or -1 after a message. */
static long countsamples(const char *name, FILE *fp, const settings &s)
{
    columnfile in(fp);
    long rows = 0;
    int r;

    in.choose({});
    while ((r = in.next(nullptr)) != READ_END) {
        if (r == READ_ERROR) {
            readerror(name, fp);
            return -1;
        }
        rows += r == 0;
    }
    /* The first row after skip, and one for each every rows after it:
     * no sum that the largest --every could overflow. */
    return rows <= s.skip ? 0 : 1 + (rows - s.skip - 1) / s.every;
}

/* Counts the file's samples; spooled[k] becomes the copy of a file that is
 * no regular file. Returns 0, or 1 after a message. */
static int countfile(char **names, int k, const settings &s, std::vector<FILE *> &spooled,
                     long *kept)
{
    const bool dash = strcmp(names[k], "-") == 0;
    FILE *fp = dash ? stdin : argopen(names[k]);
    struct stat st;

    if (fp == nullptr)
        return 1;
    /* Standard input is copied even where it is a regular file, which may
     * be read from where another program left it. */
    if (dash || fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
        FILE *copy = spool(names[k], fp);

        if ((!dash && fileclose(names[k], fp) != 0) || copy == nullptr) {
            if (copy != nullptr)
                fclose(copy);
            return 1;
        }
        spooled[(size_t)k] = fp = copy;
    }
    const long n = countsamples(names[k], fp, s);

    if (spooled[(size_t)k] != nullptr)
        rewind(fp);
    else if (fileclose(names[k], fp) != 0)
        return 1;
    *kept += n;
    return n < 0;
}

int countall(char **names, int count, const settings &s, std::vector<FILE *> &spooled, long *kept)
{
    spooled.assign((size_t)count, nullptr);
    *kept = 0;
    for (int k = 0; k < count; k++)
        if (countfile(names, k, s, spooled, kept) != 0)
            return 1;
    return 0;
}
