#include "console/mergedriver.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_set>
#include <utility>

#include "analysis/angles.h"
#include "console/progress.h"
#include "console/sinput.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "files/mapfile.h"
#include "files/mapwriter.h"
#include "files/outfile.h"
#include "text/fastscan.h"
#include "text/fixedtext.h"

namespace
{

/* The merged table and the rows of the map being merged into it. */
std::vector<maprow> table, rows;

/* The dialogue writes angles with one decimal, energies with two. */
const struct mergedigits DIALOGUEDIGITS = {1, 2};

/* Empties the table, with room for the most rows a first map may have:
 * made at once, it copies nothing as the rows come (callgrind, gridfuse on
 * the example map: 1.49 to 1.40 million instructions). */
void emptytable()
{
    table.clear();
    table.reserve(MAXPOINTS);
}

int writetarget(const struct mergeprogram *p, const char *name, const struct mapminimum *min,
                double global)
{
    outfile target;
    FILE *fp = target.open(name);

    if (fp == NULL)
        return 1;
    printf(p->writing, name);
    p->finish(table, min, global);
    p->writemerged(fp, table, min, DIALOGUEDIGITS);
    return target.close() != 0 ? 1 : 0;
}

/* Two angles stand for the same grid point when they differ by a multiple
 * of 360 degrees, give or take the rounding of the files. */
bool sameangle(double a, double b)
{
    return angledistance(a, b) <= 0.005;
}

/* Reads the next line of a map as the program reads its maps, into *row
 * for a point: returns the numbers read for a point, 0 for a line that is
 * none, READ_END or READ_ERROR. */
inline int readpoint(const struct mergeprogram *p, linereader &in, maprow *row)
{
    double v[6] = {};
    int r = readrow(in, v, p->numbers);

    if (r == READ_BLANK)
        return p->blankends ? READ_END : 0;
    if (r < p->pointnumbers)
        return r < 0 ? r : 0;
    *row = {v[0], v[1], v[2], v[p->fourthat], r > p->fourthat, 0};
    return r;
}

/* Reads and checks all n rows of a further map before any is merged, so
 * that a map which does not match the first one changes nothing. When
 * strict (the command line), a point on the line after them refuses the
 * map, and the messages say nothing of skipping it. Returns FILE_OK, or
 * FILE_REFUSED or FILE_UNREADABLE with why in *why. */
int readfurther(const struct mergeprogram *p, FILE *fp, const char *name, size_t n, int strict,
                failure *why)
{
    const std::string skipped = strict ? "" : "; map skipped";
    linereader in(fp);
    maprow more;
    char *line;
    int r;

    rows.resize(n);
    for (int k = 0; k < p->headerlines; k++)
        in.next(&line);
    for (size_t i = 0; i < n; i++) {
        long at = (long)i + 1 + p->headerlines;

        if ((r = readpoint(p, in, &rows[i])) == READ_ERROR) {
            *why = readfailure(name, fp);
            return FILE_UNREADABLE;
        }
        if (r == READ_END) {
            *why = {std::string(p->ends) + " after " + std::to_string(i) + " of " +
                        std::to_string(n) + " " + p->unit + skipped,
                    at, name};
            return FILE_REFUSED;
        }
        if (r == 0) {
            *why = {std::string("fewer than ") + p->fewer + " numbers" + skipped, at, name};
            return FILE_REFUSED;
        }
        /* On the command line a map of energies takes no line of six
         * numbers: it is an optical rotation map's. */
        if (strict && r >= 6 && p->pointnumbers < 6) {
            *why = sixnumbers(name, at);
            return FILE_REFUSED;
        }
    }
    /* A header may have failed where no row is read after it. */
    if (!strict && ferror(fp)) {
        *why = readfailure(name, fp);
        return FILE_UNREADABLE;
    }
    if (!strict)
        return FILE_OK;
    if ((r = readpoint(p, in, &more)) == READ_ERROR) {
        *why = readfailure(name, fp);
        return FILE_UNREADABLE;
    }
    if (r > 0 || (r == 0 && p->anymore)) {
        *why = {std::string("more ") + p->more + " than the " + std::to_string(n) +
                    " of the first map",
                (long)n + 1 + p->headerlines, name};
        return FILE_REFUSED;
    }
    return FILE_OK;
}

/* A hash of a pair of angles, for the set of those written. */
struct pairhash {
    size_t operator()(const std::pair<double, double> &a) const
    {
        return std::hash<double>()(a.first) * 31 + std::hash<double>()(a.second);
    }
};

/* The decimals of the merged file's angles: one where that is exact, else
 * the fewest (at most 6) with which every angle reads back within 1e-6
 * degrees of the grid value of the first map's angle at its place, taken
 * round the circle to the angle's side (the first map's angle itself where
 * it is on no grid). Each distinct pair is tried once. */
int mergeddecimals(const std::vector<maprow> &merged, const std::vector<maprow> &first)
{
    struct mapgrid g;
    std::vector<uint64_t> place;
    const bool grid = !placerows(first, 0.0, &g, place);
    std::unordered_set<std::pair<double, double>, pairhash> pairs;

    for (size_t r = 0; r < merged.size(); r++) {
        const double angle[2] = {merged[r].phi, merged[r].psi};
        const double was[2] = {first[r].phi, first[r].psi};

        for (int k = 0; k < 2; k++) {
            double v = grid ? gridvalue(g, k, was[k]) : was[k];

            pairs.insert({angle[k], v + 360.0 * round((angle[k] - v) / 360.0)});
        }
    }
    return fewestdecimals({pairs.begin(), pairs.end()}, ANGLEDECIMALS_MAX, 1e-6);
}

} // namespace

/* Whether a merge dialogue must leave its target alone: when no first map
 * was read there is nothing to write, and when the list of further maps was
 * ended by a name that cannot be opened rather than by an empty answer (a
 * typo, or an answer file shifted by one line), the answer taken for the
 * target may well be a map meant for the list. A target that does not exist
 * yet is written all the same. */
failure targetrefused(const char *target, int firstread, const char *listend)
{
    if (!firstread)
        return {"not written, no first map was read", 0, target};
    if (listend[0] != '\0' && fileexists(target))
        return {std::string("not replaced, the list of maps ended at ") + listend +
                    ", which cannot be opened",
                0, target};
    return {};
}

namespace
{

/* The dialogue's first map, read into the table and its minimum. Returns
 * 0, 1 where no first map was read (the merge goes on from the start
 * values, and the target is then refused), or -1 where the map was refused,
 * which ends the dialogue. */
int dialoguefirst(const struct mergeprogram *p, struct mapminimum *min)
{
    emptytable();
    char *name = getstring(p->mapprompt);
    FILE *fp = inputopen(name);
    failure why;
    int first = FILE_OK;

    if (fp != NULL) {
        printf(p->opened, name);
        putruler(1);
        if ((first = p->readfirst(fp, name, table, min, 1, &why)) != FILE_OK)
            complain(why);
    }
    fileclose(name, fp);
    /* The merged file would hold only the start values. */
    if (fp != NULL && first == FILE_OK && table.empty())
        complain(name, 0, "no data points read");
    free(name);
    if (first == FILE_REFUSED)
        return -1;
    /* A first map that cannot be read counts as one that cannot be opened. */
    if (fp == NULL || first == FILE_UNREADABLE) {
        table.clear();
        *min = p->start;
        return 1;
    }
    return 0;
}

/* The further maps, merged in turn until an answer names no map that opens
 * (*listend, which the caller frees) or a map cannot be read. Returns 1 in
 * that last case, else 0. */
int dialoguefurther(const struct mergeprogram *p, struct mapminimum *min, char **listend)
{
    static char marks[MAXPOINTS];
    failure why;

    for (;;) {
        char *name = getstring(p->mapprompt);
        FILE *fp = inputopen(name);
        int further;

        *listend = name;
        if (fp == NULL)
            return 0;
        printf(p->opened, name);
        putruler(1);
        if ((further = readfurther(p, fp, name, table.size(), 0, &why)) != FILE_OK)
            complain(why);
        fileclose(name, fp);
        if (further == FILE_UNREADABLE)
            return 1;
        if (further == FILE_OK) {
            mergemap(table, rows, min, marks);
            putmarks(marks, (int)table.size());
            if (p->merged != NULL)
                p->merged(min);
        }
        putruler(0);
        p->putminimum(stdout, 1, min);
        free(name);
    }
}

} // namespace

int mergedialogue(const struct mergeprogram *p, double global)
{
    struct mapminimum min = p->start;
    char *name, *listend;
    int status, unreadable;

    if ((status = dialoguefirst(p, &min)) < 0)
        return 1;
    putruler(1);
    p->putminimum(stdout, 1, &min);
    unreadable = dialoguefurther(p, &min, &listend);
    p->putminimum(stdout, 1, &min);

    name = getstring(p->targetprompt);
    /* A map cut short by a read error ends the list as one that cannot be
     * opened does, but what was merged before it is no answer either. */
    if (unreadable) {
        complain(name, 0, "not written, %s could not be read", listend);
        status = 1;
    } else if (failure f = targetrefused(name, status == 0, listend)) {
        complain(f);
        status = 1;
    } else {
        status = writetarget(p, name, &min, global);
    }
    free(listend);
    free(name);
    return status;
}

int mergemaps(const struct mergeprogram *p, double global, const char *target, char *const *maps,
              int nmaps, int quiet, int precision)
{
    std::vector<maprow> first;
    struct mapminimum min = p->start;

    emptytable();
    for (int m = 0; m < nmaps; m++) {
        FILE *fp = argopen(maps[m]);
        failure why;
        int r;

        if (fp == NULL)
            return 1;
        r = m == 0 ? p->readfirst(fp, maps[m], table, &min, 0, &why)
                   : readfurther(p, fp, maps[m], table.size(), 1, &why);
        fclose(fp);
        if (r != FILE_OK) {
            complain(why);
            return 1;
        }
        if (m == 0 && table.empty()) {
            complain(maps[0], 0, "no data rows");
            return 1;
        }
        if (m == 0) {
            first = table;
            continue;
        }
        /* Maps merge by position: a map in another order would merge into
         * nonsense without a word. */
        for (size_t k = 0; k < table.size(); k++)
            if (!sameangle(rows[k].phi, first[k].phi) || !sameangle(rows[k].psi, first[k].psi)) {
                long line = (long)k + 1 + p->headerlines;

                complain(maps[m], line,
                         "phi %g psi %g is not the point phi %g psi %g of %s, line %ld",
                         rows[k].phi, rows[k].psi, first[k].phi, first[k].psi, maps[0], line);
                return 1;
            }
        mergemap(table, rows, &min, NULL);
        if (p->merged != NULL)
            p->merged(&min);
    }

    p->finish(table, &min, global);
    const struct mergedigits digits = {mergeddecimals(table, first), precision};
    if (strcmp(target, "-") == 0) {
        p->writemerged(stdout, table, &min, digits);
        return 0;
    }
    outfile out;
    FILE *fp = out.open(target);
    if (fp == NULL)
        return 1;
    p->writemerged(fp, table, &min, digits);
    if (out.close() != 0)
        return 1;
    if (!quiet)
        p->putminimum(stdout, 0, &min);
    return 0;
}
