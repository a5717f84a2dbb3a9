/*
 * The basins of a map weighed by a block table of the run behind it: each
 * figure from the weights of all blocks, with its standard error over the
 * blocks; the blocking analysis (the blocks merged into fewer, longer ones)
 * and the convergence of the populations with the share of the run used.
 */
#ifndef BLOCKRESULTS_H
#define BLOCKRESULTS_H

#include <stddef.h>
#include <stdio.h>

#include <vector>

#include "analysis/basins.h"
#include "analysis/blockbasins.h"
#include "files/blocktable.h"
#include "files/jsonwriter.h"
#include "text/records.h"

struct settings;

/* A block table read and placed on the cells of a map. */
struct blockrun {
    const char *table = nullptr; /* its name */
    blocktable t;
    cellblocks cb;
    int most = 0; /* the most populated basin of the map */
};

/* Reads the table named table and places it on the cells of a (of the map
 * named map). Returns 0, or 1 after a message. */
int readblockrun(const char *table, const char *map, const basinanalysis &a, blockrun *r);

/* A figure from all blocks and its standard error over the n blocks that
 * define it (NaN where n < 2). */
struct blockfigure {
    double value, se;
    int n;
};

/* The figures of each basin that carry a standard error. */
enum { POPULATION, FREEENERGY, BARRIER, FOURTH, FIGURES };

struct basinerrors {
    const char *table;
    int blocks;
    bool fourth; /* whether the map has fourth numbers, which then have errors */
    std::vector<std::vector<blockfigure>> basins; /* [basin][figure] */
};

/* The figure (POPULATION to FOURTH) of a basin that the field of its
 * records named field holds, or -1 for none. */
int basinfigure(const char *field);

basinerrors basinerrorsof(const basinanalysis &a, const blockrun &r);

/* The heights of a path forward and back. */
struct patherrors {
    const char *table;
    int blocks;
    blockfigure forward, back;
};

patherrors patherrorsof(const basinanalysis &a, const blockrun &r, const std::vector<size_t> &path);

/* Figure f in CSV and JSON: its value, NAME_se and NAME_blocks after the
 * field named name; in JSON NAME_blocks only where n < blocks. */
void adderrorfields(fieldnames *names, record *values, const char *name, const blockfigure &f,
                    int blocks, bool json);

/* Figure f in a plain table: scale times the value in width, two
 * decimals, then unit; its error in errorwidth, unit and "*" where n <
 * blocks, which sets *marked, or a blank; "-" for what is NaN. */
void putplainfigure(const blockfigure &f, int blocks, double scale, int width, int errorwidth,
                    const char *unit, bool *marked);

/* A height of a path in the plain form: "what  1.48 kcal/mol +- 0.05",
 * "*" after it where n < blocks, which sets *marked. */
void putplainheight(const char *what, const blockfigure &f, int blocks, bool *marked);

/* Figure f as the members of a JSON object: its value, NAME_se and, where
 * n < blocks, NAME_blocks. */
void putjsonfigure(jsonwriter &w, const char *name, const blockfigure &f, int blocks);

/* The lines of a plain table that say where its errors come from and,
 * under it, what "*" means. */
void putplainsource(const char *table, int blocks);
void putplainmark(int blocks, bool marked);

/* Each basin's population with the blocks merged into M groups, for every
 * M >= 2 that divides the blocks; the note where the error still grows. */
void putblocking(const char *name, const basinanalysis &a, const struct settings *s,
                 const blockrun &r);

/* Each basin's population and free energy from the first and from the last
 * k blocks, k = 1 to all. */
void putconvergence(const char *name, const basinanalysis &a, const struct settings *s,
                    const blockrun &r);

#endif
