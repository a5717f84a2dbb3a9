/*
 * basinmeter: measures the region of a phi/psi energy map that lies below a
 * relative energy cutoff: its area, the occupied fraction of the map, the
 * volume under the cutoff region and the shares of that volume in three
 * ranges of phi.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "analysis/basins.h"
#include "analysis/maptable.h"
#include "console/cmdline.h"
#include "console/sinput.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "files/jsonwriter.h"
#include "files/mapfile.h"
#include "files/stdstreams.h"
#include "text/fixedtext.h"
#include "text/records.h"

static const char prog[] = "basinmeter";

static const struct usage USAGE = {
    prog, "\n[--csv | --json] MAP CUTOFF...",
    "Measures the region of a phi/psi energy map below an energy cutoff.",
    "Measures the region of a phi/psi energy map (a UNIRAS map file) below a\n"
    "relative energy cutoff in kcal/mol: its area, the occupied fraction, the\n"
    "volume under it and the shares of that volume in three ranges of phi.\n"
    "Without arguments it asks for the map and one cutoff on the console; with\n"
    "them it measures the map once per cutoff, in the order given.\n"
    "\n"
    "      --csv      one line per cutoff, comma-separated, after a header line\n"
    "      --json     one JSON object\n"
    "  -h, --help     show this text\n"
    "      --version  show the version\n",
    true};

/* In the dialogue, points at the 360-degree edge repeat those at 0
 * degrees, and each counted point stands for one 10 by 10 degree cell. */
static const double EDGE = 360.0;
static const double CELL = 100.0;

/* The region of a map below a cutoff, cell the area of one cell. The sums
 * of relative energies are also held wider than a double: energies near
 * the largest double can add up beyond it. */
struct region {
    double cell;
    double area;
    double total;
    double energy;
    double range[3];
    long double wideenergy;
    long double widerange[3];
};

/* The phi range of a point: 0 for [0, 120), 1 for [120, 240), 2 for
 * [240, 360), -1 for none. */
static int phirange(double phi)
{
    return phi >= 0.0 && phi < 120.0     ? 0
           : phi >= 120.0 && phi < 240.0 ? 1
           : phi >= 240.0 && phi < 360.0 ? 2
                                         : -1;
}

static void addpoint(double e, int k, double cutoff, struct region *b)
{
    if (e < cutoff) {
        b->area += b->cell;
        b->energy += e;
        b->wideenergy += e;
        if (k >= 0) {
            b->range[k] += e;
            b->widerange[k] += e;
        }
    }
    b->total += b->cell;
}

/* The dialogue's measure: the rows as written, each but those at the 360
 * edges one 10-degree cell, its phi range that of its phi as written. */
static void measure(const std::vector<maprow> &table, double emin, double cutoff, struct region *b)
{
    b->cell = CELL;
    for (const maprow &r : table)
        if (r.phi != EDGE && r.psi != EDGE)
            addpoint(r.energy - emin, phirange(r.phi), cutoff, b);
}

/* The measure of the command line, on the map's grid: each cell once, of
 * step x step square degrees, its phi range that of its phi modulo 360;
 * summed by place, so that neither the angle convention nor the order of
 * the rows changes a bit. */
static void measurecells(const struct basinanalysis &a, double emin, double cutoff,
                         struct region *b)
{
    b->cell = a.step * a.step;
    for (const gridcell &c : a.cells)
        addpoint(c.energy - emin, phirange(gridangle(a, 0, c.i)), cutoff, b);
}

/* The results of one cutoff. Where the double sums overflowed, the volume
 * and the shares come from the wide ones. */
struct results {
    double area, total, occupied;
    double volume;
    long double widevolume; /* when the double volume is not finite */
    double share[3];
};

static struct results results(const struct region *b)
{
    struct results r;

    r.area = b->area;
    r.total = b->total;
    r.occupied = b->area / b->total;
    r.volume = b->energy * b->cell;
    r.widevolume = b->wideenergy * b->cell;
    for (int k = 0; k < 3; k++)
        r.share[k] = isfinite(b->energy) ? b->range[k] / b->energy
                                         : (double)(b->widerange[k] / b->wideenergy);
    return r;
}

/* A quotient over a zero divisor is not a number; it is printed without the
 * sign that the division may leave on it. */
static void putquotient(const char *label, double q)
{
    if (isnan(q))
        /* fixed output: a quotient without a divisor is "nan", as it always was */
        printf("%s%10s\n\n", label, "nan");
    else
        linebuf(stdout).str(label).fixed(q, 10, 3).str("\n").endline();
}

static void putresults(const struct results *r)
{
    static const char *const label[3] = {
        "    phi [  0; 120[: ", "    phi [120; 240[: ", "    phi [240; 360[: "};

    linebuf(stdout)
        .str("         AREA of potential energy surface: ")
        .fixed(r->area, 10, 3)
        .str("\n")
        .endline();
    linebuf(stdout)
        .str("   TOTAL AREA of potential energy surface: ")
        .fixed(r->total, 10, 3)
        .str("\n")
        .endline();
    putquotient("OCCUPIED AREA of potential energy surface: ", r->occupied);
    if (isfinite(r->volume))
        linebuf(stdout)
            .str("    3D VOLUME of potential energy surface: ")
            .fixed(r->volume, 10, 3)
            .str("\n")
            .endline();
    else
        printf("    3D VOLUME of potential energy surface: %10.3Lf\n\n", r->widevolume);
    for (int k = 0; k < 3; k++)
        putquotient(label[k], r->share[k]);
}

static const fieldnames MEASURES = {"cutoff", "area",      "total_area",  "occupied",
                                    "volume", "phi_0_120", "phi_120_240", "phi_240_360"};
static const fieldnames MINIMUM = {"phi", "psi", "energy"};
/* The measures of one cutoff for CSV and JSON. The cutoff is written as
 * read, the measures as the computed numbers they are; the volume is none
 * beyond the largest double, which the console prints from the wide sums. */
static record measures(double cutoff, const struct results *r)
{
    return {fieldvalue::asread(cutoff),
            fieldvalue::computed(r->area),
            fieldvalue::computed(r->total),
            fieldvalue::computed(r->occupied),
            isfinite(r->volume) ? fieldvalue::computed(r->volume) : fieldvalue::wide(r->widevolume),
            fieldvalue::computed(r->share[0]),
            fieldvalue::computed(r->share[1]),
            fieldvalue::computed(r->share[2])};
}

/* The minimum as read. */
static record minimum(const struct mapminimum *min)
{
    return {fieldvalue::asread(min->phi), fieldvalue::asread(min->psi),
            fieldvalue::asread(min->energy)};
}

static void putcsv(const struct mapminimum *min, const double *cutoffs, const struct results *r,
                   int n)
{
    const record m = minimum(min);
    /* Each line repeats the minimum. */
    fieldnames names = MEASURES;

    names.insert(names.end(), {"min_phi", "min_psi", "emin"});
    fputs(csvline(names).c_str(), stdout);
    for (int c = 0; c < n; c++) {
        record line = measures(cutoffs[c], &r[c]);

        line.insert(line.end(), m.begin(), m.end());
        fputs(csvline(line).c_str(), stdout);
    }
}

static void putjson(const char *name, const struct mapminimum *min, const double *cutoffs,
                    const struct results *r, int n)
{
    jsonwriter w(stdout);

    w.open();
    w.member("map", fieldvalue::text(name));
    w.newline();
    w.member("minimum", MINIMUM, minimum(min));
    w.newline();
    w.openlist("measurements");
    for (int c = 0; c < n; c++)
        w.element(MEASURES, measures(cutoffs[c], &r[c]));
    w.closelist();
    w.close();
}

/* Notes on a map the dialogue measures as it stands, misleading as that
 * is: one of no rows, and rows whose phi lies outside [0, 360) (a map
 * written from -180 to 180), which count in the area but in no phi range. */
static void notemap(const char *name, const std::vector<maprow> &table)
{
    long outside = 0;

    if (table.empty())
        complain(name, 0, "no data points read");
    for (const maprow &r : table)
        if (r.phi != EDGE && r.psi != EDGE && phirange(r.phi) < 0)
            outside++;
    if (outside > 0)
        complain(name, 0, "%ld %s with phi outside [0, 360) count in no phi range", outside,
                 outside == 1 ? "row" : "rows");
}

static int dialogue(void)
{
    std::vector<maprow> table;
    const struct mapminimum nominimum = {1.0e10, 0.0, 0.0, 0.0};
    struct mapminimum min = nominimum;
    struct region below = {};
    struct results r;
    char *name;
    FILE *fp;
    failure why;
    double cutoff;
    int status = 0, read = FILE_OK;

    name = getstring("Write name on UNIRAS map file: ");
    fp = inputopen(name);
    if (fp != NULL) {
        /* fixed output: the dialogue's words for an opened map */
        printf("UNIRAS map file %s opened for read-only access\n\n", name);
        if ((read = readmaptable(fp, name, table, &min, MAXPOINTS, false, NULL, &why)) != FILE_OK)
            complain(why);
    }
    fileclose(name, fp);
    if (read == FILE_REFUSED) {
        free(name);
        return 1;
    }
    if (fp != NULL && read == FILE_OK)
        notemap(name, table);
    free(name);
    /* A map that cannot be read counts as one that cannot be opened. */
    if (fp == NULL || read == FILE_UNREADABLE) {
        status = 1;
        table.clear();
        min = nominimum;
    }
    putminimumline(stdout, 1, 0, &min);

    cutoff = getreal("Write relative energy cutoff (kcal/mol): ");
    measure(table, min.energy, cutoff, &below);
    r = results(&below);
    putresults(&r);
    return status;
}

/* The map and the cutoffs named: every cutoff is checked before the map is
 * read, and a map that cannot be read or is refused gives no results. */
static int measureargs(const char *name, char *const *args, int n, enum resultform form)
{
    std::vector<maprow> table;
    struct mapminimum min = {1.0e10, 0.0, 0.0, 0.0};
    std::vector<double> cutoffs((size_t)n);
    std::vector<struct results> r((size_t)n);
    struct basinanalysis cells;
    failure why;
    FILE *fp;
    int read;

    for (int c = 0; c < n; c++)
        if (realarg(args[c], &cutoffs[(size_t)c]) != 0)
            return 1;
    fp = argopen(name);
    if (fp == NULL)
        return 1;
    read = readmaptable(fp, name, table, &min, MAXROWS, true, NULL, &why);
    fclose(fp);
    if (read != FILE_OK) {
        complain(why);
        return 1;
    }
    if (failure f = findcells(table, 0.0, &cells)) {
        f.file = name;
        complain(f);
        return 1;
    }
    for (int c = 0; c < n; c++) {
        struct region below = {};

        measurecells(cells, min.energy, cutoffs[(size_t)c], &below);
        r[(size_t)c] = results(&below);
    }

    if (form == CSV) {
        putcsv(&min, cutoffs.data(), r.data(), n);
    } else if (form == JSON) {
        putjson(name, &min, cutoffs.data(), r.data(), n);
    } else {
        putminimumline(stdout, 1, 0, &min);
        for (const struct results &one : r)
            putresults(&one);
    }
    return 0;
}

int main(int argc, char **argv)
{
    static const struct option longopts[] = {
        {"csv", no_argument, NULL, 'c'}, {"json", no_argument, NULL, 'j'}, {}};
    enum resultform form = PLAIN;
    int opt;

    startprogram(prog);
    if (argc <= 1)
        return dialogue();
    optionreader options(argc, argv, "", longopts, &USAGE);
    while ((opt = options.enext()) != -1)
        echooseform(&form, opt == 'c' ? CSV : JSON, argv[optind - 1], &USAGE);
    if (argc - optind < 2)
        eusage(&USAGE);
    return measureargs(argv[optind], argv + optind + 1, argc - optind - 1, form);
}
