#include "analysis/thermal.h"

#include <math.h>

/* fixed output: the constants of every population and weight the suite has
 * printed, older than the SI's and a float for the calorie, 4185.5 J; kept,
 * as a change would move the last digits of every stored result. */
static const double KBOLTZ = 1.38062e-23; /* J/K */
static const double AVOGADRO = 6.0221e23; /* per mole */
static const float JPERKCAL = 4185.5f;    /* joules per kilocalorie */

/* Above some 2e307 K the product kB x t x NA overflows where RT itself
 * does not; the other order of the same arithmetic then gives it. */
double thermalenergy(double t)
{
    double rt = ((KBOLTZ * t) * AVOGADRO) / JPERKCAL;

    if (isinf(rt))
        rt = (KBOLTZ * t) * (AVOGADRO / JPERKCAL);
    return rt;
}

/* The SI's exact values since 2019. */
static const double KBOLTZ_SI = 1.380649e-23;    /* J/K */
static const double AVOGADRO_SI = 6.02214076e23; /* per mole */

double sithermalenergy(double t)
{
    return KBOLTZ_SI * t * AVOGADRO_SI / 1000.0;
}

double boltzmann(double e, double ref, double rt)
{
    double rel = e - ref;

    if (rel == 0.0)
        return 1.0;
    if (isinf(rel))
        return exp(-(e / rt - ref / rt));
    return exp((-rel) / rt);
}
