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

/* An angle of 0 to 360 degrees as a Ramachandran plot reads it, in
 * (-180, 180]. */
inline double ramachandran(double angle)
{
    return angle > 180.0 ? angle - 360.0 : angle;
}

/* The difference of two angles in (-540, 540) taken the shorter way round
 * the circle, in [-180, 180]. */
inline double shorterway(double d)
{
    return d > 180.0 ? d - 360.0 : d < -180.0 ? d + 360.0 : d;
}

/* How far apart two angles lie round the circle, from 0 to 180. */
inline double angledistance(double a, double b)
{
    const double d = fabs(fmod(a - b, 360.0));

    return fmin(d, 360.0 - d);
}

#endif
