#ifndef SAMPLEMAP_HISTOGRAM_H
#define SAMPLEMAP_HISTOGRAM_H

#include <math.h>
#include <stddef.h>

#include <unordered_map>
#include <vector>

/* The bins of an angle: 3600, 0.1 degrees wide, take 100 MB for a map. */
const int MAXBINS = 3600;

/* The sums of the samples' weights, bin by bin. A weighted sample adds
 * exp(lw - ref), lw the log of its weight; ref follows the largest lw seen
 * but only once that is MARGIN above it, so a bias that rises all the run
 * long (as a metadynamics bias does) rescales the bins a few times, not at
 * every sample, and no sum can overflow: each term is below e^MARGIN.
 * What is too light against ref for a sum to hold it with its precision
 * (below e^LOWEST, be it a sample or a bin rescaled) is kept in low as the
 * log of the bin's weight there, so that such a bin keeps its free
 * energy; a map has few of them, if any, and so they are kept by bin, not
 * in a second array as large as sum. Counts, unweighted, have ref 0. */
struct histogram {
    int n = 0;      /* bins of each angle */
    int angles = 0; /* 1 or 2 */
    std::vector<double> sum;
    double ref = -HUGE_VAL;
    std::unordered_map<size_t, double> low;
    long samples = 0;
    /* The sums of the weights and of their squares over all bins, against
     * the same ref, for the effective number of samples. */
    double weights = 0.0, squares = 0.0;
    /* The lightest sample weighed: where a free energy overflows, its own
     * against the most populated bin does too. */
    double lightest = HUGE_VAL;
    const char *lightname = nullptr;
    long lightline = 0;
    /* With blocks > 0, the same sums for each block of the run as well,
     * against the same ref, bin b's in block k at b x blocks + k; block is
     * the block of the sample read next. */
    int blocks = 0, block = 0;
    std::vector<double> blocksum;
    /* The kept samples, counted before they are read, and those the block
     * has still to take. */
    long planned = 0, left = 0;
    /* The samples in each bin, whatever they weigh, where a bin needs a
     * least number of them; empty otherwise. */
    std::vector<long> count;
};

/* The most sums of blocks kept, 800 MB. */
const double MAXBLOCKSUMS = 1e8;

/* The bin k of the angle a in degrees: [k step - step/2, k step + step/2),
 * modulo 360; n bins of step degrees. */
size_t binof(double a, double step, int n);

/* Sets the histogram up for blocks blocks of the planned samples: the
 * first planned % blocks blocks take one sample more than the others. */
void startblocks(histogram &h, int blocks, long planned);

/* Moves on to the block of the next sample. */
inline void nextsample(histogram &h)
{
    if (h.left == 0 && h.block + 1 < h.blocks) {
        h.block++;
        h.left = h.planned / h.blocks + (h.block < h.planned % h.blocks);
    }
    h.left--;
}

/* Adds w to the bin's sum in the block of the sample, where the run is cut
 * into blocks. */
inline void addtoblock(histogram &h, size_t bin, double w)
{
    if (h.blocks > 0)
        h.blocksum[bin * (size_t)h.blocks + (size_t)h.block] += w;
}

/* Adds a sample of log weight lw (-HUGE_VAL for a weight of 0) to bin. */
void addweighted(histogram &h, size_t bin, double lw);

bool occupied(const histogram &h, size_t bin);

/* Empties the bins that hold weight from fewer than least samples, in
 * every block too; returns how many, their samples in *samples. */
long leaveout(histogram &h, long least, long *samples);
long emptybins(const histogram &h);

/* Kish's effective number of samples of a weighted run, (sum w)^2 / sum
 * w^2: the number of unweighted samples that would give an estimate as
 * precise. */
double effectivesamples(const histogram &h);

/* The most populated bin, and RT, from which each bin's F is taken. */
struct peak {
    double most;    /* its sum, 0 where it is held as a log alone */
    double logmost; /* the log of its weight; -HUGE_VAL where none has any */
    double rt;
};

peak peakof(const histogram &h, double rt);

/* -RT ln(w / wmax) of a bin that holds weight, + 0.0 at the most populated
 * one; infinite where the free energy is beyond a double. */
double freeenergy(const histogram &h, size_t bin, const peak &p);

#endif
