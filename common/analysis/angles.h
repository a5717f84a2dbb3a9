#ifndef ANGLES_H
#define ANGLES_H

#include <math.h>

/* Torsion angles, in degrees. */

/* A torsion whose absolute angle is above this is trans, one at or below
 * it gauche: the split of a profile's populations. */
const double TRANSLIMIT = 120.0;

/* The angle a in [0, 360), as fmod brings it there; a result that lies
 * less than below under 360 is 0, as is one that rounds to 360. An angle
 * already in [0, 360) is returned without fmod, which would give it back:
 * the grid reads every angle of a map this way. Not finite: NaN. */
inline double reduceangle(double a, double below = 0.0)
{
    double r = a;

    if (!(a >= 0.0 && a < 360.0)) {
        r = fmod(a, 360.0);
        if (r < 0.0)
            r += 360.0;
    }
    return r >= 360.0 - below ? 0.0 : r;
}

#endif
