#ifndef SAMPLEMAP_SAMPLES_H
#define SAMPLEMAP_SAMPLES_H

#include <string>
#include <vector>

#include "analysis/thermal.h"
#include "histogram.h"

/* A column given by its number or by its name in the FIELDS line. */
struct columnref {
    int number = 0;
    std::string name;
};

struct settings {
    const char *output = nullptr;
    std::vector<columnref> angles;
    columnref weight, bias, energy;
    bool weighted = false, biased = false, energetic = false;
    double step = 10.0, temperature = TDEFAULT, fill = 0.0;
    double sampledat = 0.0; /* the temperature of the run; 0 where not given */
    bool filled = false, from180 = false;
    bool bydefault = false; /* no -c: phi and psi of the FIELDS line */
    int units = 0;          /* 1 radians, -1 degrees, 0 as the file's header says */
    double biasunit = 1.0;  /* kJ/mol per unit of the bias */
    double energyunit = 1.0;
    long skip = 0, every = 1;
};

/* What readall returns besides 0 and 1: a file's header calls for a usage
 * error, its message printed. */
const int SAMPLES_USAGE = 2;

/* Reads every file, - for standard input, into h. Returns 0, or 1 or
 * SAMPLES_USAGE after a message. */
int readall(char **names, int count, const settings &s, histogram &h);

#endif
