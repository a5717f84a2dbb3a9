#include "files/blocktable.h"

#include <math.h>

#include <algorithm>

#include "analysis/util.h"
#include "files/fileoper.h"
#include "text/linereader.h"

std::string blockcolumns(int blocks)
{
    std::string line = "phi psi";

    for (int k = 1; k <= blocks; k++)
        line += " w" + std::to_string(k);
    return line;
}

/* The blocks the second line names, 0 where it is no block table's. */
static int blocksnamed(const char *line)
{
    const std::vector<std::string> w = wordsof(line);
    const int blocks = (int)w.size() - 2;

    if (blocks < MINBLOCKS || blocks > MAXBLOCKS || w[0] != "phi" || w[1] != "psi")
        return 0;
    for (int k = 1; k <= blocks; k++)
        if (w[(size_t)k + 1] != "w" + std::to_string(k))
            return 0;
    return blocks;
}

/* Row of line number n into t. */
static failure readrow(const char *row, long n, blocktable *t)
{
    const std::vector<std::string> w = wordsof(row);
    double v;

    if (w.size() != (size_t)t->blocks + 2)
        return {format("%zu numbers, %d wanted (phi, psi and a weight for each block)", w.size(),
                       t->blocks + 2),
                n};
    for (size_t k = 0; k < w.size(); k++) {
        if (!wordnumber(w[k], &v))
            return {format("column %zu is not a number", k + 1), n};
        if (!isfinite(v) || (k >= 2 && v < 0.0))
            return {format("column %zu is %s", k + 1,
                           k < 2 ? "an angle that is not finite"
                                 : "a weight that is negative or not finite"),
                    n};
        (k == 0 ? t->phi : k == 1 ? t->psi : t->weights).push_back(v);
    }
    t->line.push_back(n);
    return {};
}

/* Weights are relative to a reference of the table's choosing: where
 * their sum, or a weighted average's product of one, could overflow, they
 * are scaled by a power of two, the largest to below 1, which changes no
 * ratio of them. A table of samplemap's never sums that far. */
static void scaledown(blocktable *t)
{
    double most = 0.0, total = 0.0;

    for (double w : t->weights) {
        most = std::max(most, w);
        total += w;
    }
    if (total <= 1e300)
        return;
    const int shift = -ilogb(most) - 1;
    for (double &w : t->weights)
        w = ldexp(w, shift);
}

static failure readrows(const char *name, FILE *fp, blocktable *t)
{
    linereader in(fp);
    char *line;
    long n, length;

    in.next(&line);
    if ((length = in.next(&line)) == WHOLELINE_ERROR)
        return readfailure(name, fp);
    if (length < 0 || (t->blocks = blocksnamed(line)) == 0)
        return {format("not a block table: its second line is phi psi w1 ... wN, N from %d to %d",
                       MINBLOCKS, MAXBLOCKS),
                2};
    for (n = 3; (length = in.next(&line)) >= 0; n++) {
        if (wordsof(line).empty())
            break;
        if (failure f = readrow(line, n, t))
            return f;
    }
    if (length == WHOLELINE_ERROR)
        return readfailure(name, fp);
    if (t->phi.empty())
        return {"no data rows"};
    scaledown(t);
    return {};
}

failure readblocktable(const char *name, blocktable *t)
{
    FILE *fp;

    *t = blocktable();
    if (failure f = opennamed(name, &fp))
        return f;
    failure f = readrows(name, fp, t);
    fclose(fp);
    if (f && !f.file)
        f.file = name;
    return f;
}

failure readcellblocks(const char *name, const char *map, const basinanalysis &a, blocktable *t,
                       cellblocks *cb)
{
    failure f = readblocktable(name, t);

    if (!f && (f = placeblocks(a, t->phi, t->psi, t->line, t->weights, t->blocks, map, cb)))
        f.file = name;
    return f;
}
