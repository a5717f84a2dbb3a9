/*
 * The results of mapbasins on standard output: the basins of a map (at a
 * temperature or at each of a range), the saddles between them or a path,
 * as a table, CSV or JSON; and the file of each cell's basin.
 */
#ifndef RESULTS_H
#define RESULTS_H

#include <vector>

#include "analysis/basins.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "console/pathends.h"
#include "text/mapquantity.h"

/* What the command line asks for. */
struct settings {
    double barrier = 0.5, temperature = TDEFAULT, step = 0.0;
    bool temperaturegiven = false;    /* by -T T */
    std::vector<double> temperatures; /* of -T T1:T2:STEP; empty for one */
    /* what the map holds, as the results name it: a free energy at an
     * unknown temperature is at the one taken where populations are made */
    mapquantity quantity;
    enum resultform form = PLAIN;
    const char *cells = nullptr;
    bool saddles = false;
    const char *path = nullptr; /* FROM:TO as given */
    struct pathend ends[2];
    const char *blocks = nullptr; /* the block table of --blocks */
    bool blocking = false, convergence = false;
};

struct basinerrors;
struct patherrors;

/* The basin of the largest weight, the first of them on a tie: the most
 * populated one, from which free energies, enthalpies and entropies are
 * measured. */
size_t mostpopulatedbasin(const struct basinanalysis *a);

/* The basins, at the temperature or at each of the range of s; with e, each
 * figure from a block table and its standard error. */
void putbasins(const char *name, struct basinanalysis *a, const struct settings *s,
               const basinerrors *e);

/* The saddle between each two touching basins. */
void putsaddles(const char *name, const struct basinanalysis *a, const struct settings *s);

/* The path of the cells path; with e, its heights from a block table and
 * their standard errors. */
void putpath(const char *name, const struct basinanalysis *a, const struct settings *s,
             const std::vector<size_t> &path, const patherrors *e);

/* Each cell's basin into the file named file (- for standard output) of
 * the map name. Returns 0, or 1 after a message. */
int writecells(const char *file, const char *name, const struct basinanalysis *a);

#endif
