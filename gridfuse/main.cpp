/*
 * gridfuse: merges phi/psi energy maps point by point, keeping the lowest
 * energy at each grid point, and writes the merged map with absolute and
 * relative energies.
 *
 *   gridfuse                        the console dialogue
 *   gridfuse [-q] -o TARGET MAP...  the maps named, merged in order
 */
#include <stdio.h>

#include "analysis/maptable.h"
#include "console/cmdline.h"
#include "console/mergedriver.h"
#include "console/progress.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "files/mapfile.h"
#include "files/stdstreams.h"
#include "text/fixedtext.h"

static const char prog[] = "gridfuse";
static const double ECAP = 10.0;

static const struct usage USAGE = {
    prog, "\n[-q] -o TARGET MAP...",
    "Merges phi/psi energy maps (UNIRAS map files) point by point, keeping the\n"
    "lowest energy at each grid point, and writes the merged map with absolute\n"
    "and relative energies, the relative ones capped at 10 kcal/mol.\n"
    "Without arguments it asks for the maps and the target on the console.\n"
    "\n"
    "  -o, --output TARGET  the merged map to write (- for standard output)\n"
    "  -q, --quiet          do not print the minimum line of the merged map\n"
    "      --help           show this text\n"
    "      --version        show the version\n"};

static void putminimum(FILE *fp, int console, const struct mapminimum *min)
{
    putminimumline(fp, console, 0, min);
}

/* Reads the first map into the table, with its progress marks when show. */
static int readfirst(FILE *fp, const char *name, struct maptable *t, struct mapminimum *min,
                     int show)
{
    double dropped;
    int i, r;

    linereader in(fp);
    skipmapheader(in);
    for (i = 0; (r = readmappoint(in, t, i, &dropped)) >= 0; i++) {
        char mark = '+';

        if (t->energy[i] < min->energy) {
            min->energy = t->energy[i];
            min->phi = t->phi[i];
            min->psi = t->psi[i];
            mark = 'M';
        }
        if (show)
            putmark(mark, i);
    }
    if (r == READ_ERROR) {
        readerror(name, fp);
        return MERGE_UNREADABLE;
    }
    if (r != READ_END) {
        maprowerror(name, i, r);
        return MERGE_REFUSED;
    }
    if (show)
        putmark('+', i);
    t->n = i;
    return MERGE_OK;
}

/* Reads all n rows of a further map before any is merged, so that a map
 * which does not match the first one changes nothing. */
static int readfurther(FILE *fp, const char *name, struct maptable *rows, int n, int strict)
{
    const char *skipped = strict ? "" : "; map skipped";
    double dropped;
    int i, r;

    linereader in(fp);
    skipmapheader(in);
    for (i = 0; i < n; i++) {
        r = readmappoint(in, rows, i, &dropped);
        if (r == READ_ERROR) {
            readerror(name, fp);
            return MERGE_UNREADABLE;
        }
        if (r == READ_END) {
            complain(name, i + 3, "data ends after %d of %d rows%s", i, n, skipped);
            return MERGE_REFUSED;
        }
        if (r < 0) {
            complain(name, i + 3, "fewer than three numbers%s", skipped);
            return MERGE_REFUSED;
        }
    }
    /* The header may have failed where no row is read after it. */
    if (!strict && ferror(fp)) {
        readerror(name, fp);
        return MERGE_UNREADABLE;
    }
    if (!strict)
        return MERGE_OK;
    r = readmappoint(in, rows, n, &dropped);
    if (r == READ_ERROR) {
        readerror(name, fp);
        return MERGE_UNREADABLE;
    }
    if (r != READ_END) {
        complain(name, n + 3, "more data rows than the %d of the first map", n);
        return MERGE_REFUSED;
    }
    return MERGE_OK;
}

static void wrapminimum(struct mapminimum *min)
{
    min->phi = ramachandran(min->phi);
    min->psi = ramachandran(min->psi);
}

/* Energies more than ECAP above the minimum are written ECAP above it; a
 * merge of energy maps takes no global minimum. */
static void capenergies(struct maptable *t, const struct mapminimum *min, double)
{
    for (int k = 0; k < t->n; k++)
        if (t->energy[k] - min->energy > ECAP)
            t->energy[k] = min->energy + ECAP;
}

static void writemerged(FILE *fp, const struct maptable *t, const struct mapminimum *min)
{
    putminimum(fp, 0, min);
    fputs("     phi       psi            Eabs            Erel\n", fp);
    linebuf row(fp, linebuf::BLOCKS);
    fixedcolumn phi(10, 1); /* a map's rows go along psi */
    for (int k = 0; k < t->n; k++) {
        row.fixed(phi, t->phi[k]).fixed(t->psi[k], 10, 1).fixed(t->energy[k], 15, 2);
        row.fixed(t->energy[k] - min->energy, 15, 2).endline();
    }
}

static const struct mergeprogram GRIDFUSE = {
    "Write name on UNIRAS map file: ",
    "Write name on UNIRAS target file : ",
    "UNIRAS map file %s opened for read-only access\n\n",
    "PHIPSI plot UNIRAS file %s opened for write access\n\n",
    2,
    {1.0e10, 0.0, 0.0, 0.0},
    readfirst,
    readfurther,
    wrapminimum,
    putminimum,
    capenergies,
    writemerged,
};

int main(int argc, char **argv)
{
    static const struct option longopts[] = {
        {"output", required_argument, NULL, 'o'}, {"quiet", no_argument, NULL, 'q'}, {}};
    const char *target = NULL;
    int quiet = 0, opt;

    startprogram(prog);
    if (argc <= 1)
        return mergedialogue(&GRIDFUSE, 0.0);
    while ((opt = enextoption(argc, argv, "o:q", longopts, &USAGE)) != -1)
        if (opt == 'o')
            target = optarg;
        else
            quiet = 1;
    if (target == NULL || optind >= argc)
        eusage(&USAGE);
    return mergemaps(&GRIDFUSE, 0.0, target, argv + optind, argc - optind, quiet);
}
