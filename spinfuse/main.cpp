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

#include "analysis/mapgrid.h"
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

static const struct usage USAGE = {
    prog, "\n[-q] [--precision N] -g EMIN -o TARGET MAP...",
    "Merges optical rotation maps point by point by lowest energy.",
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
    "      --precision N    write the energies with N decimals, 0 to 9 (2)\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n",
    false};

/* The table's fourth column, and the minimum's, hold the optical rotation. */
static void putminimum(FILE *fp, int console, const struct mapminimum *min)
{
    putminimumline(fp, console, 1, min);
}

/* A line of an optical rotation map holds phi, psi, the energy, two numbers
 * that are not used, and the optical rotation, which is the row's fourth
 * number. The line is parsed whole, however long. Returns the number of
 * values read (6 for a point, which is then in *row; 0 for a line of white
 * space only, which is no point either), READ_END when the file has no
 * further line, or READ_ERROR. */
static int readorline(linereader &in, maprow *row)
{
    double v[6];
    int r = readrow(in, v, 6);

    if (r == 6)
        *row = {v[0], v[1], v[2], v[5], true, 0};
    return r == READ_BLANK ? 0 : r;
}

/* Reads the first map into the table, with its progress when show (the
 * dialogue, of MAXPOINTS points at most; MAXROWS on the command line); its
 * points end at the first line that is no point. */
static int readfirst(FILE *fp, const char *name, std::vector<maprow> &table, struct mapminimum *min,
                     int show, failure *why)
{
    const int limit = show ? (int)MAXPOINTS : (int)MAXROWS;
    linereader in(fp);
    maprow row;
    int k, r;

    for (k = 0; (r = readorline(in, &row)) == 6; k++) {
        char mark = '+';

        if (k >= limit) {
            *why = {"more than " + std::to_string(limit) + " points", k + 1, name};
            return FILE_REFUSED;
        }
        table.push_back(row);
        if (row.energy < min->energy) {
            min->energy = row.energy;
            if (show)
                /* fixed output: the dialogue's line for a new lowest energy, its
                 * trailing blank included */
                printf("Eminr = %.3lf no = %d nch = %d \n", min->energy, k, r);
            min->phi = row.phi;
            min->psi = row.psi;
            min->fourth = row.fourth;
            mark = 'M';
        }
        if (show)
            putmark(mark, k);
    }
    if (r == READ_ERROR) {
        *why = readfailure(name, fp);
        return FILE_UNREADABLE;
    }
    /* On the command line a file that does not start with a point is no
     * map of this kind, such as an energy map with its header. */
    if (!show && k == 0 && r != READ_END) {
        *why = {"not an optical rotation map (six numbers a line)", 1, name};
        return FILE_REFUSED;
    }
    if (show)
        putmark('+', k);
    return FILE_OK;
}

/* Points more than PLATEAUENERGY above the entered global minimum go to a
 * plateau that far above the lowest energy found, with the rotation
 * PLATEAUROTATION. Negative angles are shifted up once. */
static void plateau(std::vector<maprow> &table, const struct mapminimum *min, double global)
{
    for (maprow &r : table) {
        if (r.energy - global > PLATEAUENERGY) {
            r.energy = min->energy + PLATEAUENERGY;
            r.fourth = PLATEAUROTATION;
        }
        if (r.phi < 0.0)
            r.phi += 360.0;
        if (r.psi < 0.0)
            r.psi += 360.0;
    }
}

/* An entered minimum far above the one found can leave a relative energy
 * beyond the largest double: it is written from wider arithmetic. */
/* The columns widen with their decimals, to keep the blanks between
 * them; the rotation keeps two. */
static void writemerged(FILE *fp, const std::vector<maprow> &table, const struct mapminimum *min,
                        const struct mergedigits &digits)
{
    const int ad = digits.angle, aw = 9 + ad;
    const int ed = digits.energy, ew = ed > 2 ? 13 + ed : 15;

    putminimum(fp, 0, min);
    /* fixed output: the merged file's column line, by which mapplot knows it */
    fputs("     phi       psi            Erel            OR\n", fp);
    linebuf row(fp, linebuf::BLOCKS);
    fixedcolumn phi(aw, ad); /* a map's rows go along psi */
    for (const maprow &r : table) {
        if (isinf(r.energy - min->energy)) {
            char wide[4 * FIXEDTEXT_SIZE];

            snprintf(wide, sizeof wide, "%*.*lf%*.*lf%*.*Lf%15.2lf", aw, ad, r.phi, aw, ad, r.psi,
                     ew, ed, (long double)r.energy - min->energy, r.fourth);
            row.str(wide).endline();
        } else
            row.fixed(phi, r.phi)
                .fixed(r.psi, aw, ad)
                .fixed(r.energy - min->energy, ew, ed)
                .fixed(r.fourth, 15, 2)
                .endline();
    }
}

/* What spinfuse brings to the merge driver: a map of no header, whose
 * lines of white space are no points, nothing to do after each merge. */
static constexpr struct mergeprogram spinfusemerge()
{
    struct mergeprogram p;

    p.mapprompt = "Write name on Optical Rotation map file: ";
    p.targetprompt = "Write name on Optical Rotation target file : ";
    p.opened = "OR map file %s opened for read-only access\n\n";
    p.writing = "Merged OR file %s opened for write access\n\n";
    p.headerlines = 0;
    /* Angles and rotation read 0.00 until some point becomes the minimum. */
    p.start = {10000.0, 0.0, 0.0, 0.0};
    p.readfirst = readfirst;
    p.numbers = 6;
    p.pointnumbers = 6;
    p.fourthat = 5;
    p.blankends = 0;
    p.ends = "map ends";
    p.unit = "lines";
    p.fewer = "six";
    p.more = "points";
    p.anymore = 0;
    p.merged = nullptr;
    p.putminimum = putminimum;
    p.finish = plateau;
    p.writemerged = writemerged;
    return p;
}

static constexpr struct mergeprogram SPINFUSE = spinfusemerge();

int main(int argc, char **argv)
{
    static const struct option longopts[] = {{"global", required_argument, NULL, 'g'},
                                             {"output", required_argument, NULL, 'o'},
                                             {"quiet", no_argument, NULL, 'q'},
                                             {"precision", required_argument, NULL, 'p'},
                                             {}};
    const char *target = NULL, *emin = NULL, *precision = NULL;
    double global;
    int quiet = 0, decimals = 2, opt;

    startprogram(prog);
    if (argc <= 1) {
        global = getreal("Write global energy minimum: ");
        return mergedialogue(&SPINFUSE, global);
    }
    optionreader options(argc, argv, "g:o:q", longopts, &USAGE);
    while ((opt = options.enext()) != -1)
        if (opt == 'g')
            emin = optarg;
        else if (opt == 'o')
            target = optarg;
        else if (opt == 'p')
            precision = optarg;
        else
            quiet = 1;
    if (emin == NULL || target == NULL || optind >= argc)
        eusage(&USAGE);
    if (realarg(emin, &global) != 0 ||
        (precision != NULL && precisionarg(precision, &decimals) != 0))
        return 1;
    return mergemaps(&SPINFUSE, global, target, argv + optind, argc - optind, quiet, decimals);
}
