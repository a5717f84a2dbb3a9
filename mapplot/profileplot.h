/*
 * The picture of a torsion profile (an information line, then records
 * "label angle energy", as torsionpop reads them): the energy above the
 * lowest point against the angle, the trans region shaded and the trans
 * and gauche populations beside it.
 */
#ifndef PROFILEPLOT_H
#define PROFILEPLOT_H

#include <stdio.h>

#include <string>
#include <vector>

#include "picture.h"

struct curvepoint {
    double angle;  /* brought into (-180, 180] */
    double energy; /* above the lowest point, kcal/mol */
};

struct profilemodel {
    std::string info;               /* the information line */
    std::vector<curvepoint> points; /* by angle */
    double edge;                    /* the energy of the curve at -180 and 180 */
    double top, step;               /* the energy axis: 0 to top, a tick every step */
    double t, trans, gauche;        /* the temperature and the populations, in percent */
};

/* Reads the profile and makes the model of its picture at the temperature
 * t. Returns 0, or 1 after a message. */
int modelprofile(const char *name, double t, profilemodel *model);

/* Writes the picture of the profile name to the stream. */
void putprofilesvg(FILE *fp, const char *name, const profilemodel &model);

/* Reads the profile name and writes its picture at the temperature t to
 * out ("-" standard output) as a picture of the type. Returns 0, or 1
 * after a message. */
int profilepicture(const char *name, const char *out, enum picturetype type, double scale,
                   double t);

#endif
