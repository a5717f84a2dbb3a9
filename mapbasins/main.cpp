/*
 * mapbasins: the conformers of a phi/psi map: its basins, their
 * populations at a temperature, the barriers between them, and the fourth
 * number (an optical rotation, say) averaged over the populations.
 *
 *   mapbasins [-b B] [-T T] [--step S] [--csv | --json] [-c FILE] MAP
 */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "analysis/basins.h"
#include "analysis/maptable.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "files/complain.h"
#include "files/mapfile.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "text/machinetext.h"

static const char prog[] = "mapbasins";

static const struct usage USAGE = {
    prog, "[-b B] [-T T] [--step S] [--csv | --json] [-c FILE] MAP",
    "Finds the basins of a phi/psi energy map and the barriers between them.",
    "Finds the basins (conformers) of a phi/psi energy map (a UNIRAS map file of\n"
    "any grid step, angles in any convention): each with its minimum, its cells,\n"
    "its population and free energy at the temperature, the lowest barrier out\n"
    "of it and the basin across, and the fourth number of the rows (an optical\n"
    "rotation, say) averaged over the populations.\n"
    "\n"
    "  -b, --barrier B      merge basins whose barrier is below B kcal/mol (0.5)\n"
    "  -T, --temperature T  the temperature in kelvin (298.0)\n"
    "      --step S         the grid step in degrees (found from the angles)\n"
    "      --csv            one row per basin, comma-separated, after a header\n"
    "      --json           one JSON object\n"
    "  -c, --cells FILE     also write each cell's basin to FILE (- for standard\n"
    "                       output, instead of the basins)\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n",
    false};

struct settings {
    double barrier = 0.5, temperature = TDEFAULT, step = 0.0;
    enum resultform form = PLAIN;
    const char *cells = nullptr;
};

static double population(const struct basinanalysis *a, const struct basin &b)
{
    return b.weight / a->weight;
}

/* x - y, in wider arithmetic where the difference of two doubles overflows. */
static long double difference(double x, double y)
{
    double d = x - y;

    return isfinite(d) ? d : (long double)x - y;
}

/* -RT ln(p / pmax): the free energy of a basin above the most populated
 * one. A weight too small for a double (a basin many RT above the lowest)
 * is taken relative to the basin's own minimum instead:
 * -RT ln(w / wmax) = (Ek - Emin) - RT ln(own weight) + RT ln(wmax). */
static long double freeenergy(const struct basinanalysis *a, const struct basin &b)
{
    double most = 0.0, ratio;

    for (const struct basin &o : a->basins)
        most = fmax(most, o.weight);
    ratio = b.weight / most;
    /* + 0.0: the most populated basin reads 0, not -0. */
    if (ratio >= DBL_MIN)
        return -a->rt * log(ratio) + 0.0;
    long double g = difference(a->cells[b.minimum].energy, a->emin) - a->rt * logl(b.ownweight) +
                    a->rt * logl(most);
    /* A double again wherever one holds it, as every other result is. */
    return fabsl(g) <= DBL_MAX ? (double)g : g;
}

static double minphi(const struct basinanalysis *a, const struct basin &b)
{
    return ramachandran(gridangle(*a, 0, a->cells[b.minimum].i));
}

static double minpsi(const struct basinanalysis *a, const struct basin &b)
{
    return ramachandran(gridangle(*a, 1, a->cells[b.minimum].j));
}

static long double erel(const struct basinanalysis *a, const struct basin &b)
{
    return difference(a->cells[b.minimum].energy, a->emin);
}

static long double barrier(const struct basinanalysis *a, const struct basin &b)
{
    return difference(b.saddle, a->cells[b.minimum].energy);
}

static void putplain(const char *name, const struct basinanalysis *a, const struct settings *s)
{
    printf("%s: %zu basin%s, %zu cells on a %g-degree grid, %.2f K (RT %.5f kcal/mol), "
           "barriers below %.2f kcal/mol merged\n\n",
           name, a->basins.size(), a->basins.size() == 1 ? "" : "s", a->cells.size(), a->step,
           s->temperature, a->rt, s->barrier);
    printf("basin     phi     psi     Erel   cells  population     dG   barrier  to      fourth\n");
    for (size_t k = 0; k < a->basins.size(); k++) {
        const struct basin &b = a->basins[k];

        printf("%5zu  %6.1f  %6.1f  %7.2Lf  %6ld  %8.2f %%  %6.2Lf", k + 1, minphi(a, b),
               minpsi(a, b), erel(a, b), b.cells, 100.0 * population(a, b), freeenergy(a, b));
        if (b.barrier)
            printf("  %8.2Lf  %2d", barrier(a, b), b.to + 1);
        else
            printf("  %8s  %2s", "-", "-");
        if (b.fourthwt > 0.0)
            printf("  %10.2f\n", b.fourthw / b.fourthwt);
        else
            printf("  %10s\n", "-");
    }
    if (a->fourthwt > 0.0)
        printf("\nfourth number averaged over the map: %.2f\n", a->fourthw / a->fourthwt);
}

/* A computed value for CSV (empty when missing) or JSON (null). */
static std::string value(bool present, double v, const char *none)
{
    return present ? computednumber(v, none) : none;
}

static std::string basinfields(const struct basinanalysis *a, size_t k, const char *none,
                               const char *const *keys)
{
    const struct basin &b = a->basins[k];
    /* The minimum's angles are grid values, origin + i x step, and so
     * computed numbers, though on most maps they are the angles as read. */
    const std::string v[10] = {
        std::to_string(k + 1),
        computednumber(minphi(a, b), none),
        computednumber(minpsi(a, b), none),
        widenumber(erel(a, b), none),
        std::to_string(b.cells),
        computednumber(population(a, b), none),
        widenumber(freeenergy(a, b), none),
        b.barrier ? widenumber(barrier(a, b), none) : none,
        b.barrier ? std::to_string(b.to + 1) : none,
        value(b.fourthwt > 0.0, b.fourthw / b.fourthwt, none),
    };
    std::string out;

    for (int f = 0; f < 10; f++) {
        if (keys != nullptr)
            out += std::string(f > 0 ? ", " : "") + "\"" + keys[f] + "\": " + v[f];
        else
            out += (f > 0 ? "," : "") + v[f];
    }
    return out;
}

static const char *const KEYS[10] = {"basin",      "phi",         "psi",     "erel",     "cells",
                                     "population", "free_energy", "barrier", "to_basin", "fourth"};

static void putcsv(const struct basinanalysis *a)
{
    puts("basin,phi,psi,erel,cells,population,free_energy,barrier,to_basin,fourth");
    for (size_t k = 0; k < a->basins.size(); k++)
        puts(basinfields(a, k, "", nullptr).c_str());
}

/* The temperature and the threshold as given; the step is 360 / n, given
 * or not, and computed as RT is. */
static void putjson(const char *name, const struct basinanalysis *a, const struct settings *s)
{
    printf(
        "{\"map\": %s, \"step\": %s, \"temperature\": %s, \"rt\": %s, \"barrier_threshold\": %s,\n"
        " \"cells\": %zu, \"fourth\": %s,\n \"basins\": [",
        jsonstring(name).c_str(), computednumber(a->step, "null").c_str(),
        machinenumber(s->temperature, "null").c_str(), computednumber(a->rt, "null").c_str(),
        machinenumber(s->barrier, "null").c_str(), a->cells.size(),
        value(a->fourthwt > 0.0, a->fourthw / a->fourthwt, "null").c_str());
    for (size_t k = 0; k < a->basins.size(); k++)
        printf("%s\n  {%s}", k > 0 ? "," : "", basinfields(a, k, "null", KEYS).c_str());
    printf("\n ]}\n");
}

/* Each cell's basin, as a map file that the map tools read: phi and psi of
 * the cell in 0..360, its energy, and its basin number as the fourth number. */
static int writecells(const char *file, const char *name, const struct basinanalysis *a)
{
    outfile out;
    FILE *fp = out.open(file, true);

    if (fp == NULL)
        return 1;
    fprintf(fp, "mapbasins cells of %s\n", name);
    fputs("phi psi energy basin\n", fp);
    for (const gridcell &c : a->cells)
        fprintf(fp, "%s %s %s %d\n", shortest(gridangle(*a, 0, c.i)).c_str(),
                shortest(gridangle(*a, 1, c.j)).c_str(), shortest(c.energy).c_str(), c.basin + 1);
    return out.close() != 0 ? 1 : 0;
}

static void putbasins(const char *name, const struct basinanalysis *a, const struct settings *s)
{
    if (s->form == CSV)
        putcsv(a);
    else if (s->form == JSON)
        putjson(name, a, s);
    else
        putplain(name, a, s);
}

/* With -c -, the cells are what standard output holds. */
static bool cellsonstdout(const struct settings *s)
{
    return s->cells != nullptr && strcmp(s->cells, "-") == 0;
}

int main(int argc, char **argv)
{
    static const struct option longopts[] = {{"barrier", required_argument, NULL, 'b'},
                                             {"temperature", required_argument, NULL, 'T'},
                                             {"step", required_argument, NULL, 's'},
                                             {"csv", no_argument, NULL, 'C'},
                                             {"json", no_argument, NULL, 'J'},
                                             {"cells", required_argument, NULL, 'c'},
                                             {}};
    struct settings s;
    struct basinanalysis a;
    std::vector<maprow> rows;
    const char *barrier = nullptr, *temperature = nullptr, *step = nullptr;
    std::string bad;
    long badline;
    int opt;

    startprogram(prog);
    while ((opt = enextoption(argc, argv, "b:T:c:", longopts, &USAGE)) != -1)
        switch (opt) {
        case 'b':
            barrier = optarg;
            break;
        case 'T':
            temperature = optarg;
            break;
        case 's':
            step = optarg;
            break;
        case 'c':
            s.cells = optarg;
            break;
        default:
            echooseform(&s.form, opt == 'C' ? CSV : JSON, argv[optind - 1], &USAGE);
        }
    if (argc - optind != 1)
        eusage(&USAGE);
    if ((barrier != nullptr && barrierarg(barrier, &s.barrier) != 0) ||
        (temperature != nullptr && temperaturearg(temperature, &s.temperature) != 0))
        return 1;
    if (step != nullptr &&
        (numberarg(step, &s.step) != 0 || !(s.step > 0.0) || !isfinite(s.step))) {
        complain(step, 0, "the grid step must be a number above 0");
        return 1;
    }

    if (cellsonstdout(&s) && s.form != PLAIN) {
        complain("-c -", 0, "the cells take standard output: no --csv or --json");
        eusage(&USAGE);
    }
    if (s.cells != nullptr && sameoutput(s.cells, true, argv[optind])) {
        complain(s.cells, 0, "is the map to read; not replaced");
        return 1;
    }

    if (readmaprows(argv[optind], rows, NULL) != 0)
        return 1;
    bad = findbasins(rows, s.step, s.barrier, s.temperature, &a, &badline);
    if (!bad.empty()) {
        complain(argv[optind], badline, "%s%s", bad.c_str(), bad == NOSTEP ? " (give --step)" : "");
        return 1;
    }

    if (!cellsonstdout(&s))
        putbasins(argv[optind], &a, &s);
    if (s.cells != nullptr && writecells(s.cells, argv[optind], &a) != 0)
        return 1;
    return 0;
}
