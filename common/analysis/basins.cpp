#include "analysis/basins.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "analysis/angles.h"
#include "analysis/gridplaces.h"
#include "analysis/thermal.h"
#include "analysis/unionfind.h"
#include "analysis/util.h"

namespace
{

/* The grid of the rows, and the row kept at each place of it. */
failure keptrows(const std::vector<maprow> &rows, double step, struct basinanalysis *a,
                 std::optional<gridplaces> &kept)
{
    std::vector<uint64_t> place;
    if (failure f = placerows(rows, step, a, place))
        return f;
    const uint64_t places = (uint64_t)a->n * (uint64_t)a->n;
    kept.emplace(rows, place, places, gridplaces::tablefits(places, rows.size()));
    return {};
}

gridcell cellof(const maprow &r, uint64_t p, long n)
{
    return {(long)(p / (uint64_t)n), (long)(p % (uint64_t)n), r.energy, r.fourth, r.hasfourth, 0};
}

/* A cell's energy and place, for the order of the cells: the energy's bits
 * made to order as unsigned numbers do, 0 and -0 alike, then the place. */
struct sortkey {
    uint64_t energy, place;
};

sortkey cellkey(double energy, uint64_t place)
{
    const uint64_t bits = bitsof(energy + 0.0); /* -0 + 0 is 0 */

    return {bits >> 63 ? ~bits : bits | UINT64_C(1) << 63, place};
}

/* The cells, by energy, then phi index, then psi index (the place); from
 * here on a cell is named by its place in them, and kept gives the cell at
 * a grid place instead of the row. */
void ordercells(const std::vector<maprow> &rows, gridplaces &kept, struct basinanalysis *a)
{
    std::vector<sortkey> order;

    order.reserve(kept.size());
    kept.each([&](uint64_t p, size_t r) { order.push_back(cellkey(rows[r].energy, p)); });
    std::sort(order.begin(), order.end(), [](const sortkey &x, const sortkey &y) {
        return x.energy < y.energy || (x.energy == y.energy && x.place < y.place);
    });
    a->cells.clear();
    a->cells.reserve(order.size());
    for (size_t c = 0; c < order.size(); c++) {
        const uint64_t p = order[c].place;
        size_t &number = kept.held(p);
        const maprow &r = rows[number];

        number = c;
        a->cells.push_back(cellof(r, p, a->n));
    }
}

/* The cells at the 8 periodic neighbours of a cell's place, NOCELL for
 * none, and the first of them; a neighbour may come twice on grids of 1 or
 * 2 values. */
size_t neighbours(const gridcell &cell, long n, const gridplaces &at, size_t around[8])
{
    const uint64_t i = (uint64_t)cell.i, j = (uint64_t)cell.j, m = (uint64_t)n;
    const uint64_t up = (i == 0 ? m - 1 : i - 1) * m, row = i * m,
                   down = (i + 1 == m ? 0 : i + 1) * m;
    const uint64_t left = j == 0 ? m - 1 : j - 1, right = j + 1 == m ? 0 : j + 1;
    const uint64_t places[8] = {up + left,   up + j,      up + right, row + left,
                                row + right, down + left, down + j,   down + right};
    size_t first = NOCELL;

    for (int k = 0; k < 8; k++) {
        around[k] = at.find(places[k]);
        first = std::min(first, around[k]);
    }
    return first;
}

/* A saddle between two adjacent raw basins: its cell, and the later and
 * the earlier of their minima. */
struct saddle {
    size_t cell, later, earlier;
};

/* The saddles that cell c adds to those found before it, whose raw basins
 * are known up to c: the pairs of its own raw basin and that of an earlier
 * neighbour in another, by the later minimum, then the earlier, each pair
 * once however often it is met. */
void saddlesat(size_t c, const size_t around[8], const std::vector<size_t> &raw,
               std::unordered_set<uint64_t> &seen, std::vector<saddle> &saddles)
{
    saddle found[8];
    int count = 0;

    for (int k = 0; k < 8; k++) {
        const size_t q = around[k];

        if (q < c && raw[q] != raw[c])
            found[count++] = {c, std::max(raw[q], raw[c]), std::min(raw[q], raw[c])};
    }
    std::sort(found, found + count, [](const saddle &x, const saddle &y) {
        return std::tie(x.later, x.earlier) < std::tie(y.later, y.earlier);
    });
    for (int f = 0; f < count; f++)
        if (seen.insert((uint64_t)found[f].later * raw.size() + found[f].earlier).second)
            saddles.push_back(found[f]);
}

/* Whether cell c has a neighbour of its own energy. */
bool onplateau(const std::vector<gridcell> &cells, size_t c, const size_t around[8])
{
    for (int k = 0; k < 8; k++)
        if (around[k] != NOCELL && around[k] != c && cells[around[k]].energy == cells[c].energy)
            return true;
    return false;
}

/*
 * The raw basins of the plateau of cell c, the first of its cells: its
 * cells are found from c, those with a lower neighbour (which comes before
 * all of them) descend to their first neighbour, and the others, taken by
 * their steps d from those within the plateau, to the first of their
 * plateau neighbours with d - 1. A plateau without a lower neighbour is a
 * minimum, its raw basin named by c.
 */
void descendplateau(const std::vector<gridcell> &cells, size_t c, long n, const gridplaces &at,
                    std::vector<size_t> &raw)
{
    const double e = cells[c].energy;
    std::unordered_map<size_t, size_t> steps; /* of each cell of the plateau, NOCELL until known */
    std::vector<size_t> members = {c}, level;
    size_t around[8];

    steps[c] = NOCELL;
    for (size_t k = 0; k < members.size(); k++) {
        const size_t first = neighbours(cells[members[k]], n, at, around);

        if (first != NOCELL && cells[first].energy < e) {
            raw[members[k]] = raw[first];
            steps[members[k]] = 0;
            level.push_back(members[k]);
        }
        for (size_t q : around)
            if (q != NOCELL && cells[q].energy == e && steps.emplace(q, NOCELL).second)
                members.push_back(q);
    }
    if (level.empty()) {
        for (size_t m : members)
            raw[m] = c;
        return;
    }
    for (size_t d = 1; !level.empty(); d++) {
        std::vector<size_t> next;

        for (size_t m : level) {
            neighbours(cells[m], n, at, around);
            for (size_t q : around)
                if (q != NOCELL && cells[q].energy == e && steps[q] == NOCELL) {
                    steps[q] = d;
                    next.push_back(q);
                }
        }
        for (size_t m : next) {
            size_t best = NOCELL;

            neighbours(cells[m], n, at, around);
            for (size_t q : around)
                if (q != NOCELL && cells[q].energy == e && steps[q] == d - 1)
                    best = std::min(best, q);
            raw[m] = raw[best];
        }
        level.swap(next);
    }
}

/*
 * Steepest descent, and the saddles with it, in one pass over the cells in
 * their order. A cell off every plateau moves to the first of its
 * neighbours when that comes before it, so the cell moved to has its raw
 * basin (named by its minimum's cell) already; the first cell of a plateau
 * settles the whole plateau, whose cells descend only to one another and to
 * cells before them. The saddle of two adjacent raw basins is the first of
 * the later cells of the neighbouring pairs across them: met first when the
 * cells are taken in order, so the saddles come in the order of their
 * cells.
 */
void descend(const std::vector<gridcell> &cells, long n, const gridplaces &at,
             std::vector<size_t> &raw, std::vector<saddle> &saddles)
{
    std::unordered_set<uint64_t> seen;

    raw.assign(cells.size(), NOCELL);
    for (size_t c = 0; c < cells.size(); c++) {
        size_t around[8];

        const size_t best = std::min(c, neighbours(cells[c], n, at, around));
        if (raw[c] == NOCELL) {
            if (onplateau(cells, c, around))
                descendplateau(cells, c, n, at, raw);
            else
                raw[c] = best < c ? raw[best] : c;
        }
        saddlesat(c, around, raw, seen, saddles);
    }
}

/* The elder rule: components join at the saddles, the one with the later
 * minimum dying; one that dies less than threshold deep has its basin
 * merged into the basin across the saddle. The sets, of the raw basins
 * each named by its minimum's cell, are the final basins. */
unionfind merge(const std::vector<gridcell> &cells, const std::vector<saddle> &saddles,
                double threshold)
{
    unionfind component(cells.size()), final(cells.size());

    for (const saddle &s : saddles) {
        size_t ra = component.find(s.earlier), rb = component.find(s.later);

        if (ra == rb)
            continue;
        /* A component's root is its minimum, the first of its cells. */
        size_t survivor = std::min(ra, rb), dying = std::max(ra, rb);
        size_t across = ra == survivor ? s.earlier : s.later;
        component.join(dying, survivor);
        if (cells[s.cell].energy - cells[dying].energy < threshold)
            final.join(dying, across);
    }
    return final;
}

/* The final basins, numbered in the order of their minima, and each cell's. */
void numberbasins(const std::vector<size_t> &raw, unionfind &final, struct basinanalysis *a)
{
    std::vector<int> number(raw.size(), -1);

    a->basins.clear();
    for (size_t c = 0; c < raw.size(); c++) {
        size_t f = final.find(raw[c]);

        if (number[f] < 0) {
            struct basin b = {};

            b.minimum = c;
            b.to = -1;
            number[f] = (int)a->basins.size();
            a->basins.push_back(b);
        }
        a->cells[c].basin = number[f];
    }
}

bool samebits(double x, double y)
{
    return memcmp(&x, &y, sizeof x) == 0;
}

/* Weights, the energies weighed from each basin's minimum and the weighted
 * fourth number, summed in the order of the cells, so that neither row
 * order nor angle convention changes a bit. A basin's fourth number is
 * weighed from its first cell with one, of weight 1: weights from the
 * lowest cell of the map underflow, or keep few digits, in a basin some
 * 700 RT above it. Weights from energies of the same bits are the same, and
 * made once. */
void weigh(double t, struct basinanalysis *a)
{
    const std::vector<gridcell> &cells = a->cells;
    std::vector<size_t> fourthfrom(a->basins.size(), NOCELL);

    a->rt = thermalenergy(t);
    a->emin = cells[0].energy;
    a->weight = a->fourthw = a->fourthwt = 0.0;
    for (struct basin &b : a->basins) {
        b.cells = 0;
        b.weight = b.fourthw = b.fourthwt = 0.0;
        b.ownweight = b.ownenergy = 0.0L;
    }
    for (size_t c = 0; c < cells.size(); c++) {
        struct basin &b = a->basins[(size_t)cells[c].basin];
        const double e = cells[c].energy, own = cells[b.minimum].energy;
        const double w = boltzmann(e, a->emin, a->rt);
        const double ow = samebits(own, a->emin) ? w : boltzmann(e, own, a->rt);

        b.cells++;
        b.weight += w;
        b.ownweight += ow;
        b.ownenergy += ((long double)e - own) * ow;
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
}

/* The first saddle out of each basin; of the basins across one saddle
 * cell, the one whose minimum comes first. The saddle of two touching
 * basins is the first of the saddles of their raw basins, every
 * neighbouring pair across them lying across two of those. */
void waysout(const std::vector<saddle> &saddles, struct basinanalysis *a)
{
    std::map<std::pair<int, int>, size_t> touching;

    std::vector<size_t> saddlecell(a->basins.size(), NOCELL);

    for (const saddle &s : saddles) {
        const int x = a->cells[s.later].basin, y = a->cells[s.earlier].basin;

        if (x == y)
            continue;
        touching.emplace(std::make_pair(std::min(x, y), std::max(x, y)), s.cell);
        for (int k = 0; k < 2; k++) {
            const int own = k == 0 ? x : y, other = k == 0 ? y : x;
            struct basin &b = a->basins[(size_t)own];
            size_t &cell = saddlecell[(size_t)own];

            if (cell == NOCELL || (cell == s.cell && other < b.to)) {
                cell = s.cell;
                b.barrier = true;
                b.saddle = a->cells[s.cell].energy;
                b.saddlecell = s.cell;
                b.to = other;
            }
        }
    }
    a->touching.clear();
    for (const auto &[pair, cell] : touching)
        a->touching.push_back({pair.first, pair.second, cell});
}

/* A sum of doubles held exactly, as nonoverlapping parts of increasing
 * magnitude (Shewchuk's expansions), in long double: a sum of finite
 * doubles of some length stays far below its overflow. */
struct exactsum {
    std::vector<long double> parts;

    void add(long double x)
    {
        std::vector<long double> out;

        for (long double p : parts) {
            const long double s = x + p, big = s - x, err = (x - (s - big)) + (p - big);

            if (err != 0.0L)
                out.push_back(err);
            x = s;
        }
        if (x != 0.0L)
            out.push_back(x);
        parts.swap(out);
    }
    /* -1, 0 or 1 as this sum is below, equal to or above other. */
    int compare(const exactsum &other) const
    {
        exactsum d = *this;

        for (long double p : other.parts)
            d.add(-p);
        return d.parts.empty() ? 0 : d.parts.back() < 0.0L ? -1 : 1;
    }
};

/* The first cell at which from and to are joined when the cells are taken
 * in their order (the lowest highest energy of a path between them), or
 * NOCELL. */
size_t joiningcell(const std::vector<gridcell> &cells, long n, const gridplaces &at, size_t from,
                   size_t to)
{
    unionfind joined(cells.size());

    for (size_t c = 0; c < cells.size(); c++) {
        size_t around[8];

        neighbours(cells[c], n, at, around);
        for (size_t q : around)
            if (q < c)
                joined.join(q, c);
        if (c >= std::max(from, to) && joined.find(from) == joined.find(to))
            return c;
    }
    return NOCELL;
}

/* The steps from cell from to each cell before limit, through those only
 * (NOCELL where none reaches), and the cells reached in the order met. */
std::vector<size_t> stepsfrom(const std::vector<gridcell> &cells, long n, const gridplaces &at,
                              size_t from, size_t limit, std::vector<size_t> *order)
{
    std::vector<size_t> steps(limit, NOCELL);

    steps[from] = 0;
    order->assign(1, from);
    for (size_t k = 0; k < order->size(); k++) {
        const size_t c = (*order)[k];
        size_t around[8];

        neighbours(cells[c], n, at, around);
        for (size_t q : around)
            if (q < limit && steps[q] == NOCELL) {
                steps[q] = steps[c] + 1;
                order->push_back(q);
            }
    }
    return steps;
}

} // namespace

failure findcells(const std::vector<maprow> &rows, double step, struct basinanalysis *a)
{
    std::optional<gridplaces> kept;
    if (failure f = keptrows(rows, step, a, kept))
        return f;
    a->cells.clear();
    a->basins.clear();
    a->cells.reserve(kept->size());
    kept->each([&](uint64_t p, size_t r) { a->cells.push_back(cellof(rows[r], p, a->n)); });
    return {};
}

failure findbasins(const std::vector<maprow> &rows, double step, double threshold, double t,
                   struct basinanalysis *a)
{
    std::optional<gridplaces> at;
    if (failure f = keptrows(rows, step, a, at))
        return f;
    ordercells(rows, *at, a);

    std::vector<size_t> raw;
    std::vector<saddle> saddles;
    descend(a->cells, a->n, *at, raw, saddles);
    at.reset();
    unionfind final = merge(a->cells, saddles, threshold);
    numberbasins(raw, final, a);
    weigh(t, a);
    waysout(saddles, a);
    return {};
}

void weighbasins(double t, struct basinanalysis *a)
{
    weigh(t, a);
}

gridplaces cellplaces(const struct basinanalysis &a)
{
    std::vector<uint64_t> place;

    for (const gridcell &c : a.cells)
        place.push_back((uint64_t)c.i * (uint64_t)a.n + (uint64_t)c.j);
    const uint64_t places = (uint64_t)a.n * (uint64_t)a.n;
    return gridplaces(place, places, gridplaces::tablefits(places, a.cells.size()));
}

size_t nearestcell(const struct basinanalysis &a, double phi, double psi)
{
    const double want[2] = {fmod(phi, 360.0), fmod(psi, 360.0)};
    size_t best = NOCELL;
    double bestdistance = 0.0;

    for (size_t c = 0; c < a.cells.size(); c++) {
        const long index[2] = {a.cells[c].i, a.cells[c].j};
        double distance = 0.0;

        for (int k = 0; k < 2; k++) {
            const double d = angledistance(gridangle(a, k, index[k]), want[k]);

            distance += d * d;
        }
        if (best == NOCELL || distance < bestdistance) {
            best = c;
            bestdistance = distance;
        }
    }
    return best;
}

/*
 * The highest energy is that of the cell at which the two ends are first
 * joined, the cells taken in their order; the path keeps to the cells of
 * that energy or less. Of the shortest paths there, the least exact sum of
 * energies onwards from each cell is found from the last step back, and the
 * path is then taken from the first cell, each step to the first cell that
 * keeps that least sum.
 */
bool findpath(const struct basinanalysis &a, size_t from, size_t to, std::vector<size_t> *path)
{
    const std::vector<gridcell> &cells = a.cells;
    const gridplaces at = cellplaces(a);
    const size_t joining = joiningcell(cells, a.n, at, from, to);
    if (joining == NOCELL)
        return false;
    size_t limit = joining + 1;
    while (limit < cells.size() && cells[limit].energy == cells[joining].energy)
        limit++;

    std::vector<size_t> order, back;
    const std::vector<size_t> ahead = stepsfrom(cells, a.n, at, from, limit, &order);
    const std::vector<size_t> behind = stepsfrom(cells, a.n, at, to, limit, &back);
    const size_t length = ahead[to];
    const auto onward = [&](size_t c, size_t q) {
        return q < limit && ahead[q] == ahead[c] + 1 && behind[q] + ahead[q] == length;
    };
    std::unordered_map<size_t, exactsum> least;
    size_t around[8];

    for (size_t k = order.size(); k-- > 0;) {
        const size_t c = order[k];
        if (ahead[c] + behind[c] != length)
            continue;
        const exactsum *best = nullptr;
        neighbours(cells[c], a.n, at, around);
        for (size_t q : around)
            if (onward(c, q) && (best == nullptr || least[q].compare(*best) < 0))
                best = &least[q];
        exactsum sum = best != nullptr ? *best : exactsum();
        sum.add(cells[c].energy);
        least[c] = sum;
    }
    path->assign(1, from);
    for (size_t c = from; c != to;) {
        size_t next = NOCELL;

        neighbours(cells[c], a.n, at, around);
        for (size_t q : around) {
            if (!onward(c, q) || q >= next)
                continue;
            exactsum sum = least[q];
            sum.add(cells[c].energy);
            if (sum.compare(least[c]) == 0)
                next = q;
        }
        path->push_back(c = next);
    }
    return true;
}
