/*
 * gridpop: turns a table of grid points with energies (kcal/mol) into
 * cumulative thermal weights at a temperature given on the command line.
 *
 *   gridpop input_file output_file [temperature]
 *
 * The input's first line is free text; then come four numbers a point, the
 * fourth being the energy. The output repeats that line, then each point's
 * first three numbers and the running sum of the weights exp(-E/RT) up to
 * that point divided by the sum over all points (1 at the last row).
 */
#include <errno.h>
#include <math.h>
#include <stdio.h>

#include <vector>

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

static const char prog[] = "gridpop";

static const struct usage USAGE = {
    prog, "input_file output_file [temperature]",
    "Computes the cumulative thermal weights of the points of a grid table.",
    "Computes the thermal weight exp(-E/RT) of every point of a table whose\n"
    "fourth column is an energy in kcal/mol, at the temperature in kelvin\n"
    "(default 298.0), and writes the table again with the cumulative weight of\n"
    "each point: the running sum of the weights up to it over the sum of all.\n"
    "The first line of the input is free text and is copied.\n"
    "\n"
    "  -h, --help     show this text\n"
    "      --version  show the version\n",
    false};

/* The points as read, four numbers each: three coordinates, then the
 * energy. */
struct pointtable {
    std::vector<double> points;
    double cum[MAXPOINTS]; /* running sum of the weights, then cumulative weight */
};

static int count(const struct pointtable *g)
{
    return (int)(g->points.size() / 4);
}

static double energy(const struct pointtable *g, int i)
{
    return g->points[4 * (size_t)i + 3];
}

/* Reads points up to the first that is not four numbers. Returns 0, or 1
 * after a message when the table holds more points than fit. */
static int readpoints(FILE *fp, const char *name, struct pointtable *g)
{
    if (scanrecords(fp, false, MAXPOINTS, g->points) != 0)
        return readerror(name, fp);
    if (g->points.size() > 4 * (size_t)MAXPOINTS) {
        complain(name, 0, "more than %d points; table refused", MAXPOINTS);
        return 1;
    }
    return 0;
}

/* Stores the running sums of the raw weights. Returns the total. */
static double rawsums(struct pointtable *g, double rt)
{
    double total = 0.0;

    for (int i = 0; i < count(g); i++) {
        total += exp((-energy(g, i)) / rt);
        g->cum[i] = total;
    }
    return total;
}

static void putsums(const struct pointtable *g)
{
    linebuf line(stdout, linebuf::BLOCKS);

    for (int i = 0; i < count(g); i++)
        line.str("pi[").integer(i).str("] = ").fixed(g->cum[i], 0, 3).endline();
}

/* Energies hundreds of kcal/mol from zero overflow or underflow every raw
 * weight; measured from the lowest energy the weights lie in (0, 1] and the
 * lowest point's is exactly 1, so the total is at least 1. The quotients are
 * the same as the raw ones wherever those are finite. Returns the total. */
static double shiftedsums(struct pointtable *g, double rt)
{
    double lowest = energy(g, 0);
    double total = 0.0;

    for (int i = 1; i < count(g); i++)
        if (energy(g, i) < lowest)
            lowest = energy(g, i);
    for (int i = 0; i < count(g); i++) {
        total += boltzmann(energy(g, i), lowest, rt);
        g->cum[i] = total;
    }
    return total;
}

/* The running sums over the total: the cumulative weights. */
static void normalise(struct pointtable *g, double total)
{
    for (int i = 0; i < count(g); i++)
        g->cum[i] = g->cum[i] / total;
}

/* The table file, each point's cumulative weight shown on the console as
 * its row is written. */
static void writegrid(FILE *fp, const char *info, const struct pointtable *g)
{
    fprintf(fp, "%s\n", info);
    linebuf console(stdout, linebuf::BLOCKS), row(fp, linebuf::BLOCKS);
    /* A grid's first and third coordinates change seldom from row to row. */
    fixedcolumn first(7, 1), third(7, 1);
    for (int i = 0; i < count(g); i++) {
        const double *point = &g->points[4 * (size_t)i];

        console.str("pi[").integer(i).str("] = ").fixed(g->cum[i], 0, 9).endline();
        row.fixed(first, point[0]).fixed(point[1], 7, 1).fixed(third, point[2]);
        row.fixed(g->cum[i], 20, 10).endline();
    }
}

int main(int argc, char **argv)
{
    static struct pointtable g;
    char info[LINELENGTH];
    double t = TDEFAULT, rt, total;
    outfile out;
    FILE *fp;

    startprogram(prog);
    if (argc == 2)
        helporversion(argv[1], &USAGE);
    /* fixed output: the run's first line names the program as it was started */
    printf("PROGRAM = %s\n\n", argv[0]);
    if (argc < 3) {
        putchar(7);
        printf("\n\tusage: %s input_file output_file temperature\n\n", argv[0]);
        return 0;
    }
    /* With four or more arguments the temperature is not taken; the note
     * says so, since the run looks like one at the temperature given. */
    if (argc > 4)
        complain(NULL, 0, "more than three arguments: the temperature is not taken, %.2f K is used",
                 TDEFAULT);
    if (argc == 4) {
        int scanned = sscanf(argv[3], "%lf", &t);

        if (badtemperature(argv[3], scanned, t) != 0)
            return 1;
    }
    rt = thermalenergy(t);
    fp = openpopulation(t, 2, argv[1], argv[2], info, sizeof info);
    if (fp == NULL)
        return 1;
    if (readpoints(fp, argv[1], &g) != 0) {
        fileclose(argv[1], fp);
        return 1;
    }
    fileclose(argv[1], fp);
    if (count(&g) == 0)
        complain(argv[1], 0, "no data points read");

    /* Where the raw sum overflows, or is undefined (RT of 0 with an energy
     * of 0), the console shows the sums measured from the lowest energy:
     * the raw ones would read inf or nan. */
    total = rawsums(&g, rt);
    if (count(&g) > 0 && !isfinite(total))
        total = shiftedsums(&g, rt);
    putsums(&g);
    if (count(&g) > 0 && total == 0.0)
        total = shiftedsums(&g, rt);
    normalise(&g, total);

    fp = out.open(argv[2]);
    if (fp == NULL)
        return 1;
    writegrid(fp, info, &g);
    return out.close() != 0 ? 1 : 0;
}
