#ifndef MAPTABLE_H
#define MAPTABLE_H

#include <stdio.h>

#include "capacity.h"
#include "readresult.h"
#include "wholeline.h"

/* Points of a phi/psi map, in file order. */
struct maptable {
    double phi[MAXPOINTS];
    double psi[MAXPOINTS];
    double energy[MAXPOINTS];
    double fourth[MAXPOINTS];
    int n;
};

/* The lowest point of the maps read so far, with its fourth number. */
struct mapminimum {
    double energy;
    double phi;
    double psi;
    double fourth;
};

void skipmapheader(FILE *fp);
int readmaprow(linereader &in, double *phi, double *psi, double *energy, double *fourth);
int readmappoint(linereader &in, struct maptable *t, int i, double *fourth);
void maprowerror(const char *prog, const char *file, int i, int result);
int targetrefused(const char *prog, const char *target, int firstread, const char *listend);
void mergemap(struct maptable *t, const struct maptable *rows, struct mapminimum *min, char *marks);
/* The line "MINIMUM: PHI= %.2f  PSI= %.2f  Emin= %.5f kcal/mol", followed by
 * " OR= %.2f" with the fourth number for a rotation map: the first line of a
 * merged map, or on the console between empty lines. */
void putminimumline(FILE *fp, int console, int rotation, const struct mapminimum *min);

#endif
