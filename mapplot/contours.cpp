#include "contours.h"

#include <algorithm>

/* The edges of a square, from its corner (i, j) counter-clockwise: bottom,
 * right, top, left, each as its start corner and direction. */
static const int EDGES[4][4] = {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {0, 0, 0, 1}};

contourtracer::contourtracer(const grid &g, int levels) : g_(g)
{
    struct span {
        int i, j, from, to;
    };
    std::vector<span> spans;

    first_.assign((size_t)levels + 2, 0);
    for (long i = 0; i + 1 < g.m[0]; i++)
        for (long j = 0; j + 1 < g.m[1]; j++) {
            const size_t corner[4] = {g.at(i, j), g.at(i + 1, j), g.at(i + 1, j + 1),
                                      g.at(i, j + 1)};

            if (!g.has[corner[0]] || !g.has[corner[1]] || !g.has[corner[2]] || !g.has[corner[3]])
                continue;
            double low = g.energy[corner[0]], high = low;
            for (size_t c : corner) {
                low = std::min(low, g.energy[c]);
                high = std::max(high, g.energy[c]);
            }
            /* The levels above low and at most high: from floor(low) + 1 to
             * floor(high), the energies being 0 or more. */
            const int from = low < 1.0 ? 1 : low < levels ? (int)low + 1 : levels + 1;
            const int to = high < levels ? (int)high : levels;

            if (from > to)
                continue;
            spans.push_back({(int)i, (int)j, from, to});
            for (int level = from; level <= to; level++)
                first_[(size_t)level + 1]++;
        }
    for (int level = 1; level <= levels; level++)
        first_[(size_t)level + 1] += first_[(size_t)level];
    std::vector<size_t> next(first_);
    squares_.resize(first_[(size_t)levels + 1]);
    for (const span &s : spans)
        for (int level = s.from; level <= s.to; level++)
            squares_[next[(size_t)level]++] = {s.i, s.j};
}

namespace
{
/* The contour of one level as it is made square by square. An edge met
 * first as the top or right edge of a square is the bottom or left edge of
 * the square above or to the right, so its point is made once. */
class levelwalk
{
  public:
    levelwalk(const grid &g, int level)
        : g_(g), level_(level), right_((size_t)g.m[1], -1), rightpoint_((size_t)g.m[1])
    {
    }
    /* The points at the n edges crossed[] of square (i, j), by edge: those
     * of the bottom and the left edge first, which the squares before it
     * made, then those of the right and the top edge, which stand in for
     * them for the squares after it. */
    void points(long i, long j, const int *crossed, int n, size_t at[4])
    {
        for (int pass = 0; pass < 2; pass++)
            for (int k = 0; k < n; k++)
                if ((crossed[k] == 0 || crossed[k] == 3) == (pass == 0))
                    at[crossed[k]] = point(i, j, crossed[k]);
    }
    /* The segment from point p0 to point p1. */
    void segment(size_t p0, size_t p1)
    {
        const contourpoint &c0 = line.points[p0], &c1 = line.points[p1];
        /* The two points as (x, y). */
        if (xof(c0) != xof(c1) || yof(c0) != yof(c1))
            line.segments.push_back({p0, p1});
    }
    contourline line;

  private:
    double xof(const contourpoint &c) const
    {
        return c.alongphi ? c.along : g_.place(0, (double)c.across);
    }
    double yof(const contourpoint &c) const
    {
        return c.alongphi ? g_.place(1, (double)c.across) : c.along;
    }
    size_t point(long i, long j, int e);
    const grid &g_;
    int level_;
    long top_ = -1; /* at(i, j) of the start corner of the last top edge */
    size_t toppoint_ = 0;
    std::vector<long> right_; /* of each j, i of the start corner of the last right edge */
    std::vector<size_t> rightpoint_;
};

/* Where the contour crosses edge e of square (i, j), always interpolated
 * from the start corner of the edge, its lower point, so that the two
 * squares sharing the edge give the same place. */
size_t levelwalk::point(long i, long j, int e)
{
    const long ci = i + EDGES[e][0], cj = j + EDGES[e][1];
    const int di = EDGES[e][2], dj = EDGES[e][3];

    if (e == 0 && top_ == (long)g_.at(ci, cj))
        return toppoint_;
    if (e == 3 && right_[(size_t)j] == ci)
        return rightpoint_[(size_t)j];
    const double v0 = g_.energy[g_.at(ci, cj)], v1 = g_.energy[g_.at(ci + di, cj + dj)];
    const double t = (level_ - v0) / (v1 - v0);
    const double x = g_.place(0, ci + di * t), y = g_.place(1, cj + dj * t);
    const size_t p = line.points.size();

    line.points.push_back(di != 0 ? contourpoint{x, cj, true} : contourpoint{y, ci, false});
    if (e == 2) {
        top_ = (long)g_.at(ci, cj);
        toppoint_ = p;
    } else if (e == 1) {
        right_[(size_t)j] = ci;
        rightpoint_[(size_t)j] = p;
    }
    return p;
}
} // namespace

/* A square is crossed when some corners are inside and some not. Where two
 * opposite corners are inside and the other two outside, the mean of the
 * four decides whether the middle of the square is inside. */
contourline contourtracer::trace(int level) const
{
    levelwalk walk(g_, level);

    for (size_t k = first_[(size_t)level]; k < first_[(size_t)level + 1]; k++) {
        const long i = squares_[k].i, j = squares_[k].j;
        const long ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
        int below[4], crossed[4], n = 0;
        size_t at[4] = {0, 0, 0, 0};

        for (int c = 0; c < 4; c++)
            below[c] = g_.energy[g_.at(ci[c], cj[c])] < level;
        for (int e = 0; e < 4; e++)
            if (below[e] != below[(e + 1) % 4])
                crossed[n++] = e;
        walk.points(i, j, crossed, n, at);
        if (n == 2) {
            walk.segment(at[crossed[0]], at[crossed[1]]);
        } else if (n == 4) {
            double mean = 0.0;

            for (int c = 0; c < 4; c++)
                mean += g_.energy[g_.at(ci[c], cj[c])] / 4;
            /* Cut off the two corners that differ from the middle. */
            int first = below[0] != (mean < level) ? 0 : 1;

            walk.segment(at[(first + 3) % 4], at[first]);
            walk.segment(at[first + 1], at[first + 2]);
        }
    }
    return std::move(walk.line);
}
