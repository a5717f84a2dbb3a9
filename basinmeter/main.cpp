/*
 * basinmeter: measures the region of a phi/psi energy map that lies below a
 * relative energy cutoff: its area, the occupied fraction of the map, the
 * volume under the cutoff region and the shares of that volume in three
 * ranges of phi.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "fileoper.h"
#include "maptable.h"
#include "sinput.h"
#include "stdstreams.h"

static const char prog[] = "basinmeter";

/* Points at the 360-degree edge repeat those at 0 degrees. */
static const double EDGE = 360.0;
/* Each counted point stands for one 10 by 10 degree cell of the grid. */
static const double CELL = 100.0;

/* The sums of relative energies are also held wider than a double: energies
 * near the largest double can add up beyond it. */
struct basin {
    double area;
    double total;
    double energy;
    double range[3];
    long double wideenergy;
    long double widerange[3];
};

/* Reads the map into the table and finds its first lowest point. Returns 0,
 * 1 when the map does not fit the table or holds a row that is no point, or
 * 2 when the file could not be read. */
static int readmap(FILE *fp, const char *name, struct maptable *t, struct mapminimum *min)
{
    int i, r;

    skipmapheader(fp);
    for (i = 0; (r = readmappoint(fp, t, i, NULL)) >= 0; i++)
        if (t->energy[i] < min->energy) {
            min->energy = t->energy[i];
            min->phi = t->phi[i];
            min->psi = t->psi[i];
        }
    if (r == MAPROW_ERROR)
        return 1 + readerror(prog, name, fp);
    if (r != MAPROW_END) {
        maprowerror(prog, name, i, r);
        return 1;
    }
    t->n = i;
    return 0;
}

static void measure(const struct maptable *t, double emin, double cutoff, struct basin *b)
{
    for (int j = 0; j < t->n; j++) {
        if (t->phi[j] == EDGE || t->psi[j] == EDGE)
            continue;
        double e = t->energy[j] - emin;
        double phi = t->phi[j];
        int k = phi >= 0.0 && phi < 120.0     ? 0
                : phi >= 120.0 && phi < 240.0 ? 1
                : phi >= 240.0 && phi < 360.0 ? 2
                                              : -1;

        if (e < cutoff) {
            b->area += CELL;
            b->energy += e;
            b->wideenergy += e;
            if (k >= 0) {
                b->range[k] += e;
                b->widerange[k] += e;
            }
        }
        b->total += CELL;
    }
}

/* A quotient over a zero divisor is not a number; it is printed without the
 * sign that the division may leave on it. */
static void putquotient(const char *label, double q)
{
    if (isnan(q))
        printf("%s%10s\n\n", label, "nan");
    else
        printf("%s%10.3lf\n\n", label, q);
}

/* The wide sums stand in only where the double ones overflowed. */
static void putresults(const struct basin *b)
{
    static const char *const label[3] = {
        "    phi [  0; 120[: ", "    phi [120; 240[: ", "    phi [240; 360[: "};
    double volume = b->energy * CELL;

    printf("         AREA of potential energy surface: %10.3lf\n\n", b->area);
    printf("   TOTAL AREA of potential energy surface: %10.3lf\n\n", b->total);
    putquotient("OCCUPIED AREA of potential energy surface: ", b->area / b->total);
    if (isfinite(volume))
        printf("    3D VOLUME of potential energy surface: %10.3lf\n\n", volume);
    else
        printf("    3D VOLUME of potential energy surface: %10.3Lf\n\n", b->wideenergy * CELL);
    for (int k = 0; k < 3; k++)
        putquotient(label[k], isfinite(b->energy) ? b->range[k] / b->energy
                                                  : (double)(b->widerange[k] / b->wideenergy));
}

int main(void)
{
    static struct maptable table;
    const struct mapminimum nominimum = {1.0e10, 0.0, 0.0, 0.0};
    struct mapminimum min = nominimum;
    struct basin basin = {0.0, 0.0, 0.0, {0.0, 0.0, 0.0}, 0.0L, {0.0L, 0.0L, 0.0L}};
    char *name;
    FILE *fp;
    double cutoff;
    int status = 0, read = 0;

    startprogram(prog);
    table.n = 0;
    name = getstring("Write name on UNIRAS map file: ");
    fp = inputopen(prog, name);
    if (fp != NULL) {
        printf("UNIRAS map file %s opened for read-only access\n\n", name);
        read = readmap(fp, name, &table, &min);
    }
    fileclose(name, fp);
    free(name);
    if (read == 1)
        return 1;
    /* A map that cannot be read counts as one that cannot be opened. */
    if (fp == NULL || read == 2) {
        status = 1;
        table.n = 0;
        min = nominimum;
    }
    printf("\nMINIMUM: PHI= %.2lf  PSI= %.2lf  Emin= %.5lf kcal/mol\n\n", min.phi, min.psi,
           min.energy);

    cutoff = getreal("Write relative energy cutoff (kcal/mol): ");
    measure(&table, min.energy, cutoff, &basin);
    putresults(&basin);
    return status;
}
