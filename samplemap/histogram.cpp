#include "histogram.h"

#include <float.h>
#include <math.h>

#include <algorithm>

static const double MARGIN = 300.0;
static const double LOWEST = -600.0;

/* ln(e^a + e^b), -HUGE_VAL for two. */
static double logsum(double a, double b)
{
    const double hi = std::max(a, b), lo = std::min(a, b);

    return hi == -HUGE_VAL ? hi : hi + log1p(exp(lo - hi));
}

static void addlow(histogram &h, size_t bin, double lw)
{
    double &l = h.low.emplace(bin, -HUGE_VAL).first->second;

    l = logsum(l, lw);
}

/* ref becomes lw, which lies more than MARGIN above it. The sums of the
 * weights and of their squares scale by the factor and by its square: what
 * falls below a double there weighs nothing against the sample of weight 1
 * that comes next. */
static void rescale(histogram &h, double lw)
{
    const double factor = exp(h.ref - lw), tiny = exp(LOWEST);

    for (size_t b = 0; b < h.sum.size(); b++) {
        double s = h.sum[b] * factor;

        if (s < tiny && h.sum[b] > 0.0) {
            addlow(h, b, log(h.sum[b]) + h.ref);
            s = 0.0;
        }
        h.sum[b] = s;
    }
    for (double &s : h.blocksum)
        s *= factor;
    h.weights *= factor;
    h.squares *= factor * factor;
    h.ref = lw;
}

void startblocks(histogram &h, int blocks, long planned)
{
    h.blocks = blocks;
    h.block = -1;
    h.planned = planned;
    h.left = 0;
    h.blocksum.assign(h.sum.size() * (size_t)blocks, 0.0);
}

void addweighted(histogram &h, size_t bin, double lw)
{
    if (lw == -HUGE_VAL) /* a weight of 0 */
        return;
    if (lw > h.ref + MARGIN)
        rescale(h, lw);
    if (lw - h.ref >= LOWEST) {
        const double w = exp(lw - h.ref);

        h.sum[bin] += w;
        h.weights += w;
        addtoblock(h, bin, w);
        h.squares += w * w; /* below e^(2 MARGIN): no overflow */
    } else {
        addlow(h, bin, lw);
        /* A block's sum holds what a double can against ref, perhaps 0. */
        addtoblock(h, bin, exp(lw - h.ref));
    }
}

double effectivesamples(const histogram &h)
{
    /* ref is the log weight of a sample read since the last rescale, so
     * both sums hold 1 or more; the quotient first keeps the square of the
     * sum from overflowing. */
    return h.weights * (h.weights / h.squares);
}

/* The log of the weight of a bin, -HUGE_VAL where it is empty. */
static double binlog(const histogram &h, size_t bin)
{
    double l = h.sum[bin] > 0.0 ? log(h.sum[bin]) + h.ref : -HUGE_VAL;
    auto at = h.low.find(bin);

    return at == h.low.end() ? l : logsum(l, at->second);
}

bool occupied(const histogram &h, size_t bin)
{
    return h.sum[bin] > 0.0 || h.low.count(bin) != 0;
}

long leaveout(histogram &h, long least, long *samples)
{
    long bins = 0;

    *samples = 0;
    for (size_t b = 0; b < h.count.size(); b++)
        if (h.count[b] < least && occupied(h, b)) {
            bins++;
            *samples += h.count[b];
            h.sum[b] = 0.0;
            h.low.erase(b);
            for (int k = 0; k < h.blocks; k++)
                h.blocksum[b * (size_t)h.blocks + (size_t)k] = 0.0;
        }
    return bins;
}

long emptybins(const histogram &h)
{
    long empty = 0;

    for (size_t b = 0; b < h.sum.size(); b++)
        empty += !occupied(h, b);
    return empty;
}

static long floorof(double x)
{
    long k = (long)x;

    return k - (x < (double)k);
}

size_t binof(double a, double step, int n)
{
    double x = a / step + 0.5;

    /* Angles within a turn of 0, as nearly all are, are binned by integer
     * arithmetic: fmod and the library's floor (a call, in a build for any
     * x86-64) took a fifth of a run on 10^7 samples. */
    if (x > -n && x < n) {
        long k = floorof(x);

        return (size_t)(k < 0 ? k + n : k);
    }
    /* Others are taken modulo 360 first, which fmod does exactly for any
     * finite angle, where a / step may overflow or have lost the place in
     * the turn. */
    x = fmod(a, 360.0) / step + 0.5;
    long k = floorof(x); /* from -n to n */

    return (size_t)(k < 0 ? k + n : k >= n ? k - n : k);
}

peak peakof(const histogram &h, double rt)
{
    /* The bin of the heaviest sample holds 1 or more, what low holds is
     * below e^LOWEST a sample: the largest sum is the heaviest bin, to a
     * double's precision. Where that bin is left out for too few samples,
     * every bin kept may be held in low alone, all sums 0. */
    const double most = *std::max_element(h.sum.begin(), h.sum.end());
    double logmost = most > 0.0 ? log(most) + h.ref : -HUGE_VAL;

    /* A bin as heavy as the heaviest, to a double's precision, may hold more
     * kept as a log: the largest log is the peak, so that no F is below 0. */
    for (const auto &l : h.low)
        logmost = std::max(logmost, binlog(h, l.first));
    return {most, logmost, rt};
}

/* From the logs of the weights where w / wmax is no normal double, or the
 * bin has weight kept as a log; + 0.0 for a 0, not -0, at the most
 * populated bin. */
double freeenergy(const histogram &h, size_t bin, const peak &p)
{
    const double q = p.most > 0.0 ? h.sum[bin] / p.most : 0.0;

    if (q >= DBL_MIN && h.low.count(bin) == 0)
        return -p.rt * log(q) + 0.0;
    return -p.rt * (binlog(h, bin) - p.logmost) + 0.0;
}
