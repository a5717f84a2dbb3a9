#ifndef BLOCKTABLE_H
#define BLOCKTABLE_H

#include <string>
#include <vector>

#include "analysis/blockbasins.h"
#include "analysis/failure.h"

/*
 * A block table: the weights of the samples of a run in each bin of its map
 * and each block of the run (consecutive stretches of its samples). Two
 * header lines, the first anything (the map's own first line), the second
 * "phi psi w1 ... wN" naming the N blocks; then a row per bin: its phi and
 * psi, then its weight in each block, all relative to one reference, up to a
 * line of white space only or the end.
 */
enum { MINBLOCKS = 2, MAXBLOCKS = 1000 };

struct blocktable {
    int blocks = 0;
    std::vector<double> phi, psi; /* of each row */
    std::vector<long> line;       /* its line in the file */
    std::vector<double> weights;  /* row r's weight in block k at r x blocks + k */
};

/* The second line of a table of blocks blocks. */
std::string blockcolumns(int blocks);

/* Reads the table name into *t. Fails where it cannot be opened or read,
 * at a second line that names no blocks, at a row that is not two finite
 * angles and a weight, 0 or more and finite, for each block, and where it
 * has no rows. Weights whose sum lies beyond 1e300 are all scaled by one
 * power of two, exactly, so that no sum of them overflows. */
failure readblocktable(const char *name, blocktable *t);

/* Reads the table name into *t and places its rows on the cells of a, the
 * analysis of the map named map, into *cb (see placeblocks); fails as those
 * two do, a row on no cell said of the table. */
failure readcellblocks(const char *name, const char *map, const basinanalysis &a, blocktable *t,
                       cellblocks *cb);

#endif
