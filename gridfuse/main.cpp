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
#include "progress.h"
#include "sinput.h"

static const char prog[] = "gridfuse";
static const double ECAP = 10.0;

static void putminimum(FILE *fp, const char *format, const struct mapminimum *min)
{
    fprintf(fp, format, min->phi, min->psi, min->energy);
}

static const char MINLINE[] = "\nMINIMUM: PHI= %.2lf  PSI= %.2lf  Emin= %.5lf kcal/mol\n\n";

/* Reads the first map into the table with its progress marks. Returns 0, or
 * 1 when the map does not fit the table or holds a row that is no point. */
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
    if (r != MAPROW_END) {
        maprowerror(prog, name, i, r);
        return 1;
    }
    putmark('+', i);
    t->n = i;
    return 0;
}

/* Reads all n rows of a further map before any is merged, so that a map
 * which does not match the first one changes nothing. */
static int readfurther(FILE *fp, const char *name, struct maptable *rows, int n)
{
    double dropped;
    int i, r;

    skipmapheader(fp);
    for (i = 0; i < n; i++) {
        r = readmappoint(fp, rows, i, &dropped);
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

int main(void)
{
    static struct maptable table, rows;
    struct mapminimum min = {1.0e10, 0.0, 0.0, 0.0};
    char *name;
    FILE *fp;
    int status = 0, refused = 0;

    table.n = 0;
    name = getstring("Write name on UNIRAS map file: ");
    fp = fileopen(name, "rt");
    if (fp != NULL) {
        printf("UNIRAS map file %s opened for read-only access\n\n", name);
        putruler(1);
        refused = readfirst(fp, name, &table, &min);
    } else {
        status = 1;
    }
    fileclose(name, fp);
    free(name);
    if (refused)
        return 1;
    putruler(1);
    putminimum(stdout, MINLINE, &min);

    for (;;) {
        name = getstring("Write name on UNIRAS map file: ");
        fp = fileopen(name, "rt");
        if (fp == NULL)
            break;
        printf("UNIRAS map file %s opened for read-only access\n\n", name);
        putruler(1);
        if (readfurther(fp, name, &rows, table.n) == 0) {
            mergemap(&table, &rows, &min);
            min.phi = wrapangle(min.phi);
            min.psi = wrapangle(min.psi);
        }
        putruler(0);
        putminimum(stdout, MINLINE, &min);
        fileclose(name, fp);
        free(name);
    }
    free(name);
    putminimum(stdout, MINLINE, &min);

    name = getstring("Write name on UNIRAS target file : ");
    fp = fileopen(name, "wt");
    if (fp == NULL) {
        free(name);
        return 1;
    }
    printf("PHIPSI plot UNIRAS file %s opened for write access\n\n", name);
    writemerged(fp, &table, &min);
    if (fileclose(name, fp) != 0)
        status = 1;
    free(name);
    return status;
}
