#ifndef TEMPERATURE_H
#define TEMPERATURE_H

/* Checks a temperature argument after its "%lf" scan gave the result
 * scanned and the value t. Returns 0 for a usable temperature, or 1 after a
 * message "prog: arg: what" when no number was read, or the value is not
 * finite or not above 0 K (every weight would be infinite or undefined). */
int badtemperature(const char *prog, const char *arg, int scanned, double t);

/* Reads a whole argument as a temperature, checked as badtemperature
 * checks it. Returns 0, or 1 after a message. */
int temperaturearg(const char *prog, const char *text, double *t);

/* RT in kcal/mol at t kelvin: ((kB x t) x NA) / 4185.5. */
double thermalenergy(double t);

/* The thermal weight exp(-(e - ref) / rt) of an energy e measured from ref,
 * for e >= ref: exactly 1 at ref, also where rt has underflowed to 0, and
 * finite where e - ref overflows. */
double boltzmann(double e, double ref, double rt);

#endif
