#ifndef MAPTABLE_H
#define MAPTABLE_H

#include "analysis/capacity.h"

/* Points of a phi/psi map, in file order. */
struct maptable {
    double phi[MAXPOINTS];
    double psi[MAXPOINTS];
    double energy[MAXPOINTS];
    double fourth[MAXPOINTS];
    int n;
};

/* One data row of a map, as read. */
struct maprow {
    double phi, psi, energy, fourth;
    bool hasfourth;
    long line; /* line of the file, for messages */
};

/* The lowest point of the maps read so far, with its fourth number. */
struct mapminimum {
    double energy;
    double phi;
    double psi;
    double fourth;
};

/* An angle of 0 to 360 degrees as a Ramachandran plot reads it, in
 * (-180, 180]. */
double ramachandran(double angle);

/* Merges the rows of a further map into the table by position, keeping the
 * lower energy at each point with the angles and fourth number that come
 * with it. Each point's mark goes to marks, unless it is NULL: "M" for a new
 * minimum, "+" for a replaced point, a blank for a point that stays. A tie
 * changes nothing. */
void mergemap(struct maptable *t, const struct maptable *rows, struct mapminimum *min, char *marks);

#endif
