#include "results.h"

#include <float.h>
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>

#include "analysis/angles.h"
#include "blockresults.h"
#include "files/jsonwriter.h"
#include "files/outfile.h"
#include "text/machinetext.h"
#include "text/records.h"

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

size_t mostpopulatedbasin(const struct basinanalysis *a)
{
    size_t most = 0;

    for (size_t k = 1; k < a->basins.size(); k++)
        if (a->basins[k].weight > a->basins[most].weight)
            most = k;
    return most;
}

static const struct basin &mostpopulated(const struct basinanalysis *a)
{
    return a->basins[mostpopulatedbasin(a)];
}

/* -RT ln(p / pmax): the free energy of a basin above the most populated
 * one. A weight too small for a double (a basin many RT above the lowest)
 * is taken relative to the basin's own minimum instead:
 * -RT ln(w / wmax) = (Ek - Emin) - RT ln(own weight) + RT ln(wmax). */
static long double freeenergy(const struct basinanalysis *a, const struct basin &b)
{
    const double most = mostpopulated(a).weight, ratio = b.weight / most;

    /* + 0.0: the most populated basin reads 0, not -0. */
    if (ratio >= DBL_MIN)
        return -a->rt * log(ratio) + 0.0;
    long double g = difference(a->cells[b.minimum].energy, a->emin) - a->rt * logl(b.ownweight) +
                    a->rt * logl(most);
    /* A double again wherever one holds it, as every other result is. */
    return fabsl(g) <= DBL_MAX ? (double)g : g;
}

/* The enthalpy of a basin above the most populated one, in kcal/mol: the
 * difference of their mean energies over their thermal weights, each
 * measured from the basin's own minimum so that neither underflows. */
static long double enthalpy(const struct basinanalysis *a, const struct basin &b)
{
    const struct basin &m = mostpopulated(a);

    return difference(a->cells[b.minimum].energy, a->cells[m.minimum].energy) +
           (b.ownenergy / b.ownweight - m.ownenergy / m.ownweight);
}

/* The entropy of a basin above the most populated one at t kelvin, in
 * cal/(mol K): (enthalpy - free energy) / T. */
static long double entropy(const struct basinanalysis *a, const struct basin &b, double t)
{
    return (enthalpy(a, b) - freeenergy(a, b)) / t * 1000.0L;
}

/* The phi (k 0) or psi (k 1) of a cell, in -180..180. */
static double angleof(const struct basinanalysis *a, size_t cell, int k)
{
    const gridcell &c = a->cells[cell];

    return ramachandran(gridangle(*a, k, k == 0 ? c.i : c.j));
}

static long double erelof(const struct basinanalysis *a, size_t cell)
{
    return difference(a->cells[cell].energy, a->emin);
}

static long double barrier(const struct basinanalysis *a, const struct basin &b)
{
    return difference(b.saddle, a->cells[b.minimum].energy);
}

static void putplainheader(const char *name, const struct basinanalysis *a,
                           const struct settings *s, double t, const basinerrors *e)
{
    printf("%s: %s, %zu basin%s, %zu cells on a %g-degree grid, %.2f K (RT %.5f kcal/mol), "
           "barriers below %.2f kcal/mol merged\n",
           name, quantitytext(s->quantity).c_str(), a->basins.size(),
           a->basins.size() == 1 ? "" : "s", a->cells.size(), a->step, t, a->rt, s->barrier);
    if (e != nullptr)
        putplainsource(e->table, e->blocks);
    printf("\n");
}

/* The column line of the plain table; with e, a +- column after each
 * figure with an error. */
static void putplaincolumns(const basinerrors *e)
{
    if (e == nullptr) {
        printf("basin     phi     psi     Erel   cells  population     dG   barrier  to      fourth"
               "    sphi    spsi       dH       dS\n");
        return;
    }
    /* Each +- ends where its figure's values end, before the mark. */
    printf("basin     phi     psi     Erel   cells  population        +-       dG      +-    "
           "barrier      +-   to      fourth%s    sphi    spsi       dH       dS\n",
           e->fourth ? "        +- " : "");
}

/* The figures of basin k with an error: its population and free energy
 * from the map, or with e from the block table with their errors, which
 * set *marked where fewer than all blocks define one. */
static void putplainfigures(const struct basinanalysis *a, size_t k, const basinerrors *e,
                            bool *marked)
{
    const struct basin &b = a->basins[k];

    if (e == nullptr) {
        printf("  %8.2f %%  %6.2Lf", 100.0 * population(a, b), freeenergy(a, b));
        if (b.barrier)
            printf("  %8.2Lf  %2d", barrier(a, b), b.to + 1);
        else
            printf("  %8s  %2s", "-", "-");
        if (b.fourthwt > 0.0)
            printf("  %10.2f", b.fourthw / b.fourthwt);
        else
            printf("  %10s", "-");
        return;
    }
    const std::vector<blockfigure> &f = e->basins[k];
    putplainfigure(f[POPULATION], e->blocks, 100.0, 8, 6, " %", marked);
    putplainfigure(f[FREEENERGY], e->blocks, 1.0, 6, 6, "", marked);
    putplainfigure(f[BARRIER], e->blocks, 1.0, 8, 6, "", marked);
    if (b.barrier)
        printf("  %2d", b.to + 1);
    else
        printf("  %2s", "-");
    if (e->fourth)
        putplainfigure(f[FOURTH], e->blocks, 1.0, 10, 8, "", marked);
    else
        printf("  %10s", "-");
}

static void putplain(const char *name, const struct basinanalysis *a, const struct settings *s,
                     double t, const basinerrors *e)
{
    bool marked = false;

    putplainheader(name, a, s, t, e);
    putplaincolumns(e);
    for (size_t k = 0; k < a->basins.size(); k++) {
        const struct basin &b = a->basins[k];

        printf("%5zu  %6.1f  %6.1f  %7.2Lf  %6ld", k + 1, angleof(a, b.minimum, 0),
               angleof(a, b.minimum, 1), erelof(a, b.minimum), b.cells);
        putplainfigures(a, k, e, &marked);
        if (b.barrier)
            printf("  %6.1f  %6.1f", angleof(a, b.saddlecell, 0), angleof(a, b.saddlecell, 1));
        else
            printf("  %6s  %6s", "-", "-");
        /* A free energy at one temperature does not split in two. */
        if (s->quantity.free)
            printf("  %7s  %7s\n", "-", "-");
        else
            printf("  %7.2Lf  %7.2Lf\n", enthalpy(a, b), entropy(a, b, t));
    }
    if (e != nullptr)
        putplainmark(e->blocks, marked);
    if (a->fourthwt > 0.0)
        printf("\nfourth number averaged over the map: %.2f\n", a->fourthw / a->fourthwt);
}

/* The phi and psi of a cell, which are grid values, origin + i x step, and
 * so computed numbers, though on most maps they are the angles as read. */
static fieldvalue anglefield(const struct basinanalysis *a, size_t cell, int k)
{
    return fieldvalue::computed(angleof(a, cell, k));
}

/* The fourth number averaged over weights wt, none without weights. */
static fieldvalue fourthfield(double w, double wt)
{
    return wt > 0.0 ? fieldvalue::computed(w / wt) : fieldvalue::none();
}

static const fieldnames BASINFIELDS = {"basin",       "phi",        "psi",         "erel",
                                       "cells",       "population", "free_energy", "barrier",
                                       "to_basin",    "fourth",     "saddle_phi",  "saddle_psi",
                                       "saddle_erel", "enthalpy",   "entropy"};

/* Basin k at t kelvin; no enthalpy or entropy of a free energy. */
static record basinrecord(const struct basinanalysis *a, size_t k, const struct settings *s,
                          double t)
{
    const struct basin &b = a->basins[k];
    const fieldvalue none = fieldvalue::none();
    const bool energy = !s->quantity.free;

    return {fieldvalue::whole((long long)k + 1),
            anglefield(a, b.minimum, 0),
            anglefield(a, b.minimum, 1),
            fieldvalue::wide(erelof(a, b.minimum)),
            fieldvalue::whole(b.cells),
            fieldvalue::computed(population(a, b)),
            fieldvalue::wide(freeenergy(a, b)),
            b.barrier ? fieldvalue::wide(barrier(a, b)) : none,
            b.barrier ? fieldvalue::whole(b.to + 1) : none,
            fourthfield(b.fourthw, b.fourthwt),
            b.barrier ? anglefield(a, b.saddlecell, 0) : none,
            b.barrier ? anglefield(a, b.saddlecell, 1) : none,
            b.barrier ? fieldvalue::wide(erelof(a, b.saddlecell)) : none,
            energy ? fieldvalue::wide(enthalpy(a, b)) : none,
            energy ? fieldvalue::wide(entropy(a, b, t)) : none};
}

/* The figure of a field that has an error from the blocks of e, or -1. */
static int errorfigure(const char *field, const basinerrors *e)
{
    const int f = basinfigure(field);

    return f != FOURTH || e->fourth ? f : -1;
}

/* Basin k at t kelvin as names and values; with e, the figures that have
 * errors from the block table, each followed by its error and the blocks
 * that define it (in JSON only where fewer than all do). */
static void basinfields(const struct basinanalysis *a, size_t k, const struct settings *s, double t,
                        const basinerrors *e, bool json, fieldnames *names, record *values)
{
    const record r = basinrecord(a, k, s, t);

    for (size_t i = 0; i < BASINFIELDS.size(); i++) {
        const int f = e != nullptr ? errorfigure(BASINFIELDS[i], e) : -1;

        names->push_back(BASINFIELDS[i]);
        if (f < 0) {
            values->push_back(r[i]);
            continue;
        }
        const blockfigure &g = e->basins[k][(size_t)f];
        values->push_back(fieldvalue::computed(g.value));
        adderrorfields(names, values, BASINFIELDS[i], g, e->blocks, json);
    }
}

/* The basins' records, each on a line. */
static void putjsonbasins(jsonwriter &w, const struct basinanalysis *a, const struct settings *s,
                          double t, const basinerrors *e = nullptr)
{
    w.openlist("basins");
    for (size_t k = 0; k < a->basins.size(); k++) {
        fieldnames names;
        record values;

        basinfields(a, k, s, t, e, true, &names, &values);
        w.element(names, values);
    }
    w.closelist();
}

static void putcsvbasins(const struct basinanalysis *a, const struct settings *s,
                         const basinerrors *e)
{
    for (size_t k = 0; k < a->basins.size(); k++) {
        fieldnames names;
        record values;

        basinfields(a, k, s, s->temperature, e, false, &names, &values);
        if (k == 0)
            fputs(csvline(names).c_str(), stdout);
        fputs(csvline(values).c_str(), stdout);
    }
}

/* The temperature and the threshold as given; the step is 360 / n, given
 * or not, and computed as RT is. */
static void putjson(const char *name, const struct basinanalysis *a, const struct settings *s,
                    const basinerrors *e)
{
    jsonwriter w(stdout);

    w.open();
    w.member("map", fieldvalue::text(name));
    w.member("quantity", fieldvalue::text(quantitytext(s->quantity)));
    w.member("step", fieldvalue::computed(a->step));
    w.member("temperature", fieldvalue::asread(s->temperature));
    w.member("rt", fieldvalue::computed(a->rt));
    w.member("barrier_threshold", fieldvalue::asread(s->barrier));
    w.newline();
    w.member("cells", fieldvalue::whole((long long)a->cells.size()));
    w.member("fourth", fourthfield(a->fourthw, a->fourthwt));
    w.newline();
    if (e != nullptr) {
        w.member("table", fieldvalue::text(e->table));
        w.member("blocks", fieldvalue::whole(e->blocks));
        w.newline();
    }
    putjsonbasins(w, a, s, s->temperature, e);
    w.close();
}

/* The basins at each temperature of a range, which are computed numbers:
 * in CSV a line for each basin at each temperature. */
static void putcsvtemperatures(struct basinanalysis *a, const struct settings *s)
{
    fieldnames names = BASINFIELDS;

    names.insert(names.begin(), "temperature");
    fputs(csvline(names).c_str(), stdout);
    for (double t : s->temperatures) {
        weighbasins(t, a);
        for (size_t k = 0; k < a->basins.size(); k++) {
            record line = basinrecord(a, k, s, t);

            line.insert(line.begin(), fieldvalue::computed(t));
            fputs(csvline(line).c_str(), stdout);
        }
    }
}

static void putjsontemperatures(const char *name, struct basinanalysis *a, const struct settings *s)
{
    jsonwriter w(stdout);

    w.open();
    w.member("map", fieldvalue::text(name));
    w.member("quantity", fieldvalue::text(quantitytext(s->quantity)));
    w.member("step", fieldvalue::computed(a->step));
    w.member("barrier_threshold", fieldvalue::asread(s->barrier));
    w.member("cells", fieldvalue::whole((long long)a->cells.size()));
    w.newline();
    w.openlist("temperatures");
    for (double t : s->temperatures) {
        weighbasins(t, a);
        w.open();
        w.member("temperature", fieldvalue::computed(t));
        w.member("rt", fieldvalue::computed(a->rt));
        w.member("fourth", fourthfield(a->fourthw, a->fourthwt));
        w.newline();
        putjsonbasins(w, a, s, t);
        w.close();
    }
    w.closelist();
    w.close();
}

static void puttemperatures(const char *name, struct basinanalysis *a, const struct settings *s)
{
    const std::vector<double> &ts = s->temperatures;

    if (s->form == CSV)
        putcsvtemperatures(a, s);
    else if (s->form == JSON)
        putjsontemperatures(name, a, s);
    else
        for (size_t k = 0; k < ts.size(); k++) {
            weighbasins(ts[k], a);
            printf("%s", k > 0 ? "\n" : "");
            putplain(name, a, s, ts[k], nullptr);
        }
}

static const fieldnames SADDLEFIELDS = {"basin_a", "basin_b", "phi", "psi", "erel"};

static record saddlerecord(const struct basinanalysis *a, const basinsaddle &t)
{
    return {fieldvalue::whole(t.a + 1), fieldvalue::whole(t.b + 1), anglefield(a, t.cell, 0),
            anglefield(a, t.cell, 1), fieldvalue::wide(erelof(a, t.cell))};
}

void putsaddles(const char *name, const struct basinanalysis *a, const struct settings *s)
{
    const std::vector<basinsaddle> &all = a->touching;

    if (s->form == CSV) {
        fputs(csvline(SADDLEFIELDS).c_str(), stdout);
        for (const basinsaddle &t : all)
            fputs(csvline(saddlerecord(a, t)).c_str(), stdout);
    } else if (s->form == JSON) {
        jsonwriter w(stdout);

        w.open();
        w.member("map", fieldvalue::text(name));
        w.member("quantity", fieldvalue::text(quantitytext(s->quantity)));
        w.member("barrier_threshold", fieldvalue::asread(s->barrier));
        w.member("basins", fieldvalue::whole((long long)a->basins.size()));
        w.newline();
        w.openlist("saddles");
        for (const basinsaddle &t : all)
            w.element(SADDLEFIELDS, saddlerecord(a, t));
        w.closelist();
        w.close();
    } else {
        printf("%s: %s, %zu saddle%s between %zu basin%s, barriers below %.2f kcal/mol "
               "merged\n\n",
               name, quantitytext(s->quantity).c_str(), all.size(), all.size() == 1 ? "" : "s",
               a->basins.size(), a->basins.size() == 1 ? "" : "s", s->barrier);
        printf("basin  basin     phi     psi     Erel\n");
        for (const basinsaddle &t : all)
            printf("%5d  %5d  %6.1f  %6.1f  %7.2Lf\n", t.a + 1, t.b + 1, angleof(a, t.cell, 0),
                   angleof(a, t.cell, 1), erelof(a, t.cell));
    }
}

/* The highest energy of a path above the lowest of the map and above its
 * first and its last cell. */
struct pathheights {
    long double highest, forward, back;
};

static pathheights heightsof(const struct basinanalysis *a, const std::vector<size_t> &path)
{
    /* The cells are in the order of their energies: the last is the highest. */
    const size_t top = *std::max_element(path.begin(), path.end());
    const double e = a->cells[top].energy;
    return {erelof(a, top), difference(e, a->cells[path.front()].energy),
            difference(e, a->cells[path.back()].energy)};
}

static const fieldnames PATHFIELDS = {"step", "phi", "psi", "erel"};

static record pathrecord(const struct basinanalysis *a, size_t k, size_t cell)
{
    return {fieldvalue::whole((long long)k), anglefield(a, cell, 0), anglefield(a, cell, 1),
            fieldvalue::wide(erelof(a, cell))};
}

static void putjsonpath(const char *name, const struct basinanalysis *a, const struct settings *s,
                        const std::vector<size_t> &path, const pathheights &h, const patherrors *e)
{
    jsonwriter w(stdout);

    w.open();
    w.member("map", fieldvalue::text(name));
    w.member("quantity", fieldvalue::text(quantitytext(s->quantity)));
    w.member("barrier_threshold", fieldvalue::asread(s->barrier));
    w.member("from_basin", fieldvalue::whole(a->cells[path.front()].basin + 1));
    w.member("to_basin", fieldvalue::whole(a->cells[path.back()].basin + 1));
    w.newline();
    w.member("highest_erel", fieldvalue::wide(h.highest));
    if (e != nullptr) {
        w.newline();
        w.member("table", fieldvalue::text(e->table));
        w.member("blocks", fieldvalue::whole(e->blocks));
        w.newline();
        putjsonfigure(w, "barrier_forward", e->forward, e->blocks);
        putjsonfigure(w, "barrier_back", e->back, e->blocks);
    } else {
        w.member("barrier_forward", fieldvalue::wide(h.forward));
        w.member("barrier_back", fieldvalue::wide(h.back));
    }
    w.newline();
    w.openlist("path");
    for (size_t k = 0; k < path.size(); k++)
        w.element(PATHFIELDS, pathrecord(a, k, path[k]));
    w.closelist();
    w.close();
}

/* The heights of a path under its plain table: from the map, or with e
 * from the block table with their errors. */
static void putplainheights(const pathheights &h, const patherrors *e)
{
    printf("\nhighest Erel      %7.2Lf kcal/mol\n", h.highest);
    if (e == nullptr) {
        printf("barrier forward   %7.2Lf kcal/mol\nbarrier back      %7.2Lf kcal/mol\n", h.forward,
               h.back);
        return;
    }
    bool marked = false;
    putplainheight("barrier forward", e->forward, e->blocks, &marked);
    putplainheight("barrier back", e->back, e->blocks, &marked);
    putplainmark(e->blocks, marked);
}

void putpath(const char *name, const struct basinanalysis *a, const struct settings *s,
             const std::vector<size_t> &path, const patherrors *e)
{
    const pathheights h = heightsof(a, path);
    const int from = a->cells[path.front()].basin + 1, to = a->cells[path.back()].basin + 1;

    if (s->form == CSV) {
        fputs(csvline(PATHFIELDS).c_str(), stdout);
        for (size_t k = 0; k < path.size(); k++)
            fputs(csvline(pathrecord(a, k, path[k])).c_str(), stdout);
    } else if (s->form == JSON) {
        putjsonpath(name, a, s, path, h, e);
    } else {
        printf("%s: %s, path from basin %d to basin %d, %zu step%s, barriers below %.2f "
               "kcal/mol merged\n",
               name, quantitytext(s->quantity).c_str(), from, to, path.size() - 1,
               path.size() == 2 ? "" : "s", s->barrier);
        if (e != nullptr)
            putplainsource(e->table, e->blocks);
        printf("\n step     phi     psi     Erel\n");
        for (size_t k = 0; k < path.size(); k++)
            printf("%5zu  %6.1f  %6.1f  %7.2Lf\n", k, angleof(a, path[k], 0),
                   angleof(a, path[k], 1), erelof(a, path[k]));
        putplainheights(h, e);
    }
}

/* Each cell's basin, as a map file that the map tools read: phi and psi of
 * the cell in 0..360, its energy, and its basin number as the fourth number. */
int writecells(const char *file, const char *name, const struct basinanalysis *a)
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

void putbasins(const char *name, struct basinanalysis *a, const struct settings *s,
               const basinerrors *e)
{
    if (!s->temperatures.empty())
        puttemperatures(name, a, s);
    else if (s->form == CSV)
        putcsvbasins(a, s, e);
    else if (s->form == JSON)
        putjson(name, a, s, e);
    else
        putplain(name, a, s, s->temperature, e);
}
