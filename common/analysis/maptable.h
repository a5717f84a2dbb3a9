#ifndef MAPTABLE_H
#define MAPTABLE_H

#include <vector>

#include "analysis/capacity.h"

/* One data row of a map, as read: a map is its rows in file order, a
 * std::vector<maprow>, whatever its grid, and so is a table of the merges
 * (which hold MAXPOINTS rows at most). */
struct maprow {
    double phi, psi, energy, fourth; /* fourth 0 where the row has none */
    bool hasfourth;
    long line; /* line of the file, for messages; 0 where no message needs it */
};

/* The lowest point of the maps read so far, with its fourth number. */
struct mapminimum {
    double energy;
    double phi;
    double psi;
    double fourth;
};

/* The plateau of a merged optical rotation map: spinfuse writes each point
 * it caps PLATEAUENERGY kcal/mol above the lowest energy, with the rotation
 * PLATEAUROTATION, and mapplot draws the points of these two values as the
 * plateau. */
const double PLATEAUENERGY = 20.0;
const double PLATEAUROTATION = -200.0;

/* Merges the rows of a further map, as many as the table's, into the table
 * by position, keeping the lower energy at each point with the angles and
 * fourth number that come with it. Each point's mark goes to marks, unless
 * it is NULL: "M" for a new minimum, "+" for a replaced point, a blank for a
 * point that stays. A tie changes nothing. */
void mergemap(std::vector<maprow> &table, const std::vector<maprow> &rows, struct mapminimum *min,
              char *marks);

#endif
