/*
 * spinfuse: merges optical rotation maps point by point, keeping at each grid
 * point the line of lowest energy with its angles and optical rotation, and
 * writes the merged optical rotation file with relative energies.
 *
 *   spinfuse                                 the console dialogue
 *   spinfuse [-q] -g EMIN -o TARGET MAP...   the maps named, merged in order
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "analysis/maptable.h"
#include "console/cmdline.h"
#include "console/mergedriver.h"
#include "console/progress.h"
#include "console/sinput.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "files/mapfile.h"
#include "files/stdstreams.h"
#include "text/fastscan.h"
#include "text/fixedtext.h"
#include "text/linereader.h"

static const char prog[] = "spinfuse";
static const double ECAP = 20.0;
static const double ORCAP = -200.0;

static const struct usage USAGE = {
    prog, "\n[-q] -g EMIN -o TARGET MAP...",
    "Merges optical rotation maps point by point, keeping at each grid point the\n"
    "line of lowest energy with its angles and optical rotation, and writes the\n"
    "merged optical rotation file with energies relative to the lowest one.\n"
    "Points more than 20 kcal/mol above the global minimum EMIN are put on a\n"
    "plateau. Without arguments it asks for EMIN, the maps and the target on the\n"
    "console.\n"
    "\n"
    "  -g, --global EMIN    the global energy minimum, kcal/mol\n"
    "  -o, --output TARGET  the merged file to write (- for standard output)\n"
    "  -q, --quiet          do not print the minimum line of the merged file\n"
    "      --help           show this text\n"
    "      --version        show the version\n"};

/* The table's fourth column, and the minimum's, hold the optical rotation. */
static void putminimum(FILE *fp, int console, const struct mapminimum *min)
{
    putminimumline(fp, console, 1, min);
}

/* A line of an optical rotation map holds phi, psi, the energy, two numbers
 * that are not used, and the optical rotation. The line is parsed whole,
 * however long. Returns the number of values read (6 for a point, 0 for a
 * line of white space only, which is no point either), READ_END when the
 * file has no further line, or READ_ERROR. */
static int readorline(linereader &in, double *phi, double *psi, double *energy, double *rot)
{
    double unused, v[6];
    double *const to[6] = {phi, psi, energy, &unused, &unused, rot};
    int r = readrow(in, v, 6);

    for (int k = 0; k < r; k++)
        *to[k] = v[k];
    return r == READ_BLANK ? 0 : r;
}

/* Reads the first map into the table, with its progress when show; its
 * points end at the first line that is no point. */
static int readfirst(FILE *fp, const char *name, struct maptable *t, struct mapminimum *min,
                     int show)
{
    linereader in(fp);
    double phi = 0.0, psi = 0.0, energy = 0.0, rot = 0.0;
    int k, r;

    for (k = 0; (r = readorline(in, &phi, &psi, &energy, &rot)) == 6; k++) {
        char mark = '+';

        if (k >= MAXPOINTS) {
            complain(name, k + 1, "more than %d points", MAXPOINTS);
            return MERGE_REFUSED;
        }
        t->phi[k] = phi;
        t->psi[k] = psi;
        t->energy[k] = energy;
        t->fourth[k] = rot;
        if (energy < min->energy) {
            min->energy = energy;
            if (show)
                printf("Eminr = %.3lf no = %d nch = %d \n", min->energy, k, r);
            min->phi = phi;
            min->psi = psi;
            min->fourth = rot;
            mark = 'M';
        }
        if (show)
            putmark(mark, k);
    }
    if (r == READ_ERROR) {
        readerror(name, fp);
        return MERGE_UNREADABLE;
    }
    if (show)
        putmark('+', k);
    t->n = k;
    return MERGE_OK;
}

/* Reads and checks all n lines of a further map before any is merged, so
 * that a map which does not match the first one changes nothing. When
 * strict, a point on the line after them refuses the map. */
static int readfurther(FILE *fp, const char *name, struct maptable *rows, int n, int strict)
{
    const char *skipped = strict ? "" : "; map skipped";
    linereader in(fp);
    double extra[4];
    int status = MERGE_OK, r;

    for (int j = 0; j < n && status == MERGE_OK; j++) {
        r = readorline(in, &rows->phi[j], &rows->psi[j], &rows->energy[j], &rows->fourth[j]);
        if (r == READ_ERROR) {
            readerror(name, fp);
            status = MERGE_UNREADABLE;
        } else if (r == READ_END) {
            complain(name, j + 1, "map ends after %d of %d lines%s", j, n, skipped);
            status = MERGE_REFUSED;
        } else if (r != 6) {
            complain(name, j + 1, "fewer than six numbers%s", skipped);
            status = MERGE_REFUSED;
        }
    }
    if (strict && status == MERGE_OK) {
        r = readorline(in, &extra[0], &extra[1], &extra[2], &extra[3]);
        if (r == READ_ERROR) {
            readerror(name, fp);
            status = MERGE_UNREADABLE;
        } else if (r == 6) {
            complain(name, n + 1, "more points than the %d of the first map", n);
            status = MERGE_REFUSED;
        }
    }
    return status;
}

/* Points more than ECAP above the entered global minimum go to a plateau
 * ECAP above the lowest energy found, with the rotation ORCAP. Negative
 * angles are shifted up once. */
static void plateau(struct maptable *t, const struct mapminimum *min, double global)
{
    for (int j = 0; j < t->n; j++) {
        if (t->energy[j] - global > ECAP) {
            t->energy[j] = min->energy + ECAP;
            t->fourth[j] = ORCAP;
        }
        if (t->phi[j] < 0.0)
            t->phi[j] += 360.0;
        if (t->psi[j] < 0.0)
            t->psi[j] += 360.0;
    }
}

/* An entered minimum far above the one found can leave a relative energy
 * beyond the largest double: it is written from wider arithmetic. */
static void writemerged(FILE *fp, const struct maptable *t, const struct mapminimum *min)
{
    putminimum(fp, 0, min);
    fputs("     phi       psi            Erel            OR\n", fp);
    linebuf row(fp, linebuf::BLOCKS);
    fixedcolumn phi(10, 1); /* a map's rows go along psi */
    for (int j = 0; j < t->n; j++) {
        if (isinf(t->energy[j] - min->energy)) {
            char wide[4 * FIXEDTEXT_SIZE];

            snprintf(wide, sizeof wide, "%10.1lf%10.1lf%15.2Lf%15.2lf", t->phi[j], t->psi[j],
                     (long double)t->energy[j] - min->energy, t->fourth[j]);
            row.str(wide).endline();
        } else
            row.fixed(phi, t->phi[j])
                .fixed(t->psi[j], 10, 1)
                .fixed(t->energy[j] - min->energy, 15, 2)
                .fixed(t->fourth[j], 15, 2)
                .endline();
    }
}

static const struct mergeprogram SPINFUSE = {
    "Write name on Optical Rotation map file: ",
    "Write name on Optical Rotation target file : ",
    "OR map file %s opened for read-only access\n\n",
    "Merged OR file %s opened for write access\n\n",
    0,
    /* Angles and rotation read 0.00 until some point becomes the minimum. */
    {10000.0, 0.0, 0.0, 0.0},
    readfirst,
    readfurther,
    NULL,
    putminimum,
    plateau,
    writemerged,
};

int main(int argc, char **argv)
{
    static const struct option longopts[] = {{"global", required_argument, NULL, 'g'},
                                             {"output", required_argument, NULL, 'o'},
                                             {"quiet", no_argument, NULL, 'q'},
                                             {}};
    const char *target = NULL, *emin = NULL;
    double global;
    int quiet = 0, opt;

    startprogram(prog);
    if (argc <= 1) {
        global = getreal("Write global energy minimum: ");
        return mergedialogue(&SPINFUSE, global);
    }
    while ((opt = enextoption(argc, argv, "g:o:q", longopts, &USAGE)) != -1)
        if (opt == 'g')
            emin = optarg;
        else if (opt == 'o')
            target = optarg;
        else
            quiet = 1;
    if (emin == NULL || target == NULL || optind >= argc)
        eusage(&USAGE);
    if (realarg(emin, &global) != 0)
        return 1;
    return mergemaps(&SPINFUSE, global, target, argv + optind, argc - optind, quiet);
}
