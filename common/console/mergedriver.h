#ifndef MERGEDRIVER_H
#define MERGEDRIVER_H

#include <stdio.h>

#include "analysis/failure.h"
#include "analysis/maptable.h"
#include "text/linereader.h"

/* The decimals of a merged file's columns: its angles', its energies'. */
struct mergedigits {
    int angle, energy;
};

/* What a merge program brings to the shared driver: its texts, its readers
 * and what it does differently. A program sets each member by its name
 * (see gridfuse's and spinfuse's), never by its place in a list. */
struct mergeprogram {
    const char *mapprompt = nullptr;    /* asks for each map */
    const char *targetprompt = nullptr; /* asks for the target */
    const char *opened = nullptr;  /* printf format announcing a map that opened, %s the name */
    const char *writing = nullptr; /* printf format announcing the target, %s the name */
    int headerlines = 0;           /* lines before the first row of a map */
    struct mapminimum start = {};  /* the minimum before any point */
    /* Reads the first map into table: in the dialogue (show) showing its
     * progress, at most MAXPOINTS rows; on the command line MAXROWS.
     * Returns FILE_OK, or FILE_REFUSED or FILE_UNREADABLE (files/mapfile.h)
     * with why in *why. */
    int (*readfirst)(FILE *fp, const char *name, std::vector<maprow> &table, struct mapminimum *min,
                     int show, failure *why) = nullptr;
    /* A line of a map: the numbers read of it (at most 6), how many make a
     * point, which of them is the row's fourth number (0 where the line
     * holds fewer), and whether a line of white space only ends the map
     * or is a line that is no point. */
    int numbers = 0, pointnumbers = 0, fourthat = 0, blankends = 0;
    /* The words of the messages about a further map: "data ends" or "map
     * ends" after so many "rows" or "lines", "fewer than three" or "six"
     * numbers, "more data rows" or "points" than the first map's. */
    const char *ends = nullptr, *unit = nullptr, *fewer = nullptr, *more = nullptr;
    /* Whether a line after the rows of a further map that is no point
     * refuses it too, on the command line. */
    int anymore = 0;
    /* After a further map has been merged; may be NULL. */
    void (*merged)(struct mapminimum *min) = nullptr;
    /* Prints the minimum: on the console between maps, or as the first line
     * of the merged file. */
    void (*putminimum)(FILE *fp, int console, const struct mapminimum *min) = nullptr;
    /* Readies the merged table for its file (caps, angle shifts), once all
     * maps are merged; global is the run's global minimum. */
    void (*finish)(std::vector<maprow> &table, const struct mapminimum *min,
                   double global) = nullptr;
    /* Writes the merged file. */
    void (*writemerged)(FILE *fp, const std::vector<maprow> &table, const struct mapminimum *min,
                        const struct mergedigits &digits) = nullptr;
};

/* Whether a merge dialogue must leave its target alone: it fails where no
 * first map was read, or where the list of further maps ended at a name
 * that cannot be opened (listend) while the target exists. */
failure targetrefused(const char *target, int firstread, const char *listend);

/* The console dialogue: the first map, further maps up to an empty answer or
 * a name that cannot be opened, the target. global is the global minimum
 * given to the program for finish (0 where it takes none). Returns the exit
 * status. */
int mergedialogue(const struct mergeprogram *p, double global);

/* The command line: every map named is merged in order, and any that cannot
 * be read or merged, or a first map of no data rows, ends the run before the
 * target is touched. target "-" is standard output. The energies are
 * written with precision decimals, the angles with as few as keep them on
 * the first map's grid. Unless quiet, the minimum line of the merged file is
 * printed once it is written. Returns the exit status. */
int mergemaps(const struct mergeprogram *p, double global, const char *target, char *const *maps,
              int nmaps, int quiet, int precision);

#endif
