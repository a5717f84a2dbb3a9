/*
 * gridfuse: merges phi/psi energy maps point by point, keeping the lowest
 * energy at each grid point, and writes the merged map with absolute and
 * relative energies.
 */
#include <stdio.h>
#include <stdlib.h>

#include "complain.h"
#include "fileoper.h"
#include "maptable.h"
#include "outfile.h"
#include "progress.h"
#include "sinput.h"
#include "stdstreams.h"

static const char prog[] = "gridfuse";
static const double ECAP = 10.0;

static void putminimum(FILE *fp, const char *format, const struct mapminimum *min)
{
    fprintf(fp, format, min->phi, min->psi, min->energy);
}

static const char MINLINE[] = "\nMINIMUM: PHI= %.2lf  PSI= %.2lf  Emin= %.5lf kcal/mol\n\n";

/* Reads the first map into the table with its progress marks. Returns 0, 1
 * when the map does not fit the table or holds a row that is no point, or 2
 * when the file could not be read. */
static int readfirst(FILE *fp, const char *name, struct maptable *t, struct mapminimum *min)
{
    double dropped;
    int i, r;

    skipmapheader(fp);
    for (i = 0; (r = readmappoint(fp, t, i, &dropped)) >= 0; i++) {
        char mark = '+';

        if (t->energy[i] < min->energy) {
            min->energy = t->energy[i];
            min->phi = t->phi[i];
            min->psi = t->psi[i];
            mark = 'M';
        }
        putmark(mark, i);
    }
    if (r == MAPROW_ERROR)
        return 1 + readerror(prog, name, fp);
    if (r != MAPROW_END) {
        maprowerror(prog, name, i, r);
        return 1;
    }
    putmark('+', i);
    t->n = i;
    return 0;
}

/* Reads all n rows of a further map before any is merged, so that a map
 * which does not match the first one changes nothing. Returns 0, 1 for a
 * skipped map, or 2 when the file could not be read. */
static int readfurther(FILE *fp, const char *name, struct maptable *rows, int n)
{
    double dropped;
    int i, r;

    skipmapheader(fp);
    for (i = 0; i < n; i++) {
        r = readmappoint(fp, rows, i, &dropped);
        if (r == MAPROW_ERROR)
            return 1 + readerror(prog, name, fp);
        if (r == MAPROW_END) {
            complain(prog, name, i + 3, "data ends after %d of %d rows; map skipped", i, n);
            return 1;
        }
        if (r < 0) {
            complain(prog, name, i + 3, "fewer than three numbers; map skipped");
            return 1;
        }
    }
    return 0;
}

static double wrapangle(double a)
{
    return a > 180.0 ? a - 360.0 : a;
}

static void writemerged(FILE *fp, struct maptable *t, const struct mapminimum *min)
{
    putminimum(fp, "MINIMUM: PHI= %.2lf  PSI= %.2lf  Emin= %.5lf kcal/mol\n", min);
    fputs("     phi       psi            Eabs            Erel\n", fp);
    for (int k = 0; k < t->n; k++) {
        if (t->energy[k] - min->energy > ECAP)
            t->energy[k] = min->energy + ECAP;
        fprintf(fp, "%10.1lf%10.1lf%15.2lf%15.2lf\n", t->phi[k], t->psi[k], t->energy[k],
                t->energy[k] - min->energy);
    }
}

/* Returns the exit status. */
static int writetarget(const char *name, struct maptable *t, const struct mapminimum *min)
{
    outfile target;
    FILE *fp = target.open(name);

    if (fp == NULL)
        return 1;
    printf("PHIPSI plot UNIRAS file %s opened for write access\n\n", name);
    writemerged(fp, t, min);
    return target.close() != 0 ? 1 : 0;
}

int main(void)
{
    static struct maptable table, rows;
    const struct mapminimum nominimum = {1.0e10, 0.0, 0.0, 0.0};
    struct mapminimum min = nominimum;
    char *name, *listend;
    FILE *fp;
    int status = 0, first = 0, further;

    startprogram(prog);
    table.n = 0;
    name = getstring("Write name on UNIRAS map file: ");
    fp = inputopen(prog, name);
    if (fp != NULL) {
        printf("UNIRAS map file %s opened for read-only access\n\n", name);
        putruler(1);
        first = readfirst(fp, name, &table, &min);
    }
    fileclose(name, fp);
    free(name);
    if (first == 1)
        return 1;
    /* A first map that cannot be read counts as one that cannot be opened. */
    if (fp == NULL || first == 2) {
        status = 1;
        table.n = 0;
        min = nominimum;
    }
    putruler(1);
    putminimum(stdout, MINLINE, &min);

    for (;;) {
        listend = getstring("Write name on UNIRAS map file: ");
        fp = inputopen(prog, listend);
        if (fp == NULL)
            break;
        printf("UNIRAS map file %s opened for read-only access\n\n", listend);
        putruler(1);
        further = readfurther(fp, listend, &rows, table.n);
        fileclose(listend, fp);
        if (further == 2)
            break;
        if (further == 0) {
            mergemap(&table, &rows, &min);
            min.phi = wrapangle(min.phi);
            min.psi = wrapangle(min.psi);
        }
        putruler(0);
        putminimum(stdout, MINLINE, &min);
        free(listend);
    }
    putminimum(stdout, MINLINE, &min);

    name = getstring("Write name on UNIRAS target file : ");
    status = targetrefused(prog, name, status == 0, listend) ? 1 : writetarget(name, &table, &min);
    free(listend);
    free(name);
    return status;
}
