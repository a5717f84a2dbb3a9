#ifndef TEMPERATURE_H
#define TEMPERATURE_H

/* Checks a temperature argument after its "%lf" scan gave the result
 * scanned and the value t. Returns 0 for a usable temperature, or 1 after a
 * message "prog: arg: what" when no number was read, or the value is not
 * finite or not above 0 K (every weight would be infinite or undefined). */
int badtemperature(const char *prog, const char *arg, int scanned, double t);

#endif
