#ifndef SAMPLEMAP_SAMPLES_H
#define SAMPLEMAP_SAMPLES_H

#include <stdio.h>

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
    int blocks = 0; /* 0 where the run is not cut into blocks */
    const char *blocktable = nullptr, *errormap = nullptr;
    long mincount = 1;
};

/* Whether the samples weigh other than 1 each. */
inline bool isweighted(const settings &s)
{
    return s.weighted || s.biased || s.energetic;
}

/* What readall returns besides 0 and 1: a file's header calls for a usage
 * error, its message printed. */
const int SAMPLES_USAGE = 2;

/* Reads every file, - for standard input, into h, a file of spooled that
 * is not NULL in its place. Returns 0, or 1 or SAMPLES_USAGE after a
 * message. */
int readall(char **names, int count, const settings &s, histogram &h,
            const std::vector<FILE *> &spooled = {});

/* Counts into *kept the samples that readall will keep, reading each file
 * as it does, cheaply: its rows of data, their numbers unread. A file that
 * cannot be read twice (standard input, a pipe) is copied to a temporary
 * file, which spooled then holds in its place, at its start; the others
 * are NULL there. Returns 0, or 1 after a message. */
int countall(char **names, int count, const settings &s, std::vector<FILE *> &spooled, long *kept);

#endif
