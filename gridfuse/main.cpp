/*
 * gridfuse: merges phi/psi energy maps point by point, keeping the lowest
 * energy at each grid point, and writes the merged map with absolute and
 * relative energies.
 *
 *   gridfuse                        the console dialogue
 *   gridfuse [-q] -o TARGET MAP...  the maps named, merged in order
 */
#include <stdio.h>

#include "analysis/angles.h"
#include "analysis/mapgrid.h"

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
    prog, "\n[-q] [--precision N] -o TARGET MAP...",
    "Merges phi/psi energy maps point by point by lowest energy.",
    "Merges phi/psi energy maps (UNIRAS map files) point by point, keeping the\n"
    "lowest energy at each grid point, and writes the merged map with absolute\n"
    "and relative energies, the relative ones capped at 10 kcal/mol.\n"
    "Without arguments it asks for the maps and the target on the console.\n"
    "\n"
    "  -o, --output TARGET  the merged map to write (- for standard output)\n"
    "  -q, --quiet          do not print the minimum line of the merged map\n"
    "      --precision N    write the energies with N decimals, 0 to 9 (2)\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n",
    false};

static void putminimum(FILE *fp, int console, const struct mapminimum *min)
{
    putminimumline(fp, console, 0, min);
}

/* A row's progress mark: M for a new minimum. */
static void putrowmark(int row, bool lowest)
{
    putmark(lowest ? 'M' : '+', row);
}

/* Reads the first map into the table: in the dialogue (show) with its
 * progress marks and one more after them, on the command line with no line
 * of six numbers. */
static int readfirst(FILE *fp, const char *name, std::vector<maprow> &table, struct mapminimum *min,
                     int show, failure *why)
{
    const size_t before = table.size();
    const int r = show ? readmaptable(fp, name, table, min, MAXPOINTS, false, putrowmark, why)
                       : readmaptable(fp, name, table, min, MAXROWS, true, NULL, why);

    if (r == FILE_OK && show)
        putmark('+', (int)(table.size() - before));
    return r;
}

static void wrapminimum(struct mapminimum *min)
{
    min->phi = ramachandran(min->phi);
    min->psi = ramachandran(min->psi);
}

/* Energies more than ECAP above the minimum are written ECAP above it; a
 * merge of energy maps takes no global minimum. */
static void capenergies(std::vector<maprow> &table, const struct mapminimum *min, double)
{
    for (maprow &r : table)
        if (r.energy - min->energy > ECAP)
            r.energy = min->energy + ECAP;
}

/* The columns widen with their decimals, to keep the blanks between them. */
static void writemerged(FILE *fp, const std::vector<maprow> &table, const struct mapminimum *min,
                        const struct mergedigits &digits)
{
    const int aw = 9 + digits.angle, ew = digits.energy > 2 ? 13 + digits.energy : 15;

    putminimum(fp, 0, min);
    /* fixed output: the merged map's column line, as every reader of it expects */
    fputs("     phi       psi            Eabs            Erel\n", fp);
    linebuf row(fp, linebuf::BLOCKS);
    fixedcolumn phi(aw, digits.angle); /* a map's rows go along psi */
    for (const maprow &r : table) {
        row.fixed(phi, r.phi).fixed(r.psi, aw, digits.angle).fixed(r.energy, ew, digits.energy);
        row.fixed(r.energy - min->energy, ew, digits.energy).endline();
    }
}

/* What gridfuse brings to the merge driver. */
static constexpr struct mergeprogram gridfusemerge()
{
    struct mergeprogram p;

    p.mapprompt = "Write name on UNIRAS map file: ";
    p.targetprompt = "Write name on UNIRAS target file : ";
    p.opened = "UNIRAS map file %s opened for read-only access\n\n";
    p.writing = "PHIPSI plot UNIRAS file %s opened for write access\n\n";
    p.headerlines = 2;
    p.start = {1.0e10, 0.0, 0.0, 0.0};
    p.readfirst = readfirst;
    p.numbers = 6;
    p.pointnumbers = 3;
    p.fourthat = 3;
    p.blankends = 1;
    p.ends = "data ends";
    p.unit = "rows";
    p.fewer = "three";
    p.more = "data rows";
    p.anymore = 1;
    p.merged = wrapminimum;
    p.putminimum = putminimum;
    p.finish = capenergies;
    p.writemerged = writemerged;
    return p;
}

static constexpr struct mergeprogram GRIDFUSE = gridfusemerge();

int main(int argc, char **argv)
{
    static const struct option longopts[] = {{"output", required_argument, NULL, 'o'},
                                             {"quiet", no_argument, NULL, 'q'},
                                             {"precision", required_argument, NULL, 'p'},
                                             {}};
    const char *target = NULL, *precision = NULL;
    int quiet = 0, decimals = 2, opt;

    startprogram(prog);
    if (argc <= 1)
        return mergedialogue(&GRIDFUSE, 0.0);
    optionreader options(argc, argv, "o:q", longopts, &USAGE);
    while ((opt = options.enext()) != -1)
        if (opt == 'o')
            target = optarg;
        else if (opt == 'p')
            precision = optarg;
        else
            quiet = 1;
    if (target == NULL || optind >= argc)
        eusage(&USAGE);
    if (precision != NULL && precisionarg(precision, &decimals) != 0)
        return 1;
    return mergemaps(&GRIDFUSE, 0.0, target, argv + optind, argc - optind, quiet, decimals);
}
