#include "analysis/basins.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "analysis/thermal.h"

namespace
{

/* How far an angle may lie from its grid value, and how close two angle
 * values may be and still count as one. */
const double ONGRID = 0.001;

double reduce(double a)
{
    if (a >= 0.0 && a < 360.0) /* what fmod would give, without it */
        return a;
    double r = fmod(a, 360.0);

    if (r < 0.0)
        r += 360.0;
    return r >= 360.0 ? 0.0 : r;
}

template <class... T> std::string format(const char *fmt, T... values)
{
    char buf[160];

    snprintf(buf, sizeof buf, fmt, values...);
    return buf;
}

/* A set of 64-bit keys by open addressing; the key of all ones is never
 * held (it stands for an empty slot). */
class keyset
{
  public:
    keyset() : slots_(64, EMPTY)
    {
    }
    /* Whether key was not held before. */
    bool insert(uint64_t key)
    {
        size_t k = slot(key);

        while (slots_[k] != EMPTY) {
            if (slots_[k] == key)
                return false;
            k = (k + 1) & (slots_.size() - 1);
        }
        slots_[k] = key;
        if (++held_ > slots_.size() / 2)
            grow();
        return true;
    }

  private:
    static constexpr uint64_t EMPTY = ~UINT64_C(0);
    size_t slot(uint64_t key) const
    {
        key ^= key >> 33;
        key *= UINT64_C(0xff51afd7ed558ccd);
        key ^= key >> 33;
        return (size_t)key & (slots_.size() - 1);
    }
    void grow()
    {
        std::vector<uint64_t> old(slots_.size() * 2, EMPTY);

        old.swap(slots_);
        for (uint64_t key : old)
            if (key != EMPTY) {
                size_t k = slot(key);

                while (slots_[k] != EMPTY)
                    k = (k + 1) & (slots_.size() - 1);
                slots_[k] = key;
            }
    }
    std::vector<uint64_t> slots_;
    size_t held_ = 0;
};

/* The grid step: given, or the smallest gap between the angle values. */
std::string gridof(const std::vector<maprow> &rows, double given, struct basinanalysis *a)
{
    double s = given;

    if (!(s > 0.0)) {
        /* The distinct values only, told apart by their bits: a repeat adds
         * no gap above ONGRID, nor does 0 next to -0. An angle as in the row
         * before (phi, mostly) is not looked up again. */
        keyset seen;
        std::vector<double> values;
        uint64_t last[2] = {0, 0};

        for (size_t r = 0; r < rows.size(); r++) {
            const double angle[2] = {reduce(rows[r].phi), reduce(rows[r].psi)};

            for (int k = 0; k < 2; k++) {
                uint64_t bits;

                memcpy(&bits, &angle[k], sizeof bits);
                if ((r == 0 || bits != last[k]) && seen.insert(bits))
                    values.push_back(angle[k]);
                last[k] = bits;
            }
        }
        std::sort(values.begin(), values.end());
        s = INFINITY;
        for (size_t k = 1; k < values.size(); k++)
            if (values[k] - values[k - 1] > ONGRID && values[k] - values[k - 1] < s)
                s = values[k] - values[k - 1];
        if (!isfinite(s))
            return "no grid step can be told from the angles (give --step)";
    }
    double n = round(360.0 / s);
    if (!(n >= 1.0) || fabs(360.0 / s - n) > 1e-6 * (360.0 / s) || n > 1e9)
        return format("the grid step %g does not divide 360 degrees", s);
    a->n = (long)n;
    a->step = 360.0 / n;
    return "";
}

/* round(q) for q from -0 to 2^52, by integer arithmetic. */
long nearest(double q)
{
    long k = (long)q;

    return q - (double)k >= 0.5 ? k + 1 : k;
}

/* The grid place i * n + j of each row, or what is wrong with the first row
 * off the grid (its phi before its psi). */
std::string placesof(const std::vector<maprow> &rows, const struct basinanalysis *a, long *badline,
                     std::vector<uint64_t> &place)
{
    place.resize(rows.size());
    for (size_t r = 0; r < rows.size(); r++) {
        const double angle[2] = {rows[r].phi, rows[r].psi};
        long index[2];

        for (int k = 0; k < 2; k++) {
            /* v / step lies from -0 to n: v is in [0, 360) and n at most 1e9. */
            double v = reduce(angle[k]);
            long q = nearest(v / a->step);

            if (fabs(v - (double)q * a->step) > ONGRID) {
                *badline = rows[r].line;
                return format(k == 0 ? "phi %g is not on the grid of step %g"
                                     : "psi %g is not on the grid of step %g",
                              angle[k], a->step);
            }
            index[k] = q == a->n ? 0 : q; /* q % n, without a division */
        }
        place[r] = (uint64_t)index[0] * (uint64_t)a->n + (uint64_t)index[1];
    }
    return "";
}

/* Union-find over the raw basins, each named by its minimum's cell. */
struct sets {
    std::vector<size_t> parent;
    explicit sets(size_t n) : parent(n)
    {
        for (size_t k = 0; k < n; k++)
            parent[k] = k;
    }
    size_t find(size_t k)
    {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    }
};

/* A saddle between two adjacent raw basins: its cell, and the later and
 * the earlier of their minima. */
struct saddle {
    size_t cell, later, earlier;
};

const size_t NOCELL = SIZE_MAX;

/* A cell's energy and place, for the order of the cells: the energy's bits
 * made to order as unsigned numbers do, 0 and -0 alike, then the place. */
struct sortkey {
    uint64_t energy, place;
};

sortkey cellkey(double energy, uint64_t place)
{
    const double e = energy + 0.0; /* -0 + 0 is 0 */
    uint64_t bits;

    memcpy(&bits, &e, sizeof bits);
    return {bits >> 63 ? ~bits : bits | UINT64_C(1) << 63, place};
}

/*
 * Steepest descent and the saddles, in one pass over the cells in their
 * order; cellat(place) is the cell at a grid place, NOCELL for none. Each
 * cell moves to the first of its 8 periodic neighbours when that comes
 * before it, so the cell moved to has its raw basin already. The saddle of
 * two adjacent raw basins is the first of the later cells of the
 * neighbouring pairs across them: met first when the cells are taken in
 * order. The saddles come in the order of their cells, those of one cell
 * by the later minimum, then the earlier. A neighbour met twice (grids of
 * 1 or 2 values) changes neither.
 */
template <class lookup>
void descend(const std::vector<gridcell> &cells, long n, lookup cellat, std::vector<size_t> &raw,
             std::vector<saddle> &saddles)
{
    const size_t m = cells.size();
    keyset seen;

    raw.resize(m);
    for (size_t c = 0; c < m; c++) {
        const long i = cells[c].i, j = cells[c].j;
        const uint64_t rowof[3] = {(uint64_t)(i == 0 ? n - 1 : i - 1) * (uint64_t)n,
                                   (uint64_t)i * (uint64_t)n,
                                   (uint64_t)(i + 1 == n ? 0 : i + 1) * (uint64_t)n};
        const uint64_t colof[3] = {(uint64_t)(j == 0 ? n - 1 : j - 1), (uint64_t)j,
                                   (uint64_t)(j + 1 == n ? 0 : j + 1)};
        size_t around[8], best = c;
        int k = 0;

        for (int di = 0; di < 3; di++)
            for (int dj = 0; dj < 3; dj++)
                if (di != 1 || dj != 1) {
                    around[k] = cellat(rowof[di] + colof[dj]);
                    best = std::min(best, around[k++]);
                }
        raw[c] = best < c ? raw[best] : c;

        saddle found[8];
        int count = 0;
        for (size_t q : around)
            if (q < c && raw[q] != raw[c]) {
                saddle s = {c, std::max(raw[q], raw[c]), std::min(raw[q], raw[c])};
                int at = count++;

                for (; at > 0 && std::tie(s.later, s.earlier) <
                                     std::tie(found[at - 1].later, found[at - 1].earlier);
                     at--)
                    found[at] = found[at - 1];
                found[at] = s;
            }
        for (int f = 0; f < count; f++)
            if (seen.insert((uint64_t)found[f].later * m + found[f].earlier))
                saddles.push_back(found[f]);
    }
}

/* One row a cell: the lower energy, the earlier row on a tie. A place is
 * looked up in a table of every place when the grid is not much larger than
 * the map, else in the places of the cells, sorted; it gives the row kept
 * there, and once the cells are in order, the cell. */
struct cellplaces {
    bool dense;
    std::vector<size_t> at;
    std::vector<std::pair<uint64_t, size_t>> byplace;

    cellplaces(const std::vector<maprow> &rows, const std::vector<uint64_t> &place, uint64_t places)
        : dense(places <= 16 * (uint64_t)rows.size() + 65536)
    {
        if (dense) {
            at.assign((size_t)places, NOCELL);
            for (size_t r = 0; r < rows.size(); r++) {
                size_t &s = at[(size_t)place[r]];

                if (s == NOCELL || rows[r].energy < rows[s].energy)
                    s = r;
            }
            return;
        }
        byplace.reserve(rows.size());
        for (size_t r = 0; r < rows.size(); r++)
            byplace.emplace_back(place[r], r);
        std::sort(byplace.begin(), byplace.end());
        size_t kept = 0;
        for (size_t k = 0; k < byplace.size(); k++)
            if (k == 0 || byplace[k].first != byplace[kept - 1].first)
                byplace[kept++] = byplace[k];
            else if (rows[byplace[k].second].energy < rows[byplace[kept - 1].second].energy)
                byplace[kept - 1] = byplace[k];
        byplace.resize(kept);
    }
    size_t &slot(uint64_t p)
    {
        if (dense)
            return at[(size_t)p];
        return std::lower_bound(byplace.begin(), byplace.end(), std::make_pair(p, (size_t)0))
            ->second;
    }
};

/* The grid of the rows and the place of each row on it. */
std::string placerows(const std::vector<maprow> &rows, double step, struct basinanalysis *a,
                      long *badline, std::vector<uint64_t> &place)
{
    *badline = 0;
    if (rows.empty())
        return "no data rows";
    std::string bad = gridof(rows, step, a);
    if (!bad.empty())
        return bad;
    return placesof(rows, a, badline, place);
}

bool samebits(double x, double y)
{
    return memcmp(&x, &y, sizeof x) == 0;
}

gridcell cellof(const maprow &r, uint64_t p, long n)
{
    return {(long)(p / (uint64_t)n), (long)(p % (uint64_t)n), r.energy, r.fourth, r.hasfourth, 0};
}

gridcell cellat(const maprow &r, long i, long j)
{
    return {i, j, r.energy, r.fourth, r.hasfourth, 0};
}

} // namespace

std::string findcells(const std::vector<maprow> &rows, double step, struct basinanalysis *a,
                      long *badline)
{
    std::vector<uint64_t> place;
    std::string bad = placerows(rows, step, a, badline, place);
    if (!bad.empty())
        return bad;
    const long n = a->n;
    const cellplaces kept(rows, place, (uint64_t)n * (uint64_t)n);

    a->cells.clear();
    a->basins.clear();
    if (kept.dense) {
        a->cells.reserve(rows.size());
        const size_t *row = kept.at.data();

        for (long i = 0; i < n; i++)
            for (long j = 0; j < n; j++, row++)
                if (*row != NOCELL)
                    a->cells.push_back(cellat(rows[*row], i, j));
    } else {
        a->cells.reserve(kept.byplace.size());
        for (const auto &k : kept.byplace)
            a->cells.push_back(cellof(rows[k.second], k.first, n));
    }
    return "";
}

std::string findbasins(const std::vector<maprow> &rows, double step, double threshold, double t,
                       struct basinanalysis *a, long *badline)
{
    std::vector<uint64_t> place;
    std::string bad = placerows(rows, step, a, badline, place);
    if (!bad.empty())
        return bad;
    const long n = a->n;
    cellplaces kept(rows, place, (uint64_t)n * (uint64_t)n);
    const bool dense = kept.dense;
    const std::vector<size_t> &at = kept.at;
    const std::vector<std::pair<uint64_t, size_t>> &byplace = kept.byplace;
    std::vector<sortkey> order;

    order.reserve(rows.size());
    if (dense) {
        for (size_t r = 0; r < rows.size(); r++)
            if (at[(size_t)place[r]] == r)
                order.push_back(cellkey(rows[r].energy, place[r]));
    } else {
        for (const auto &p : byplace)
            order.push_back(cellkey(rows[p.second].energy, p.first));
    }

    /* The order of the cells, by energy, then phi index, then psi index
     * (the place); from here on a cell is named by its place in it. */
    std::sort(order.begin(), order.end(), [](const sortkey &x, const sortkey &y) {
        return x.energy < y.energy || (x.energy == y.energy && x.place < y.place);
    });
    a->cells.clear();
    a->cells.reserve(order.size());
    for (size_t c = 0; c < order.size(); c++) {
        const uint64_t p = order[c].place;
        size_t &s = kept.slot(p);
        const maprow &r = rows[s];

        s = c;
        a->cells.push_back(cellof(r, p, n));
    }
    const std::vector<gridcell> &cells = a->cells;
    const size_t m = cells.size();

    std::vector<size_t> raw;
    std::vector<saddle> saddles;
    if (dense)
        descend(
            cells, n, [&at](uint64_t p) { return at[(size_t)p]; }, raw, saddles);
    else
        descend(
            cells, n,
            [&byplace](uint64_t p) {
                auto it =
                    std::lower_bound(byplace.begin(), byplace.end(), std::make_pair(p, (size_t)0));
                return it != byplace.end() && it->first == p ? it->second : NOCELL;
            },
            raw, saddles);

    /* The elder rule: components join at the saddles, the one with the later
     * minimum dying; one that dies less than threshold deep has its basin
     * merged into the basin across the saddle. */
    sets component(m), final(m);
    for (const saddle &s : saddles) {
        size_t ra = component.find(s.earlier), rb = component.find(s.later);

        if (ra == rb)
            continue;
        /* A component's root is its minimum, the first of its cells. */
        size_t survivor = std::min(ra, rb), dying = std::max(ra, rb);
        size_t across = ra == survivor ? s.earlier : s.later;
        component.parent[dying] = survivor;
        if (cells[s.cell].energy - cells[dying].energy < threshold)
            final.parent[final.find(dying)] = final.find(across);
    }

    /* Final basins, numbered in the order of their minima. */
    std::vector<int> number(m, -1);
    a->basins.clear();
    for (size_t c = 0; c < m; c++) {
        size_t f = final.find(raw[c]);

        if (number[f] < 0) {
            number[f] = (int)a->basins.size();
            a->basins.push_back({c, 0, 0.0, 0.0L, 0.0, 0.0, false, 0, 0.0, -1});
        }
        a->cells[c].basin = number[f];
    }

    /* Weights and the weighted fourth number, summed in the order of the
     * cells, so that neither row order nor angle convention changes a bit.
     * A basin's fourth number is weighed from its first cell with one, of
     * weight 1: weights from the lowest cell of the map underflow, or keep
     * few digits, in a basin some 700 RT above it. Weights from energies of
     * the same bits are the same, and made once. */
    a->rt = thermalenergy(t);
    a->emin = cells[0].energy;
    a->weight = a->fourthw = a->fourthwt = 0.0;
    std::vector<size_t> fourthfrom(a->basins.size(), NOCELL);
    for (size_t c = 0; c < m; c++) {
        struct basin &b = a->basins[(size_t)cells[c].basin];
        const double e = cells[c].energy, own = cells[b.minimum].energy;
        const double w = boltzmann(e, a->emin, a->rt);
        const double ow = samebits(own, a->emin) ? w : boltzmann(e, own, a->rt);

        b.cells++;
        b.weight += w;
        b.ownweight += ow;
        a->weight += w;
        if (cells[c].hasfourth) {
            size_t &from = fourthfrom[(size_t)cells[c].basin];

            if (from == NOCELL)
                from = c;
            const double ref = cells[from].energy;
            const double fw = samebits(ref, own) ? ow : boltzmann(e, ref, a->rt);

            b.fourthw += fw * cells[c].fourth;
            b.fourthwt += fw;
            a->fourthw += w * cells[c].fourth;
            a->fourthwt += w;
        }
    }

    /* The first saddle out of each basin; of the basins across one
     * saddle cell, the one whose minimum comes first. */
    for (const saddle &s : saddles) {
        int x = a->cells[s.later].basin, y = a->cells[s.earlier].basin;

        if (x == y)
            continue;
        for (int k = 0; k < 2; k++) {
            struct basin &b = a->basins[(size_t)(k == 0 ? x : y)];
            int other = k == 0 ? y : x;

            if (!b.barrier || (b.saddlecell == s.cell && other < b.to)) {
                b.barrier = true;
                b.saddlecell = s.cell;
                b.saddle = cells[s.cell].energy;
                b.to = other;
            }
        }
    }
    return "";
}
