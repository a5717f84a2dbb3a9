#include "blockresults.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "analysis/blockerror.h"
#include "analysis/util.h"
#include "files/complain.h"
#include "files/jsonwriter.h"
#include "results.h"

int readblockrun(const char *table, const char *map, const basinanalysis &a, blockrun *r)
{
    r->table = table;
    if (failure f = readcellblocks(table, map, a, &r->t, &r->cb)) {
        complain(f);
        return 1;
    }
    r->most = (int)mostpopulatedbasin(&a);
    return 0;
}

/* The value of a figure from all blocks and the estimate over each block's
 * value. */
static blockfigure figureof(double all, const std::vector<double> &each)
{
    const blockestimate e = blockerror(each);

    return {all, e.se, e.n};
}

/* Figure f (POPULATION to FOURTH) of every basin in g. */
static const std::vector<double> &figure(const basinfigures &g, int f)
{
    switch (f) {
    case POPULATION:
        return g.population;
    case FREEENERGY:
        return g.freeenergy;
    case BARRIER:
        return g.barrier;
    default:
        return g.fourth;
    }
}

/* Each basin's figures over the cells' weights of cb. */
static std::vector<std::vector<blockfigure>> figuresover(const basinanalysis &a,
                                                         const cellblocks &cb, int most)
{
    const basinfigures all = figuresof(a, blocksum(cb, 0, cb.blocks), most);
    std::vector<basinfigures> each;
    std::vector<std::vector<blockfigure>> basins(a.basins.size());

    for (int k = 0; k < cb.blocks; k++)
        each.push_back(figuresof(a, blockof(cb, k), most));
    for (size_t b = 0; b < a.basins.size(); b++)
        for (int f = 0; f < FIGURES; f++) {
            std::vector<double> values;

            for (const basinfigures &g : each)
                values.push_back(figure(g, f)[b]);
            basins[b].push_back(figureof(figure(all, f)[b], values));
        }
    return basins;
}

basinerrors basinerrorsof(const basinanalysis &a, const blockrun &r)
{
    /* From the cells, not from the map's weights of them, which underflow
     * far above its lowest cell. */
    const bool fourth =
        std::any_of(a.cells.begin(), a.cells.end(), [](const gridcell &c) { return c.hasfourth; });

    return {r.table, r.t.blocks, fourth, figuresover(a, r.cb, r.most)};
}

patherrors patherrorsof(const basinanalysis &a, const blockrun &r, const std::vector<size_t> &path)
{
    const pathfigures all = pathfiguresof(a, path, blocksum(r.cb, 0, r.t.blocks));
    std::vector<double> forward, back;

    for (int k = 0; k < r.t.blocks; k++) {
        const pathfigures p = pathfiguresof(a, path, blockof(r.cb, k));

        forward.push_back(p.forward);
        back.push_back(p.back);
    }
    return {r.table, r.t.blocks, figureof(all.forward, forward), figureof(all.back, back)};
}

/* The names of the errors of the figures that have them: those of a basin
 * first, in the order of its figures, then those of a path. */
static const struct {
    const char *name, *se, *blocks;
} ERRORNAMES[] = {
    {"population", "population_se", "population_blocks"},
    {"free_energy", "free_energy_se", "free_energy_blocks"},
    {"barrier", "barrier_se", "barrier_blocks"},
    {"fourth", "fourth_se", "fourth_blocks"},
    {"barrier_forward", "barrier_forward_se", "barrier_forward_blocks"},
    {"barrier_back", "barrier_back_se", "barrier_back_blocks"},
};

int basinfigure(const char *field)
{
    for (int f = 0; f < FIGURES; f++)
        if (strcmp(field, ERRORNAMES[f].name) == 0)
            return f;
    return -1;
}

void adderrorfields(fieldnames *names, record *values, const char *name, const blockfigure &f,
                    int blocks, bool json)
{
    for (const auto &e : ERRORNAMES)
        if (strcmp(e.name, name) == 0) {
            names->push_back(e.se);
            values->push_back(fieldvalue::computed(f.se));
            if (!json || f.n < blocks) {
                names->push_back(e.blocks);
                values->push_back(fieldvalue::whole(f.n));
            }
        }
}

void putplainfigure(const blockfigure &f, int blocks, double scale, int width, int errorwidth,
                    const char *unit, bool *marked)
{
    const int u = (int)strlen(unit);

    if (isnan(f.value))
        printf("  %*s", width + u, "-");
    else
        printf("  %*.2f%s", width, scale * f.value, unit);
    if (isnan(f.value) || isnan(f.se)) {
        printf("  %*s ", errorwidth + u, "-");
        return;
    }
    const bool fewer = f.n < blocks;
    printf("  %*.2f%s%c", errorwidth, scale * f.se, unit, fewer ? '*' : ' ');
    *marked = *marked || fewer;
}

void putplainheight(const char *what, const blockfigure &f, int blocks, bool *marked)
{
    printf("%-18s", what);
    if (isnan(f.value))
        printf("%7s kcal/mol\n", "-");
    else if (isnan(f.se))
        printf("%7.2f kcal/mol +- -\n", f.value);
    else
        printf("%7.2f kcal/mol +- %.2f%s\n", f.value, f.se, f.n < blocks ? "*" : "");
    *marked = *marked || (!isnan(f.se) && f.n < blocks);
}

void putjsonfigure(jsonwriter &w, const char *name, const blockfigure &f, int blocks)
{
    fieldnames names = {name};
    record values = {fieldvalue::computed(f.value)};

    adderrorfields(&names, &values, name, f, blocks, true);
    for (size_t k = 0; k < names.size(); k++)
        w.member(names[k], values[k]);
}

void putplainsource(const char *table, int blocks)
{
    printf("standard errors (+-) over the %d blocks of %s\n", blocks, table);
}

void putplainmark(int blocks, bool marked)
{
    if (marked)
        printf("\n* from fewer than the %d blocks\n", blocks);
}

/* The population of each basin, with its error, with the blocks of r
 * merged into groups groups. */
static std::vector<blockfigure> populationsin(const basinanalysis &a, const blockrun &r, int groups)
{
    /* The placed weights are rows of a cell's blocks, as the table's are. */
    const cellblocks cb = {groups, mergeblocks(r.cb.w, r.t.blocks, groups)};
    std::vector<blockfigure> p;

    for (const std::vector<blockfigure> &b : figuresover(a, cb, r.most))
        p.push_back(b[POPULATION]);
    return p;
}

/* The plateau test: with the smallest M of at least 8 below N, whether a
 * basin's error exceeds the one with all N blocks by more than twice the
 * statistical error of se(M) itself, se(M) / sqrt(2 (M - 1)). */
static bool stillgrowing(const std::vector<int> &groups,
                         const std::vector<std::vector<blockfigure>> &p)
{
    const std::vector<blockfigure> &all = p.back();

    for (size_t g = 0; g + 1 < groups.size(); g++) {
        if (groups[g] < 8)
            continue;
        const double m = groups[g];
        for (size_t b = 0; b < all.size(); b++)
            if (p[g][b].se - all[b].se > 2.0 * p[g][b].se / sqrt(2.0 * (m - 1.0)))
                return true;
        return false;
    }
    return false;
}

static const fieldnames BLOCKINGFIELDS = {"blocks", "basin", "population", "population_se"};

/* A plain table's first lines: the map, its basins and what the table
 * below holds. */
static void putplainhead(const char *name, const basinanalysis &a, const struct settings *s,
                         const char *what)
{
    printf("%s: %s, %zu basin%s, barriers below %.2f kcal/mol merged; %s\n\n", name,
           quantitytext(s->quantity).c_str(), a.basins.size(), a.basins.size() == 1 ? "" : "s",
           s->barrier, what);
}

/* The start of a JSON object of the block results. */
static void putjsonhead(jsonwriter &w, const char *name, const struct settings *s,
                        const blockrun &r)
{
    w.open();
    w.member("map", fieldvalue::text(name));
    w.member("quantity", fieldvalue::text(quantitytext(s->quantity)));
    w.member("barrier_threshold", fieldvalue::asread(s->barrier));
    w.newline();
    w.member("table", fieldvalue::text(r.table));
    w.member("blocks", fieldvalue::whole(r.t.blocks));
    w.newline();
}

/* A population in a plain table, as a percentage; "-" where it is NaN. */
static void putplainpopulation(double p)
{
    if (isnan(p))
        printf("  %10s", "-");
    else
        printf("  %8.2f %%", 100.0 * p);
}

/* Basin b's population f with the blocks in groups groups, as a row of
 * the plain table; "*" after an error from fewer groups sets *marked. */
static void putplainblockingrow(int groups, size_t b, const blockfigure &f, bool *marked)
{
    printf("%6d  %5zu", groups, b + 1);
    putplainpopulation(f.value);
    if (isnan(f.se))
        printf("  %8s\n", "-");
    else
        printf("  %6.2f %%%s\n", 100.0 * f.se, f.n < groups ? "*" : "");
    *marked = *marked || (!isnan(f.se) && f.n < groups);
}

static void putblockingrows(const char *name, const basinanalysis &a, const struct settings *s,
                            const blockrun &r, const std::vector<int> &groups,
                            const std::vector<std::vector<blockfigure>> &p)
{
    jsonwriter w(stdout);
    bool marked = false;

    if (s->form == CSV)
        fputs(csvline(BLOCKINGFIELDS).c_str(), stdout);
    else if (s->form == JSON) {
        putjsonhead(w, name, s, r);
        w.openlist("blocking");
    } else {
        putplainhead(name, a, s,
                     format("the %d blocks of %s merged into groups", r.t.blocks, r.table).c_str());
        printf("blocks  basin  population        +-\n");
    }
    for (size_t g = 0; g < groups.size(); g++)
        for (size_t b = 0; b < p[g].size(); b++) {
            const record line = {fieldvalue::whole(groups[g]), fieldvalue::whole((long long)b + 1),
                                 fieldvalue::computed(p[g][b].value),
                                 fieldvalue::computed(p[g][b].se)};
            if (s->form == CSV)
                fputs(csvline(line).c_str(), stdout);
            else if (s->form == JSON)
                w.element(BLOCKINGFIELDS, line);
            else
                putplainblockingrow(groups[g], b, p[g][b], &marked);
        }
    if (s->form == JSON) {
        w.closelist();
        w.close();
    }
    if (s->form == PLAIN && marked)
        printf("\n* from fewer than all the groups of its row\n");
}

void putblocking(const char *name, const basinanalysis &a, const struct settings *s,
                 const blockrun &r)
{
    std::vector<int> groups;
    std::vector<std::vector<blockfigure>> p;

    for (int m = 2; m <= r.t.blocks; m++)
        if (r.t.blocks % m == 0) {
            groups.push_back(m);
            p.push_back(populationsin(a, r, m));
        }
    putblockingrows(name, a, s, r, groups, p);
    fflush(stdout);
    if (stillgrowing(groups, p))
        complain(r.table, 0,
                 "the standard error still grows with longer blocks: the blocks may be too "
                 "short to be independent");
}

static const fieldnames CONVERGENCEFIELDS = {"direction", "blocks", "basin", "population",
                                             "free_energy"};

/* Basin b's population p and free energy g from k blocks in direction, as
 * a row of the plain table. */
static void putplainconvergencerow(const char *direction, int k, size_t b, double p, double g)
{
    printf("%-9s  %6d  %5zu", direction, k, b + 1);
    putplainpopulation(p);
    if (isnan(g))
        printf("  %6s\n", "-");
    else
        printf("  %6.2f\n", g);
}

/* The rows of the figures f from k blocks in direction, in form s->form. */
static void putconvergencerows(jsonwriter &w, const struct settings *s, const char *direction,
                               int k, const basinfigures &f)
{
    for (size_t b = 0; b < f.population.size(); b++) {
        const record line = {
            fieldvalue::text(direction), fieldvalue::whole(k), fieldvalue::whole((long long)b + 1),
            fieldvalue::computed(f.population[b]), fieldvalue::computed(f.freeenergy[b])};
        if (s->form == CSV)
            fputs(csvline(line).c_str(), stdout);
        else if (s->form == JSON)
            w.element(CONVERGENCEFIELDS, line);
        else
            putplainconvergencerow(direction, k, b, f.population[b], f.freeenergy[b]);
    }
}

void putconvergence(const char *name, const basinanalysis &a, const struct settings *s,
                    const blockrun &r)
{
    jsonwriter w(stdout);
    const int n = r.t.blocks;

    if (s->form == CSV)
        fputs(csvline(CONVERGENCEFIELDS).c_str(), stdout);
    else if (s->form == JSON) {
        putjsonhead(w, name, s, r);
        w.openlist("convergence");
    } else {
        putplainhead(name, a, s,
                     format("the first and the last of the %d blocks of %s", n, r.table).c_str());
        printf("direction  blocks  basin  population      dG\n");
    }
    /* The weights of k blocks grow by one block at a time, so that a table
     * of N blocks costs N block sums, not N^2 / 2. */
    for (int backward = 0; backward <= 1; backward++) {
        std::vector<double> sum(a.cells.size(), 0.0);

        for (int k = 1; k <= n; k++) {
            const std::vector<double> one = blockof(r.cb, backward ? n - k : k - 1);

            for (size_t c = 0; c < sum.size(); c++)
                sum[c] += one[c];
            putconvergencerows(w, s, backward ? "backward" : "forward", k,
                               figuresof(a, sum, r.most));
        }
    }
    if (s->form == JSON) {
        w.closelist();
        w.close();
    }
}
