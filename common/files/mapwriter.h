#ifndef MAPWRITER_H
#define MAPWRITER_H

#include <stddef.h>
#include <stdio.h>

#include <string_view>
#include <vector>

/* The two layouts of the suite's computed energies, written to a stream the
 * caller opened (and closes: a failed write shows in the stream's error
 * indicator). The caller decides the rows, their order and their values;
 * the writers decide only how the numbers look. */

struct mappoint {
    double phi, psi, energy;
};

struct profilepoint {
    double angle, energy;
};

/* The decimals of a column of angles: the fewest, from 1 to 6, with which
 * every angle written "%.Nf" reads back within 1e-6 degrees of its value
 * (so 1 wherever one decimal is exact, as on a grid of whole degrees); 6
 * when none does. */
enum { ANGLEDECIMALS_MAX = 6 };
int angledecimals(const std::vector<double> &angles);

/* A map: the title line, the line of column names (such as "phi psi F"),
 * then a row "phi psi energy" per point, one space between, the angles with
 * the decimals angledecimals gives for all of them, the energy "%.6f". */
void writemap(FILE *fp, std::string_view title, std::string_view names,
              const std::vector<mappoint> &points);

/* A torsion profile as torsionpop reads it: the information line (of at
 * most 79 characters, which is what torsionpop keeps), then a record
 * "bN angle energy" per point, N counting from 1 in the order given, the
 * angles as in a map, the energy "%.6f". */
void writeprofile(FILE *fp, std::string_view info, const std::vector<profilepoint> &points);

#endif
