#ifndef BLOCKERROR_H
#define BLOCKERROR_H

#include <vector>

/*
 * A quantity measured in each block of a run (consecutive stretches of its
 * samples) and the standard error of its mean: over the n blocks in which
 * it is defined (a value that is not NaN),
 *
 *     se = sqrt(sum_k (x_k - mean)^2 / (n (n - 1))),
 *
 * the error of a mean of n independent measurements; it holds where the
 * blocks are longer than the run's correlation time.
 */
struct blockestimate {
    double mean; /* of the defined values; NaN for none */
    double se;   /* NaN where fewer than two are defined */
    int n;       /* the blocks in which it is defined */
};

/* The estimate from the values of a quantity in the blocks, NaN where it is
 * not defined. */
blockestimate blockerror(const std::vector<double> &values);

/* Rows of blocks values each (a bin's weight in each block) as rows of
 * groups values, each the sum over blocks / groups consecutive blocks;
 * groups divides blocks. */
std::vector<double> mergeblocks(const std::vector<double> &weights, int blocks, int groups);

#endif
