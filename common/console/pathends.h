#ifndef PATHENDS_H
#define PATHENDS_H

#include <stddef.h>

#include <string>
#include <vector>

#include "analysis/basins.h"
#include "analysis/failure.h"

/* One end of a path as the command line gives it: a basin number as the
 * programs print them, or the angles PHI,PSI of a place on the map. */
struct pathend {
    std::string text; /* as written */
    bool angles;
    double phi, psi;
    long basin; /* from 1 */
};

/* Reads FROM:TO into ends. Returns 0, or 1 after a message: a reader of an
 * option's value, at the program's edge as those of cmdline.h are. */
int pathendsarg(const char *text, struct pathend ends[2]);

/*
 * The path of findpath from the minimum of the basin of ends[0] to that of
 * ends[1]: a basin by its number, or that of the cell nearest to the
 * angles. Fails where an end names no basin of the map (said of the end as
 * written) or no path joins them.
 */
failure pathbetween(const struct basinanalysis &a, const struct pathend ends[2],
                    std::vector<size_t> *path);

#endif
