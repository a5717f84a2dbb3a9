#ifndef ANGLES_H
#define ANGLES_H

/* Torsion angles, in degrees. */

/* A torsion whose absolute angle is above this is trans, one at or below
 * it gauche: the split of a profile's populations. */
const double TRANSLIMIT = 120.0;

#endif
