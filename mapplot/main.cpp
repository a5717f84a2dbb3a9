/*
 * mapplot: draws a phi/psi map as one self-contained SVG picture: a heat map
 * of the energy above the global minimum with contour lines every 1 kcal/mol,
 * or, with -r, the optical rotation of a merged optical rotation file with
 * the energy contours laid over it.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "analysis/maptable.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "files/complain.h"
#include "files/mapfile.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "plotmodel.h"
#include "svg.h"
#include "text/linereader.h"

static const char prog[] = "mapplot";

static const struct usage USAGE = {
    prog, "[-r] [--range -180] [--basins [-b B] [-T T]] MAP OUTPUT.svg [MAX]",
    "Draws the energy above the global minimum of a UNIRAS map file as an SVG\n"
    "heat map, colours up to MAX kcal/mol (default 10), contours every 1 kcal/mol.\n"
    "OUTPUT.svg - writes the picture to standard output.\n"
    "\n"
    "  -r, --rotation  draw the optical rotation (fourth column) of a merged\n"
    "                  optical rotation file instead, colours from -MAX to MAX\n"
    "                  (default: the largest rotation rounded up to a multiple\n"
    "                  of 10, at most 100000), energy contours 1 to 9\n"
    "      --range -180  both axes from -180 to 180 (default 0 to 360)\n"
    "      --basins    outline the basins of the map, each minimum labelled with\n"
    "                  its population, as mapbasins finds them:\n"
    "  -b, --barrier B   merge basins whose barrier is below B kcal/mol (0.5)\n"
    "  -T, --temperature T  the temperature in kelvin (298.0)\n"
    "      --help      show this text\n"
    "      --version   show the version\n"};

static int parsemax(const char *text, struct plotmode *mode)
{
    double limit = mode->rotation ? ORMAXLIMIT : EMAXLIMIT;
    char *end;
    double v;

    errno = 0;
    v = strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(v >= 1.0 && v <= limit)) {
        complain(text, 0, "not a maximum: give a number from 1 to %.0f", limit);
        return 1;
    }
    mode->max = v;
    mode->maxgiven = 1;
    return 0;
}

/* The options and the arguments MAP OUTPUT.svg [MAX]; an output that is the
 * map itself is refused before the map is read. Returns 0 or 1 after a
 * message; a wrong number of arguments ends the program. */
static int readoptions(int argc, char **argv, struct plotmode *mode, const char **map,
                       const char **out)
{
    static const struct option longopts[] = {{"rotation", no_argument, NULL, 'r'},
                                             {"range", required_argument, NULL, 'R'},
                                             {"basins", no_argument, NULL, 'B'},
                                             {"barrier", required_argument, NULL, 'b'},
                                             {"temperature", required_argument, NULL, 'T'},
                                             {}};
    int opt;

    while ((opt = enextoption(argc, argv, "rb:T:", longopts, &USAGE)) != -1)
        if (opt == 'r')
            mode->rotation = 1;
        else if (opt == 'B')
            mode->basins = 1;
        else if (opt == 'R' &&
                 (numberarg(optarg, &mode->lo) != 0 || (mode->lo != 0.0 && mode->lo != -180.0))) {
            complain(optarg, 0, "the range starts at 0 or at -180");
            return 1;
        } else if ((opt == 'b' && barrierarg(optarg, &mode->barrier) != 0) ||
                   (opt == 'T' && temperaturearg(optarg, &mode->t) != 0))
            return 1;
    if (argc - optind < 2 || argc - optind > 3)
        eusage(&USAGE);
    if (argc - optind == 3 && parsemax(argv[optind + 2], mode) != 0)
        return 1;
    *map = argv[optind];
    *out = argv[optind + 1];
    if (sameoutput(*out, true, *map)) {
        complain(*out, 0, "is the map to draw; not replaced");
        return 1;
    }
    return 0;
}

/* Reads the map, and with -r checks that every row has its rotation. */
static int readmap(const char *name, const struct plotmode *mode, std::vector<maprow> &rows,
                   char *header)
{
    if (readmaprows(name, rows, header) != 0)
        return 1;
    if (rows.empty()) {
        complain(name, 0, "no data rows");
        return 1;
    }
    for (const maprow &r : rows)
        if (mode->rotation && !r.hasfourth) {
            complain(name, r.line, "no optical rotation (fourth number)");
            return 1;
        }
    return 0;
}

/* The model of the map: the rows are read and turned into what is drawn. */
static int modelmap(const char *name, const struct plotmode *mode, plotmodel *model, char *header)
{
    std::vector<maprow> rows;
    long badline;

    if (readmap(name, mode, rows, header) != 0)
        return 1;
    std::string bad = makemodel(rows, *mode, model, &badline);
    if (!bad.empty()) {
        complain(name, badline, "%s", bad.c_str());
        return 1;
    }
    return 0;
}

static int writesvg(const char *out, const char *name, const char *header, const plotmodel &model)
{
    outfile svg;
    FILE *fp = svg.open(out, true);

    if (fp == NULL)
        return 1;
    putsvg(fp, name, header, model);
    if (svg.close() != 0) {
        complain(out, 0, "not written");
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    struct plotmode mode = {0, EDEFAULT, 0, 0.0, 0, 0.5, TDEFAULT};
    const char *map, *out;
    plotmodel model;
    char header[LINELENGTH];

    startprogram(prog);
    if (readoptions(argc, argv, &mode, &map, &out) != 0)
        return 1;
    if (modelmap(map, &mode, &model, header) != 0)
        return 1;
    return writesvg(out, map, header, model);
}
