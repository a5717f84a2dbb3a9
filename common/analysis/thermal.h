#ifndef THERMAL_H
#define THERMAL_H

/* The temperature of a run that names none, in kelvin. */
const double TDEFAULT = 298.0;

/* RT in kcal/mol at t kelvin: ((kB x t) x NA) / 4185.5. */
double thermalenergy(double t);

/* The thermal weight exp(-(e - ref) / rt) of an energy e measured from ref,
 * for e >= ref: exactly 1 at ref, also where rt has underflowed to 0, and
 * finite where e - ref overflows. */
double boltzmann(double e, double ref, double rt);

#endif
