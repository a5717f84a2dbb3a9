#include "basins.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "cmdline.h"
#include "complain.h"
#include "fileoper.h"
#include "maptable.h"
#include "sinput.h"
#include "temperature.h"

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

/* The grid step: given, or the smallest gap between the angle values. */
std::string gridof(const std::vector<maprow> &rows, double given, struct basinanalysis *a,
                   long *badline)
{
    double s = given;

    if (!(s > 0.0)) {
        /* The distinct values only: a repeat adds no gap above ONGRID. */
        std::unordered_set<double> distinct;

        for (const maprow &r : rows) {
            distinct.insert(reduce(r.phi));
            distinct.insert(reduce(r.psi));
        }
        std::vector<double> values(distinct.begin(), distinct.end());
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
    for (const maprow &r : rows) {
        const double angle[2] = {r.phi, r.psi};

        for (int k = 0; k < 2; k++) {
            double v = reduce(angle[k]);

            if (fabs(v - round(v / a->step) * a->step) > ONGRID) {
                *badline = r.line;
                return format(k == 0 ? "phi %g is not on the grid of step %g"
                                     : "psi %g is not on the grid of step %g",
                              angle[k], a->step);
            }
        }
    }
    return "";
}

long indexof(double angle, const struct basinanalysis *a)
{
    return (long)round(reduce(angle) / a->step) % a->n;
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

} // namespace

double ramachandran(double angle)
{
    return angle > 180.0 ? angle - 360.0 : angle;
}

std::string findbasins(const std::vector<maprow> &rows, double step, double threshold, double t,
                       struct basinanalysis *a, long *badline)
{
    *badline = 0;
    if (rows.empty())
        return "no data rows";
    std::string bad = gridof(rows, step, a, badline);
    if (!bad.empty())
        return bad;

    /* One row a cell: the lower energy, the earlier row on a tie. */
    std::vector<gridcell> byplace;
    for (const maprow &r : rows)
        byplace.push_back(
            {indexof(r.phi, a), indexof(r.psi, a), r.energy, r.fourth, r.hasfourth, 0});
    std::stable_sort(byplace.begin(), byplace.end(), [](const gridcell &x, const gridcell &y) {
        return std::tie(x.i, x.j) < std::tie(y.i, y.j);
    });
    a->cells.clear();
    for (const gridcell &c : byplace)
        if (a->cells.empty() || a->cells.back().i != c.i || a->cells.back().j != c.j)
            a->cells.push_back(c);
        else if (c.energy < a->cells.back().energy)
            a->cells.back() = c;

    /* The order of the cells, by energy, then phi index, then psi index;
     * from here on a cell is named by its place in it. */
    std::sort(a->cells.begin(), a->cells.end(), [](const gridcell &x, const gridcell &y) {
        return std::tie(x.energy, x.i, x.j) < std::tie(y.energy, y.i, y.j);
    });
    const std::vector<gridcell> &cells = a->cells;
    const size_t m = cells.size();
    const long n = a->n;
    /* The cell at a grid place, m for none: from a table of every place
     * when the grid is not much larger than the map, else by a search. */
    const bool dense = (uint64_t)n * (uint64_t)n <= 16 * (uint64_t)m + 65536;
    std::vector<size_t> at;
    std::vector<std::pair<int64_t, size_t>> place;
    if (dense) {
        at.assign((size_t)(n * n), m);
        for (size_t c = 0; c < m; c++)
            at[(size_t)(cells[c].i * n + cells[c].j)] = c;
    } else {
        for (size_t c = 0; c < m; c++)
            place.emplace_back((int64_t)cells[c].i * n + cells[c].j, c);
        std::sort(place.begin(), place.end());
    }
    auto cellat = [&](long i, long j) {
        int64_t key = (int64_t)i * n + j;
        if (dense)
            return at[(size_t)key];
        auto it = std::lower_bound(place.begin(), place.end(), std::make_pair(key, (size_t)0));
        return it != place.end() && it->first == key ? it->second : m;
    };
    auto wrap = [n](long k) { return k < 0 ? k + n : k >= n ? k - n : k; };

    /* The other cells among the 8 around each cell, periodic in both
     * angles: cell c's are around[first[c]] to around[first[c + 1] - 1]. */
    std::vector<size_t> around, first(m + 1);
    around.reserve(8 * m);
    for (size_t c = 0; c < m; c++) {
        first[c] = around.size();
        for (long di = -1; di <= 1; di++)
            for (long dj = -1; dj <= 1; dj++) {
                size_t other = cellat(wrap(cells[c].i + di), wrap(cells[c].j + dj));
                if (other != m && other != c &&
                    std::find(around.begin() + (long)first[c], around.end(), other) == around.end())
                    around.push_back(other);
            }
    }
    first[m] = around.size();

    /* Steepest descent: each cell moves to the first of its neighbours when
     * that comes before it, so the cell moved to has its raw basin already. */
    std::vector<size_t> raw(m);
    for (size_t c = 0; c < m; c++) {
        size_t best = c;

        for (size_t k = first[c]; k < first[c + 1]; k++)
            best = std::min(best, around[k]);
        raw[c] = best < c ? raw[best] : c;
    }

    /* The saddle of two adjacent raw basins is the first of the later cells
     * of the neighbouring pairs across them. */
    std::vector<std::tuple<size_t, size_t, size_t>> pairs; /* saddle cell, later, earlier minimum */
    for (size_t p = 0; p < m; p++)
        for (size_t k = first[p]; k < first[p + 1]; k++)
            if (raw[p] < raw[around[k]])
                pairs.emplace_back(std::max(p, around[k]), raw[around[k]], raw[p]);
    /* The first saddle cell of each pair; then the saddles in the order of
     * their cells, those of one cell by the later minimum, then the earlier. */
    std::sort(pairs.begin(), pairs.end(), [](const auto &x, const auto &y) {
        return std::tie(std::get<1>(x), std::get<2>(x), std::get<0>(x)) <
               std::tie(std::get<1>(y), std::get<2>(y), std::get<0>(y));
    });
    std::vector<std::tuple<size_t, size_t, size_t>> saddles;
    for (size_t k = 0; k < pairs.size(); k++)
        if (k == 0 || std::get<1>(pairs[k]) != std::get<1>(pairs[k - 1]) ||
            std::get<2>(pairs[k]) != std::get<2>(pairs[k - 1]))
            saddles.push_back(pairs[k]);
    std::sort(saddles.begin(), saddles.end());

    /* The elder rule: components join at the saddles, the one with the later
     * minimum dying; one that dies less than threshold deep has its basin
     * merged into the basin across the saddle. */
    sets component(m), final(m);
    for (const auto &s : saddles) {
        size_t cell = std::get<0>(s), later = std::get<1>(s), earlier = std::get<2>(s);
        size_t ra = component.find(earlier), rb = component.find(later);

        if (ra == rb)
            continue;
        /* A component's root is its minimum, the first of its cells. */
        size_t survivor = std::min(ra, rb), dying = std::max(ra, rb);
        size_t across = ra == survivor ? earlier : later;
        component.parent[dying] = survivor;
        if (cells[cell].energy - cells[dying].energy < threshold)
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
     * cells, so that neither row order nor angle convention changes a bit. */
    a->rt = thermalenergy(t);
    a->emin = cells[0].energy;
    a->weight = a->fourthw = a->fourthwt = 0.0;
    for (size_t c = 0; c < m; c++) {
        struct basin &b = a->basins[(size_t)cells[c].basin];
        double w = boltzmann(cells[c].energy, a->emin, a->rt);

        b.cells++;
        b.weight += w;
        b.ownweight += boltzmann(cells[c].energy, cells[b.minimum].energy, a->rt);
        a->weight += w;
        if (cells[c].hasfourth) {
            b.fourthw += w * cells[c].fourth;
            b.fourthwt += w;
            a->fourthw += w * cells[c].fourth;
            a->fourthwt += w;
        }
    }

    /* The first saddle out of each basin; of the basins across one
     * saddle cell, the one whose minimum comes first. */
    for (const auto &s : saddles) {
        size_t cell = std::get<0>(s);
        int x = a->cells[std::get<1>(s)].basin, y = a->cells[std::get<2>(s)].basin;

        if (x == y)
            continue;
        for (int k = 0; k < 2; k++) {
            struct basin &b = a->basins[(size_t)(k == 0 ? x : y)];
            int other = k == 0 ? y : x;

            if (!b.barrier || (b.saddlecell == cell && other < b.to)) {
                b.barrier = true;
                b.saddlecell = cell;
                b.saddle = cells[cell].energy;
                b.to = other;
            }
        }
    }
    return "";
}

int readmaprows(const char *prog, const char *name, std::vector<maprow> &rows, char *header)
{
    FILE *fp = argopen(prog, name);
    char line80[80];
    maprow row;
    int r;

    if (fp == NULL)
        return 1;
    line80[0] = '\0';
    get_line(fp, line80, sizeof line80);
    if (header != NULL)
        snprintf(header, sizeof line80, "%s", line80);
    get_line(fp, line80, sizeof line80);
    linereader in(fp);
    for (long line = 3;; line++) {
        r = readmaprow(in, &row.phi, &row.psi, &row.energy, &row.fourth);
        if (r == READ_ERROR || r == -1)
            break;
        if (r < 3) {
            complain(prog, name, line, "fewer than three numbers");
            fclose(fp);
            return 1;
        }
        row.hasfourth = r == 4;
        row.line = line;
        if (!isfinite(row.phi) || !isfinite(row.psi) || !isfinite(row.energy) ||
            (row.hasfourth && !isfinite(row.fourth))) {
            complain(prog, name, line, "a number that is not finite");
            fclose(fp);
            return 1;
        }
        rows.push_back(row);
    }
    if (r == READ_ERROR)
        readerror(prog, name, fp);
    fclose(fp);
    return r == READ_ERROR;
}

int barrierarg(const char *prog, const char *text, double *threshold)
{
    if (numberarg(NULL, text, threshold) == 0 && *threshold >= 0.0 && isfinite(*threshold))
        return 0;
    complain(prog, text, 0, "the barrier threshold must be a number, 0 or more");
    return 1;
}
