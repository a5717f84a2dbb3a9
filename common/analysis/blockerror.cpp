#include "analysis/blockerror.h"

#include <math.h>

blockestimate blockerror(const std::vector<double> &values)
{
    double sum = 0.0, squares = 0.0;
    int n = 0;

    for (double x : values)
        if (!isnan(x)) {
            sum += x;
            n++;
        }
    if (n == 0)
        return {NAN, NAN, 0};
    /* The deviations from the mean summed in a second pass: one pass of
     * sums of squares loses the digits of a spread far below the values. */
    const double mean = sum / n;
    for (double x : values)
        if (!isnan(x))
            squares += (x - mean) * (x - mean);
    return {mean, n >= 2 ? sqrt(squares / ((double)n * (n - 1))) : NAN, n};
}

std::vector<double> mergeblocks(const std::vector<double> &weights, int blocks, int groups)
{
    const int per = blocks / groups;
    const size_t rows = weights.size() / (size_t)blocks;
    std::vector<double> merged(rows * (size_t)groups, 0.0);

    for (size_t r = 0; r < rows; r++)
        for (int k = 0; k < blocks; k++)
            merged[r * (size_t)groups + (size_t)(k / per)] +=
                weights[r * (size_t)blocks + (size_t)k];
    return merged;
}
