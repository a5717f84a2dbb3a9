#include "temperature.h"

#include <math.h>

#include "cmdline.h"
#include "complain.h"

int badtemperature(const char *prog, const char *arg, int scanned, double t)
{
    if (scanned != 1)
        complain(prog, arg, 0, "temperature is not a number");
    else if (!isfinite(t))
        complain(prog, arg, 0, "temperature is not finite");
    else if (t <= 0.0)
        complain(prog, arg, 0, "temperature must be above 0 K");
    else
        return 0;
    return 1;
}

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

double boltzmann(double e, double ref, double rt)
{
    double rel = e - ref;

    if (rel == 0.0)
        return 1.0;
    if (isinf(rel))
        return exp(-(e / rt - ref / rt));
    return exp((-rel) / rt);
}

/* The number is read first: the order in which a call's arguments are
 * evaluated is the compiler's, and the check must see the new value. */
int temperaturearg(const char *prog, const char *text, double *t)
{
    int scanned = numberarg(NULL, text, t) == 0;

    return badtemperature(prog, text, scanned, *t);
}
