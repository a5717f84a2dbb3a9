/*
 * torsionpop: thermal populations of the points of a one-torsion energy
 * profile, with the sum of the populations and the trans and gauche
 * fractions.
 *
 *     torsionpop <input> <output> [temperature in K, default 298.0]
 */
#include <errno.h>
#include <math.h>
#include <stdio.h>

#include <vector>

#include "analysis/angles.h"
#include "analysis/capacity.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "console/popconsole.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "text/fastscan.h"
#include "text/fixedtext.h"
#include "text/linereader.h"
#include "text/readresult.h"

static const char prog[] = "torsionpop";

static const struct usage USAGE = {
    prog, "input output [temperature]",
    "Computes the thermal populations of a one-torsion energy profile.",
    "Computes the thermal populations of the points of a one-torsion energy\n"
    "profile (records: label, angle in degrees, energy in kcal/mol, after a\n"
    "free-text first line) at the temperature in kelvin (default 298.0), writes\n"
    "each point's angle and population, and reports the sum of the populations\n"
    "and the trans (|angle| above 120 degrees) and gauche fractions in percent.\n"
    "\n"
    "  -h, --help     show this text\n"
    "      --version  show the version\n",
    false};

/* fixed output: the lowest energy starts at 1e6 kcal/mol, so a profile that
 * lies wholly above it is measured from 1e6, as the program always did. */
static const float EMINSTART = 1.0e6f; /* kcal/mol */
static const double PERCENT = 100.0;

static void usage(void)
{
    /* fixed output: the usage of a wrong command line, "Usage:" three times and
     * "Executable" for the name, as scripts that read it expect */
    printf("\n%s\n", "Usage:");
    printf("\nUsage: %s <input> <output> <temp>\n", "Executable");
    printf("\n%s\n", "Usage:");
}

/* Reads the temperature from the start of the argument, as "%lf" does; an
 * empty or blank argument leaves the default. Returns 0, or 1 after a
 * message when the argument gives no usable temperature. */
static int temperature(const char *arg, double *t)
{
    double value = 0.0;
    int r = sscanf(arg, "%lf", &value);

    if (r < 0)
        return 0;
    if (badtemperature(arg, r, value) != 0)
        return 1;
    *t = value;
    return 0;
}

/* Reads the records "label angle energy" until one does not give all three;
 * the label may be of any length and is dropped. Returns the number of
 * points, READ_FULL when the profile holds more than the table takes, or
 * READ_ERROR. */
static int readprofile(FILE *fp, double *angle, double *energy, double *emin)
{
    std::vector<double> v;
    int k = 0;

    if (scanrecords(fp, true, MAXPOINTS, v) != 0)
        return READ_ERROR;
    if (v.size() > 2 * (size_t)MAXPOINTS)
        return READ_FULL;
    for (size_t i = 0; i < v.size(); i += 2, k++) {
        if (v[i + 1] < *emin)
            *emin = v[i + 1];
        angle[k] = v[i];
        energy[k] = v[i + 1];
    }
    return k;
}

static double lowest(const double *energy, int k)
{
    double emin = HUGE_VAL;

    for (int i = 0; i < k; i++)
        if (energy[i] < emin)
            emin = energy[i];
    return emin;
}

/* Stores the thermal weight of every point relative to emin and returns
 * their sum. The point at emin weighs exactly 1, also when RT has
 * underflowed to 0 at a temperature just above 0 K. */
static double weigh(const double *energy, double *w, int k, double emin, double rt)
{
    double z = 0.0;

    for (int i = 0; i < k; i++) {
        w[i] = boltzmann(energy[i], emin, rt);
        z = z + w[i];
    }
    return z;
}

/* The populations, each shown on the console as its row is written. */
static void writeprofile(FILE *fp, const double *angle, const double *pop, int k)
{
    linebuf console(stdout, linebuf::BLOCKS), row(fp, linebuf::BLOCKS);

    for (int i = 0; i < k; i++) {
        console.str("pi[").fixed(angle[i], 5, 1).str("] = ").fixed(pop[i], 0, 5).endline();
        row.fixed(angle[i], 7, 1).fixed(pop[i], 20, 10).endline();
    }
}

static void putsummary(FILE *fp, double sum, double trans, double gauche)
{
    linebuf(fp).str("\n\nSUM(pi)         = ").fixed(sum, 0, 5).endline();
    linebuf(fp).str("trans fraction  = ").fixed(PERCENT * trans, 0, 1).endline();
    linebuf(fp).str("gauche fraction = ").fixed(PERCENT * gauche, 0, 1).endline();
}

/* The trans fraction takes each angle as written: a profile written from 0
 * to 360 counts 240 as trans and 200 as gauche. A note says so once. */
static void notewrapped(const char *name, const double *angle, int k)
{
    for (int i = 0; i < k; i++)
        if (fabs(angle[i]) > 180.0) {
            complain(name, 0,
                     "angles outside -180..180: trans counts an absolute angle above %.0f as "
                     "written",
                     TRANSLIMIT);
            return;
        }
}

int main(int argc, char *argv[])
{
    static double angle[MAXPOINTS], energy[MAXPOINTS], pop[MAXPOINTS];
    double emin = EMINSTART;
    double t = TDEFAULT, rt, z;
    double sum = 0.0, trans = 0.0, gauche = 0.0;
    char info[LINELENGTH];
    outfile out;
    FILE *fp;
    int k;

    startprogram(prog);
    if (argc == 2)
        helporversion(argv[1], &USAGE);
    /* fixed output: the run's first line names the program as it was started */
    printf("PROGRAM = %s\n\n", argc > 0 ? argv[0] : prog);
    if (argc < 3) {
        usage();
        return 0;
    }
    if (argc > 3 && temperature(argv[3], &t) != 0)
        return 1;
    if (argc > 4)
        complain(NULL, 0, "arguments after the temperature are ignored");
    rt = thermalenergy(t);
    fp = openpopulation(t, 6, argv[1], argv[2], info, sizeof info);
    if (fp == NULL)
        return 1;
    k = readprofile(fp, angle, energy, &emin);
    if (k == READ_ERROR && readerror(argv[1], fp) != 0) {
        fileclose(argv[1], fp);
        return 1;
    }
    fileclose(argv[1], fp);
    if (k == READ_FULL) {
        complain(argv[1], 0, "more than %d points; profile refused", MAXPOINTS);
        return 1;
    }
    if (k == 0)
        complain(argv[1], 0, "no data points read");
    notewrapped(argv[1], angle, k);

    /* With every energy far above the start of the search all weights
     * underflow; the lowest energy read then serves as the reference. */
    z = weigh(energy, pop, k, emin, rt);
    if (k > 0 && (z == 0.0 || !isfinite(z)))
        z = weigh(energy, pop, k, lowest(energy, k), rt);
    for (int i = 0; i < k; i++)
        pop[i] = pop[i] / z;

    fp = out.open(argv[2]);
    if (fp == NULL)
        return 1;
    fprintf(fp, "%s\n", info);
    writeprofile(fp, angle, pop, k);
    for (int i = 0; i < k; i++) {
        sum = sum + pop[i];
        if (fabs(angle[i]) > TRANSLIMIT)
            trans = trans + pop[i];
        else
            gauche = gauche + pop[i];
    }
    putsummary(fp, sum, trans, gauche);
    putsummary(stdout, sum, trans, gauche);
    return out.close() != 0 ? 1 : 0;
}
