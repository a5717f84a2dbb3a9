/*
 * spinfuse: merges optical rotation maps point by point, keeping at each grid
 * point the line of lowest energy with its angles and optical rotation, and
 * writes the merged optical rotation file with relative energies.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "complain.h"
#include "fileoper.h"
#include "maptable.h"
#include "outfile.h"
#include "progress.h"
#include "sinput.h"
#include "stdstreams.h"
#include "wholeline.h"

static const char prog[] = "spinfuse";
static const char MAPPROMPT[] = "Write name on Optical Rotation map file: ";
static const double ECAP = 20.0;
static const double ORCAP = -200.0;

/* The table's fourth column, and the minimum's, hold the optical rotation. */
static void putminimum(FILE *fp, const char *format, const struct mapminimum *min)
{
    fprintf(fp, format, min->phi, min->psi, min->energy, min->fourth);
}

static const char MINLINE[] =
    "\nMINIMUM: PHI= %.2lf  PSI= %.2lf  Emin= %.5lf kcal/mol OR= %.2lf\n\n";

enum {
    ORLINE_NONE = -2, /* the file has no further line */
    ORLINE_ERROR = -3 /* the file could not be read */
};

/* A line of an optical rotation map holds phi, psi, the energy, two numbers
 * that are not used, and the optical rotation. The line is parsed whole,
 * however long. Returns the number of values read (6 for a point, -1 for a
 * line of white space only), ORLINE_NONE or ORLINE_ERROR. */
static int readorline(FILE *fp, char **line, size_t *size, double *phi, double *psi, double *energy,
                      double *rot)
{
    double unused;
    long len = get_wholeline(fp, line, size);

    if (len == WHOLELINE_ERROR)
        return ORLINE_ERROR;
    if (len < 0)
        return ORLINE_NONE;
    return sscanf(*line, "%lf%lf%lf%lf%lf%lf", phi, psi, energy, &unused, &unused, rot);
}

/* Reads the first map into the table with its progress marks; its points end
 * at the first line that is no point. Returns 0, 1 when the map holds more
 * points than the table, or 2 when the file could not be read. */
static int readfirst(FILE *fp, const char *name, struct maptable *t, struct mapminimum *min)
{
    char *line = NULL;
    size_t size = 0;
    double phi = 0.0, psi = 0.0, energy = 0.0, rot = 0.0;
    int k, r;

    for (k = 0; (r = readorline(fp, &line, &size, &phi, &psi, &energy, &rot)) == 6; k++) {
        char mark = '+';

        if (k >= MAXPOINTS) {
            complain(prog, name, k + 1, "more than %d points", MAXPOINTS);
            free(line);
            return 1;
        }
        t->phi[k] = phi;
        t->psi[k] = psi;
        t->energy[k] = energy;
        t->fourth[k] = rot;
        if (energy < min->energy) {
            min->energy = energy;
            printf("Eminr = %.3lf no = %d nch = %d \n", min->energy, k, r);
            min->phi = phi;
            min->psi = psi;
            min->fourth = rot;
            mark = 'M';
        }
        putmark(mark, k);
    }
    free(line);
    if (r == ORLINE_ERROR)
        return 1 + readerror(prog, name, fp);
    putmark('+', k);
    t->n = k;
    return 0;
}

/* Reads and checks all n lines of a further map before any is merged, so
 * that a map which does not match the first one changes nothing. Returns 0,
 * 1 for a skipped map, or 2 when the file could not be read. */
static int readfurther(FILE *fp, const char *name, struct maptable *rows, int n)
{
    char *line = NULL;
    size_t size = 0;
    int status = 0;

    for (int j = 0; j < n && status == 0; j++) {
        int r = readorline(fp, &line, &size, &rows->phi[j], &rows->psi[j], &rows->energy[j],
                           &rows->fourth[j]);

        if (r == ORLINE_ERROR) {
            status = 1 + readerror(prog, name, fp);
        } else if (r == ORLINE_NONE) {
            complain(prog, name, j + 1, "map ends after %d of %d lines; map skipped", j, n);
            status = 1;
        } else if (r != 6) {
            complain(prog, name, j + 1, "fewer than six numbers; map skipped");
            status = 1;
        }
    }
    free(line);
    return status;
}

/* Points more than ECAP above the entered global minimum go to a plateau
 * ECAP above the lowest energy found, with the rotation ORCAP. Negative
 * angles are shifted up once. An entered minimum far above the one found
 * can leave a relative energy beyond the largest double: it is written from
 * wider arithmetic. */
static void writemerged(FILE *fp, struct maptable *t, const struct mapminimum *min, double global)
{
    putminimum(fp, "MINIMUM: PHI= %.2lf  PSI= %.2lf  Emin= %.5lf kcal/mol OR= %.2lf\n", min);
    fputs("     phi       psi            Erel            OR\n", fp);
    for (int j = 0; j < t->n; j++) {
        if (t->energy[j] - global > ECAP) {
            t->energy[j] = min->energy + ECAP;
            t->fourth[j] = ORCAP;
        }
        if (t->phi[j] < 0.0)
            t->phi[j] += 360.0;
        if (t->psi[j] < 0.0)
            t->psi[j] += 360.0;
        if (isinf(t->energy[j] - min->energy))
            fprintf(fp, "%10.1lf%10.1lf%15.2Lf%15.2lf\n", t->phi[j], t->psi[j],
                    (long double)t->energy[j] - min->energy, t->fourth[j]);
        else
            fprintf(fp, "%10.1lf%10.1lf%15.2lf%15.2lf\n", t->phi[j], t->psi[j],
                    t->energy[j] - min->energy, t->fourth[j]);
    }
}

/* Returns the exit status. */
static int writetarget(const char *name, struct maptable *t, const struct mapminimum *min,
                       double global)
{
    outfile target;
    FILE *fp = target.open(name);

    if (fp == NULL)
        return 1;
    printf("Merged OR file %s opened for write access\n\n", name);
    writemerged(fp, t, min, global);
    return target.close() != 0 ? 1 : 0;
}

int main(void)
{
    static struct maptable table, rows;
    /* Angles and rotation read 0.00 until some point becomes the minimum. */
    const struct mapminimum nominimum = {10000.0, 0.0, 0.0, 0.0};
    struct mapminimum min = nominimum;
    double global;
    char *name, *listend;
    FILE *fp;
    int status = 0, first = 0, further;

    startprogram(prog);
    table.n = 0;
    global = getreal("Write global energy minimum: ");

    name = getstring(MAPPROMPT);
    fp = inputopen(prog, name);
    if (fp != NULL) {
        printf("OR map file %s opened for read-only access\n\n", name);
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
        listend = getstring(MAPPROMPT);
        fp = inputopen(prog, listend);
        if (fp == NULL)
            break;
        printf("OR map file %s opened for read-only access\n\n", listend);
        putruler(1);
        further = readfurther(fp, listend, &rows, table.n);
        fileclose(listend, fp);
        if (further == 2)
            break;
        if (further == 0)
            mergemap(&table, &rows, &min);
        putruler(0);
        putminimum(stdout, MINLINE, &min);
        free(listend);
    }
    putminimum(stdout, MINLINE, &min);

    name = getstring("Write name on Optical Rotation target file : ");
    status = targetrefused(prog, name, status == 0, listend)
                 ? 1
                 : writetarget(name, &table, &min, global);
    free(listend);
    free(name);
    return status;
}
