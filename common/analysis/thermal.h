#ifndef THERMAL_H
#define THERMAL_H

/* The temperature of a run that names none, in kelvin. */
const double TDEFAULT = 298.0;

/* RT in kcal/mol at t kelvin: ((kB x t) x NA) / 4185.5. */
double thermalenergy(double t);

/* RT in kJ/mol at t kelvin with the exact SI constants, kB x t x NA / 1000:
 * the energy unit of the bias potentials that simulation programs write,
 * which is not the suite's own RT above. */
double sithermalenergy(double t);
/* Kilojoules per kilocalorie (the thermochemical calorie). */
const double KJPERKCAL = 4.184;

/* The thermal weight exp(-(e - ref) / rt) of an energy e measured from ref,
 * for e >= ref: exactly 1 at ref, also where rt has underflowed to 0, and
 * finite where e - ref overflows. */
double boltzmann(double e, double ref, double rt);

#endif
