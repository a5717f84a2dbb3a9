#ifndef MAPQUANTITY_H
#define MAPQUANTITY_H

#include <string>

#include "analysis/failure.h"

/*
 * What the third column of a map holds, as the map's column line (its
 * second header line) names it: a free energy where the line's third word
 * is F, at the temperature that "at T K" right after it gives; an energy
 * for any other line, as every map of the merging programs is. A free
 * energy weighed exp(-F/RT) gives populations at its own temperature only.
 * A third word dF is the standard error of a free energy, a map of how sure
 * another map is, which holds no energies to weigh.
 */
struct mapquantity {
    bool free = false;  /* a free energy */
    double t = 0.0;     /* its temperature in kelvin; 0 where unknown */
    bool error = false; /* the standard error of a free energy */
};

/* What the column line says; a temperature that is no number above 0 is
 * unknown. */
mapquantity readquantity(const char *columnline);

/* "energy", "free energy" or "free energy at T K", T as %g writes it;
 * "standard error of the free energy" and the same with " at T K". */
std::string quantitytext(const mapquantity &q);

/* The column line of a map of free energies at t kelvin, "phi psi F at T
 * K", T as %g writes it; "phi psi F" where t is 0, unknown. */
std::string freeenergycolumns(double t);

/* The column line of a map of standard errors of free energies at t
 * kelvin, "phi psi dF at T K"; "phi psi dF" where t is 0. */
std::string errorcolumns(double t);

/*
 * The temperature at which the map named map is weighed, into *t, which
 * holds that of -T (given says whether -T was given; range, whether it gave
 * several). An energy map takes *t. A free-energy map at a known
 * temperature takes its own: a -T of another (by more than 1e-9 of it) or a
 * range fails. One at an unknown temperature takes *t, and *note says so;
 * a range fails there too.
 */
failure weighingtemperature(const char *map, const mapquantity &q, bool given, bool range,
                            double *t, failure *note);

#endif
