#include "convert.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>

#include "analysis/angles.h"
#include "analysis/mapgrid.h"
#include "analysis/maptable.h"
#include "analysis/util.h"

namespace
{

/* How far an angle may lie from its node, in degrees, as on a map's grid. */
const double ONNODE = ONGRID;

/* Angles of a grid that the angles give are written as the source has
 * them up to 2^32 degrees, where a double holds them within half a
 * millionth of a degree (and so moves them by a turn or to another range
 * as exactly as they are written); beyond, as their node from 0 to 360. */
const double KEPTANGLE = 4294967296.0;

const char *const ROLE[2] = {"phi", "psi"};

/* The angle in [0, 360); a value a rounding below 360 is 0, so that a node
 * at the start of the range does not land at its end. */
double reduce(double a)
{
    return reduceangle(a, 1e-9);
}

/* In degrees; infinite only where the angle in degrees is beyond a double,
 * not where a x 180 is. */
double degrees(double a, bool radians)
{
    if (!radians)
        return a;
    const double d = a * 180.0 / M_PI;

    return isinf(d) ? a / M_PI * 180.0 : d;
}

// Gives the first setting with the key, or nullptr. The pointer leads into t.settings and holds
// only while the table is unchanged.
const sourcetable::setting *findsetting(const sourcetable &t, const std::string &key)
{
    for (const sourcetable::setting &s : t.settings)
        if (s.key == key)
            return &s;
    return nullptr;
}

// Takes a word of digits as a column number counted from 1 and any other word as a header name,
// and gives the index from 0: "3" gives 2. "0" gives -1, which choosecolumns tells apart from -2,
// a name that no column has.
long columnof(const std::string &word, const sourcetable &t)
{
    // strspn of an empty word equals its size, 0, so without the first test an empty word would
    // pass as a number.
    if (!word.empty() && strspn(word.c_str(), "0123456789") == word.size())
        return atol(word.c_str()) - 1;
    for (size_t c = 0; c < t.names.size(); c++)
        if (t.names[c] == word)
            return (long)c;
    return -2;
}

/* The nodes of one angle as its "#! SET" lines give them. */
struct axis {
    std::string name;
    double lo, hi; /* min_ and max_, degrees */
    // The nodes are the bins' edges: 36 bins have 37 of them, or 36 on a periodic axis, where the
    // last edge is the first again.
    long nbins, nodes;
    bool periodic;
    double width; /* degrees */
};

failure settingnumber(const sourcetable &t, const std::string &key, bool radians, double *v)
{
    const sourcetable::setting *s = findsetting(t, key);

    if (s == nullptr)
        return {format("no \"#! SET %s\" line for the grid", key.c_str()), 0};
    const char *text = s->value.c_str();
    char *end;
    const char *pi = *text == '-' || *text == '+' ? text + 1 : text;

    if (strcmp(pi, "pi") == 0)
        *v = *text == '-' ? -M_PI : M_PI;
    else if (*text == '\0' || (*v = strtod(text, &end), *end != '\0') || !isfinite(*v))
        return {format("#! SET %s %s: not a finite number or pi", key.c_str(), text), s->line};
    if (!isfinite(*v = degrees(*v, radians)))
        return {format("#! SET %s %s: not finite in degrees", key.c_str(), text), s->line};
    return {};
}

failure readaxis(const sourcetable &t, const std::string &name, bool radians, struct axis *a)
{
    failure p;
    double bins;

    a->name = name;
    if ((p = settingnumber(t, "min_" + name, radians, &a->lo)) ||
        (p = settingnumber(t, "max_" + name, radians, &a->hi)) ||
        (p = settingnumber(t, "nbins_" + name, false, &bins)))
        return p;
    const sourcetable::setting *n = findsetting(t, "nbins_" + name);
    if (!(bins >= 1.0 && bins <= MAXROWS && bins == floor(bins)))
        return {format("#! SET nbins_%s %s: not a whole number from 1 to %d", name.c_str(),
                       n->value.c_str(), (int)MAXROWS),
                n->line};
    if (!(a->hi > a->lo))
        return {format("#! SET max_%s lies not above min_%s", name.c_str(), name.c_str()),
                findsetting(t, "max_" + name)->line};
    const sourcetable::setting *per = findsetting(t, "periodic_" + name);
    if (per == nullptr)
        return {format("no \"#! SET periodic_%s\" line for the grid", name.c_str()), 0};
    if (per->value != "true" && per->value != "false")
        return {format("#! SET periodic_%s %s: neither true nor false", name.c_str(),
                       per->value.c_str()),
                per->line};
    a->periodic = per->value == "true";
    a->nbins = (long)bins;
    /* A periodic grid's last bin ends where its first begins. */
    a->nodes = a->periodic ? a->nbins : a->nbins + 1;
    a->width = (a->hi - a->lo) / (double)a->nbins;
    if (!isfinite(a->width) || !(a->width > 0.0))
        return {format("#! SET lines give %s bins of %g degrees, (max_%s - min_%s) / nbins_%s: "
                       "beyond a double",
                       name.c_str(), a->width, name.c_str(), name.c_str(), name.c_str()),
                findsetting(t, "max_" + name)->line};
    return {};
}

/* The node of angle a (degrees) on the axis, or a problem. */
failure nodeof(const struct axis &x, const char *role, double a, long line, long *node)
{
    const double q = (a - x.lo) / x.width;
    /* The nearest node, or one past the last, which a periodic grid lacks:
     * where the bins are narrower than ONNODE, an angle ONNODE outside the
     * grid is no node beyond it. */
    const double k = std::min(std::max(round(q), 0.0), (double)x.nbins);
    const char *n = x.name.c_str();

    if (a < x.lo - ONNODE || a > x.hi + ONNODE)
        return {
            format("%s %g degrees lies outside min_%s %g to max_%s %g", role, a, n, x.lo, n, x.hi),
            line};
    if (fabs(a - (x.lo + k * x.width)) > ONNODE)
        return {format("%s %g degrees is off the nodes min_%s + k x (max_%s - min_%s) / nbins_%s, "
                       "between %g and %g",
                       role, a, n, n, n, n, x.lo + floor(q) * x.width,
                       x.lo + (floor(q) + 1.0) * x.width),
                line};
    if ((long)k >= x.nodes)
        return {format("%s %g degrees is max_%s: a node more than nbins_%s %ld, which a periodic "
                       "grid has",
                       role, a, n, n, x.nbins),
                line};
    *node = (long)k;
    return {};
}

double nodeangle(const struct axis &x, long k)
{
    return x.lo + (double)k * x.width;
}

/* "phi A" or "phi A, psi B", in degrees, of cell c (phi fastest). */
std::string nodename(const struct axis *x, int angles, size_t c)
{
    // The inverse of the cell number in setgrid: with 36 phi nodes, cell 40 is i 4, j 1.
    const long i = (long)c % x[0].nodes, j = (long)c / x[0].nodes;

    return angles == 1 ? format("phi %g", nodeangle(x[0], i))
                       : format("phi %g, psi %g", nodeangle(x[0], i), nodeangle(x[1], j));
}

/* The first node without a row, said of the line of the first row after it
 * in the order the grid files are written (phi fastest). */
failure missingnode(const sourcetable &t, const struct axis *x, int angles,
                    const std::vector<long> &first, const std::vector<long> &cellof)
{
    size_t gap = 0, missing = 0;

    for (size_t c = first.size(); c-- > 0;)
        if (first[c] == 0) {
            gap = c;
            missing++;
        }
    long line = t.rows.empty() ? 0 : t.rows.back().line;
    for (size_t r = 0; r < t.rows.size(); r++)
        if (cellof[r] > (long)gap) {
            line = t.rows[r].line;
            break;
        }
    const long j = (long)gap / x[0].nodes;
    bool block = angles == 2;
    for (long k = 0; k < x[0].nodes && block; k++)
        block = first[(size_t)(j * x[0].nodes + k)] == 0;
    if (block)
        return {format("no rows at psi %g degrees: a block of the %ld x %ld nodes of the #! SET "
                       "lines is missing (%zu rows in all)",
                       nodeangle(x[1], j), x[0].nodes, x[1].nodes, missing),
                line};
    return {format("no row at %s degrees: %zu of the %zu nodes of the #! SET lines missing",
                   nodename(x, angles, gap).c_str(), missing, first.size()),
            line};
}

// Periodic alone is not enough: the period must also be 360 degrees, as with 36 bins of 10.
// completegrid relies on this for its copies.
bool roundaxis(const struct axis &x)
{
    return x.periodic && fabs((double)x.nbins * x.width - 360.0) <= 1e-9 * 360.0;
}

/* The angles and values of the rows, checked: in degrees, in the source's
 * unit of the value. */
failure readpoints(const sourcetable &t, const struct request &r, std::vector<point> &pts)
{
    if (t.rows.empty())
        return {"no data rows", 0};
    pts.reserve(t.rows.size());
    for (const sourcetable::row &row : t.rows) {
        struct point p = {{0.0, 0.0}, {0, 0}, row.v[2], row.line};

        for (int k = 0; k < r.angles; k++) {
            if (!isfinite(row.v[(size_t)k]))
                return {
                    format("the angle %s is not finite (%g)", r.name[k].c_str(), row.v[(size_t)k]),
                    row.line};
            if (!isfinite(p.angle[k] = degrees(row.v[(size_t)k], r.radians)))
                return {format("the angle %s is not finite in degrees (%g radians)",
                               r.name[k].c_str(), row.v[(size_t)k]),
                        row.line};
        }
        if (!isfinite(p.value))
            return {format("the value %s is not finite (%g)", r.name[2].c_str(), p.value),
                    row.line};
        pts.push_back(p);
    }
    return {};
}

/* The grid of the "#! SET" lines: every node once. */
failure setgrid(const sourcetable &t, const struct request &r, std::vector<point> &pts,
                struct convgrid *g)
{
    struct axis x[2];

    for (int k = 0; k < r.angles; k++)
        if (failure p = readaxis(t, t.names[(size_t)r.column[k]], r.radians, &x[k]))
            return p;
    if (r.angles == 2 && fabs(x[0].width - x[1].width) > 1e-9 * x[0].width)
        return {format("the #! SET lines give bins of %g degrees to phi and %g to psi: a map "
                       "takes one step for both",
                       x[0].width, x[1].width),
                0};
    if (r.angles == 1)
        x[1] = {"", 0.0, 0.0, 1, 1, true, 0.0};
    if ((double)x[0].nodes * (double)x[1].nodes > MAXROWS)
        return {format("the #! SET lines give %g nodes, more than %d",
                       (double)x[0].nodes * (double)x[1].nodes, (int)MAXROWS),
                0};
    std::vector<long> first((size_t)(x[0].nodes * x[1].nodes), 0), cellof(pts.size());
    for (size_t n = 0; n < pts.size(); n++) {
        struct point &pt = pts[n];
        for (int k = 0; k < r.angles; k++)
            if (failure p = nodeof(x[k], ROLE[k], pt.angle[k], pt.line, &pt.index[k]))
                return p;
        const long c = pt.index[1] * x[0].nodes + pt.index[0];
        if (first[(size_t)c] != 0)
            return {format("%s degrees: a second row at the node of line %ld",
                           nodename(x, r.angles, (size_t)c).c_str(), first[(size_t)c]),
                    pt.line};
        first[(size_t)c] = pt.line;
        cellof[n] = c;
        for (int k = 0; k < r.angles; k++)
            pt.angle[k] = nodeangle(x[k], pt.index[k]);
    }
    if (pts.size() < first.size())
        return missingnode(t, x, r.angles, first, cellof);
    g->count[0] = x[0].nodes;
    g->count[1] = x[1].nodes;
    g->step = x[0].width;
    g->round = roundaxis(x[0]) && (r.angles == 1 || roundaxis(x[1]));
    g->points = std::move(pts);
    return {};
}

/* The step of the grid that the angles give: 360 / n for the whole n
 * nearest 360 over the smallest gap between two values of an angle, where
 * that gap lies within ONNODE of it, as angles written with a few decimals
 * of a radian do; else 0, for placerows to find the step and tell what is
 * wrong with it. */
double columnstep(const std::vector<point> &pts, int angles)
{
    // For example, a smallest gap of 10.0004 gives n 36 and the step 10, only 0.0004 away. Gaps up
    // to ONNODE count as one angle written in two ways. With no larger gap the result is 0.
    double gap = INFINITY;

    for (int k = 0; k < angles; k++) {
        std::vector<double> v;
        for (const point &p : pts)
            v.push_back(reduce(p.angle[k]));
        std::sort(v.begin(), v.end());
        for (size_t i = 1; i < v.size(); i++)
            if (v[i] - v[i - 1] > ONNODE)
                gap = std::min(gap, v[i] - v[i - 1]);
    }
    if (!isfinite(gap))
        return 0.0;
    const double n = round(360.0 / gap);
    return n >= 1.0 && fabs(360.0 / n - gap) <= ONNODE ? 360.0 / n : 0.0;
}

/* The grid that the angles give, as on a map: a cell given twice with one
 * value (a repeated edge) is kept once. */
failure rowgrid(const struct request &r, std::vector<point> &pts, struct convgrid *g)
{
    std::vector<maprow> rows;
    std::vector<uint64_t> place;
    struct mapgrid grid;

    rows.reserve(pts.size());
    for (const point &p : pts)
        rows.push_back({p.angle[0], p.angle[1], p.value, 0.0, false, p.line});
    if (failure f = placerows(rows, columnstep(pts, r.angles), &grid, place))
        return f;
    /* The angle of each node as first written, so that a node has one. */
    std::vector<double> canon[2] = {std::vector<double>((size_t)grid.n, NAN),
                                    std::vector<double>((size_t)grid.n, NAN)};
    std::unordered_map<uint64_t, size_t> seen;
    std::vector<point> kept;
    for (size_t n = 0; n < pts.size(); n++) {
        point p = pts[n];
        auto at = seen.emplace(place[n], kept.size());
        if (!at.second) {
            const point &before = kept[at.first->second];
            if (before.value != p.value)
                return {
                    format("a second row of the cell of line %ld, with another value", before.line),
                    p.line};
            continue;
        }
        p.index[0] = (long)(place[n] / (uint64_t)grid.n);
        p.index[1] = (long)(place[n] % (uint64_t)grid.n);
        for (int k = 0; k < r.angles; k++) {
            double &c = canon[k][(size_t)p.index[k]];
            if (isnan(c)) {
                c = gridvalue(grid, k, p.angle[k]);
                if (!(fabs(c) < KEPTANGLE))
                    c = gridangle(grid, k, p.index[k]);
            }
            p.angle[k] = c;
        }
        kept.push_back(p);
    }
    g->count[0] = grid.n;
    g->count[1] = r.angles == 2 ? grid.n : 1;
    g->step = grid.step;
    g->round = true;
    g->points = std::move(kept);
    return {};
}

// True only if every chosen angle column is a named field with a min_ setting; otherwise
// convertgrid finds the grid from the angles.
bool hassettings(const sourcetable &t, const struct request &r)
{
    for (int k = 0; k < r.angles; k++)
        if (!t.plumed || (size_t)r.column[k] >= t.names.size() ||
            findsetting(t, "min_" + t.names[(size_t)r.column[k]]) == nullptr)
            return false;
    return true;
}

// Brings angle k of every point into [lo, lo + 360) by whole turns: with lo 0, -170 becomes 190.
// The node indices stay as they are.
void moveangle(struct convgrid &g, int k, double lo)
{
    for (point &p : g.points)
        p.angle[k] = lo + reduce(p.angle[k] - lo);
}

} // namespace

failure plumedcolumns(const sourcetable &t, struct request *r)
{
    size_t n = 0;

    while (n < t.names.size() && findsetting(t, "min_" + t.names[n]) != nullptr)
        n++;
    if (n == 0)
        return {t.names.empty() ? "no \"#! FIELDS\" line names the columns (give -c)"
                                : format("no \"#! SET min_%s\" line makes the first field an "
                                         "angle (give -c)",
                                         t.names[0].c_str()),
                0};
    if (n > 2)
        return {
            format("%zu fields have \"#! SET min_\" lines: a map takes two angles (give -c)", n),
            0};
    if (n == t.names.size())
        return {"no field after the angles for the value (give -c)", 0};
    r->angles = (int)n;
    for (int k = 0; k < 3; k++) {
        const size_t c = k < r->angles ? (size_t)k : n;
        r->column[k] = (int)c;
        r->name[k] = t.names[c];
    }
    return {};
}

failure choosecolumns(const char *list, const sourcetable &t, struct request *r)
{
    std::vector<std::string> words;
    const char *s = list;

    for (const char *comma; (comma = strchr(s, ',')) != nullptr; s = comma + 1)
        words.emplace_back(s, comma);
    words.emplace_back(s);
    if (words.size() < 2 || words.size() > 3)
        return {format("-c %s: give PHI,PSI,VALUE or PHI,VALUE", list), 0};
    r->angles = (int)words.size() - 1;
    for (size_t w = 0; w < words.size(); w++) {
        const int k = w + 1 == words.size() ? 2 : (int)w;
        const long c = columnof(words[w], t);

        if (c == -2)
            return {format("-c %s: no column named %s%s", list, words[w].c_str(),
                           t.names.empty() ? " (no header names the columns)" : ""),
                    0};
        if (c < 0 || c > 1000000)
            return {format("-c %s: column %s: columns count from 1", list, words[w].c_str()), 0};
        r->column[k] = (int)c;
        r->name[k] = (size_t)c < t.names.size() ? t.names[(size_t)c] : format("column %ld", c + 1);
    }
    return {};
}

failure convertgrid(const sourcetable &t, const struct request &r, struct convgrid *g)
{
    std::vector<point> pts;

    if (failure p = readpoints(t, r, pts))
        return p;
    g->angles = r.angles;
    if (failure p = hassettings(t, r) ? setgrid(t, r, pts, g) : rowgrid(r, pts, g))
        return p;
    double lowest = INFINITY;
    long lowline = 0;
    for (const point &q : g->points)
        if (q.value < lowest) {
            lowest = q.value;
            lowline = q.line;
        }
    /* The difference first, then the unit: the lowest point is 0 exactly;
     * the other way round where the difference overflows and the value in
     * kcal/mol does not. */
    for (point &q : g->points) {
        double v = (r.absolute ? q.value : q.value - lowest) / r.perkcal;

        if (isinf(v)) /* a difference: perkcal is 1 or more */
            v = q.value / r.perkcal - lowest / r.perkcal;
        if (isinf(v))
            return {format("the value %s, %g, is not finite measured from the lowest point, %g "
                           "at line %ld",
                           r.name[2].c_str(), q.value, lowest, lowline),
                    q.line};
        q.value = v;
    }
    return {};
}

void moveangles(struct convgrid &g, double lo)
{
    for (int k = 0; k < g.angles; k++)
        moveangle(g, k, lo);
}

// Folds the first angle into (-180, 180]; reducing the distance below 180 keeps the upper end:
// -180 and 180 both give 180, and 190 gives -170.
void profileangles(struct convgrid &g)
{
    for (point &p : g.points)
        p.angle[0] = 180.0 - reduce(180.0 - p.angle[0]);
}

failure completegrid(struct convgrid &g)
{
    if (!g.round)
        return {format("--complete: the grid, %ld x %ld nodes of %g degrees, does not go round "
                       "360 degrees",
                       g.count[0], g.count[1], g.step)};
    const size_t cells = (size_t)(g.count[0] * g.count[1]);
    if (g.points.size() < cells)
        return {format("--complete: %zu of the %zu cells of the grid have no row",
                       cells - g.points.size(), cells)};
    for (int k = 0; k < 2; k++) {
        double lo = INFINITY;
        long edge = 0;
        for (const point &p : g.points)
            if (p.angle[k] < lo) {
                lo = p.angle[k];
                edge = p.index[k];
            }
        moveangle(g, k, lo);
        const size_t n = g.points.size();
        for (size_t i = 0; i < n; i++)
            if (g.points[i].index[k] == edge) {
                point p = g.points[i];
                p.angle[k] += 360.0;
                g.points.push_back(p);
            }
    }
    return {};
}

// Orders by phi, then psi, so psi runs fastest. Exact comparison is enough because the points of a
// node share one angle value.
void sortgrid(struct convgrid &g)
{
    std::sort(g.points.begin(), g.points.end(), [](const point &a, const point &b) {
        return a.angle[0] != b.angle[0] ? a.angle[0] < b.angle[0] : a.angle[1] < b.angle[1];
    });
}
