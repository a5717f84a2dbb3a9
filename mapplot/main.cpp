/*
 * mapplot: draws a phi/psi map as one self-contained SVG picture: a heat map
 * of the energy (or the free energy) above the global minimum with contour
 * lines every 1 kcal/mol, or, for spinfuse's merged optical rotation file,
 * the optical rotation with the energy contours laid over it; the basins,
 * their saddles and the path between two of them over either; or the tree
 * of the map's basins; or a torsion profile's energy against its angle.
 */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "analysis/maptable.h"
#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "console/pathends.h"
#include "console/viewrange.h"
#include "convergenceplot.h"
#include "files/blocktable.h"
#include "files/complain.h"
#include "files/mapfile.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "picture.h"
#include "plotmodel.h"
#include "profileplot.h"
#include "svg.h"
#include "text/linereader.h"
#include "text/mapquantity.h"
#include "treeplot.h"

static const char prog[] = "mapplot";

static const struct usage USAGE = {
    prog,
    "[-r | --energy] [--range 0|-180] [--basins [-b B] [-T T] [--blocks TABLE]] [--path FROM:TO] "
    "[--smooth] [--scale F] MAP OUTPUT.svg|.pdf|.png [MAX]\n"
    "--tree [-b B] [-T T] [--scale F] MAP OUTPUT.svg|.pdf|.png\n"
    "--convergence [-b B] [-T T] [--scale F] TABLE MAP OUTPUT.svg|.pdf|.png\n"
    "--profile [-T T] [--scale F] PROFILE OUTPUT.svg|.pdf|.png",
    "Draws a phi/psi energy or free-energy map as an SVG, PDF or PNG picture.",
    "Draws the energy above the global minimum of a UNIRAS map file as an SVG\n"
    "heat map, colours up to MAX kcal/mol (default 10), contours every 1 kcal/mol;\n"
    "the merged optical rotation file of spinfuse (its second line the columns\n"
    "phi psi Erel OR) is drawn as its optical rotation, as -r draws it.\n"
    "A map whose second line is phi psi F at T K (phi psi F: at an unknown T)\n"
    "holds free energies, drawn as such and weighed at T only: a -T of another\n"
    "is refused; an unknown T is taken as -T's, with a note.\n"
    "A map whose second line is phi psi dF at T K (samplemap --error-map) holds\n"
    "the standard errors of free energies, drawn as they are, colours from 0 up\n"
    "to the largest rounded up to a step, from 0.01 to 100 (or MAX), without\n"
    "contours; it has no basins, path, tree or convergence.\n"
    "OUTPUT.svg - writes the picture to standard output. A PDF or PNG is drawn\n"
    "from the SVG by rsvg-convert (Debian package librsvg2-bin).\n"
    "With --tree, draws the tree of the map's basins (as mapbasins finds them):\n"
    "each a leaf from its minimum up to the saddle where it merges.\n"
    "With --profile, draws a torsion profile (a first line of text, then\n"
    "records: label, angle, energy) as its energy against the angle, with its\n"
    "trans and gauche populations at T.\n"
    "With --convergence, draws each basin's population from the first k and\n"
    "from the last k of the N blocks of TABLE (samplemap --block-table, of the\n"
    "run whose free energies MAP holds) against the share k/N of the run, over\n"
    "a band of the population from all blocks plus and minus its error.\n"
    "\n"
    "  -r, --rotation  draw the optical rotation (fourth column) of a merged\n"
    "                  optical rotation file, colours from -MAX to MAX\n"
    "                  (default: the largest rotation rounded up to a multiple\n"
    "                  of 10, at most 100000), energy contours 1 to 9; any other\n"
    "                  file is refused\n"
    "      --energy    draw the energy (Erel) of a merged optical rotation file\n"
    "                  as that of any map, its rotations left out\n"
    "      --range 0   both axes from 0 to 360 (default: from -180 to 180, as\n"
    "                  --range -180 draws them)\n"
    "      --basins    outline the basins of the map and mark their minima,\n"
    "                  numbered with their populations as mapbasins finds them\n"
    "                  (a key beside the picture where the map is crowded):\n"
    "  -b, --barrier B   merge basins whose barrier is below B kcal/mol (0.5)\n"
    "  -T, --temperature T  the temperature in kelvin (298.0, or the map's own)\n"
    "      --blocks TABLE  each population from the blocks of TABLE, the\n"
    "                  samplemap --block-table of the run whose free energies\n"
    "                  MAP holds, with its standard error over them: the error\n"
    "                  to one significant digit (two where the first is 1), the\n"
    "                  population to the same place, at most to 0.01 %\n"
    "      --path FROM:TO  draw the path of the lowest barrier from one basin's\n"
    "                  minimum to another's, as mapbasins --path finds it, each\n"
    "                  end a basin number or PHI,PSI; --basins also marks each\n"
    "                  basin's saddle\n"
    "      --smooth    colour between the grid points by the value interpolated\n"
    "                  between the four around (bilinear), not each point's\n"
    "                  square in one colour\n"
    "      --scale F   a PNG at F times the SVG's size, 0 < F <= 10 (2)\n"
    "      --tree      draw the tree of the basins and their saddles instead\n"
    "      --convergence  draw the populations over the blocks of TABLE instead\n"
    "      --profile   draw the file as a torsion profile\n"
    "  -h, --help      show this text\n"
    "      --version   show the version\n",
    true};

/* What the command line asks for; which picture is drawn follows from it
 * and from the file. */
struct request {
    bool rotation = false, energy = false; /* -r, --energy */
    const char *max = nullptr;             /* the argument MAX, or NULL */
    const char *scale = nullptr;           /* --scale, or NULL */
    struct pathend ends[2] = {};           /* with --path */
    bool tree = false, profile = false;    /* --tree, --profile */
    bool range = false;                    /* --range, given */
    bool tgiven = false;                   /* -T, given */
    const char *blocks = nullptr;          /* --blocks, or NULL */
    bool convergence = false;              /* --convergence */
    const char *table = nullptr;           /* its block table */
};

/* The picture the output's name asks for. */
struct output {
    enum picturetype type = SVGPICTURE;
    double scale = SCALEDEFAULT; /* of a PNG */
};

/* A maximum from 1, or of an error map's scale from ERRORMAXLOW, as errors
 * are mostly below 1 kcal/mol. */
static int parsemax(const char *text, struct plotmode *mode)
{
    const double limit = mode->rotation ? ORMAXLIMIT : EMAXLIMIT;
    const double low = mode->error ? ERRORMAXLOW : 1.0;
    double v;

    /* A number out of a double's range (errno) is no maximum either. */
    if (numberarg(text, &v) != 0 || errno != 0 || !(v >= low && v <= limit)) {
        complain(text, 0, "not a maximum: give a number from %g to %.0f", low, limit);
        return 1;
    }
    mode->max = v;
    mode->maxgiven = 1;
    return 0;
}

/* --range, given even as the default -180, is an option of the map's
 * picture that --tree and --profile refuse. */
static int parserange(const char *text, struct request *req, struct plotmode *mode)
{
    req->range = true;
    if (rangearg(text, &mode->lo) != 0) {
        complain(text, 0, "the range starts at 0 or at -180");
        return 1;
    }
    return 0;
}

/* -r and --energy ask for two pictures: like a second form of the results
 * elsewhere in the suite, the second one given is a usage error. */
static void choosepicture(bool *chosen, bool *other, const char *option)
{
    if (*other) {
        complain(option, 0, "only one of -r and --energy");
        eusage(&USAGE);
    }
    *chosen = true;
}

/* The scale of a PNG, a number above 0 and up to SCALELIMIT; --scale for
 * a picture it cannot change, an SVG or a PDF, is refused rather than left
 * without effect. */
static int parsescale(const char *text, const char *out, enum picturetype type, double *scale)
{
    double v;

    if (text == NULL) {
        *scale = SCALEDEFAULT;
        return 0;
    }
    if (numberarg(text, &v) != 0 || errno != 0 || !(v > 0.0 && v <= SCALELIMIT)) {
        complain(text, 0, "not a scale: give a number above 0 and up to %.0f", SCALELIMIT);
        return 1;
    }
    if (type != PNGPICTURE) {
        complain(out, 0, "--scale is for a PNG picture only");
        return 1;
    }
    *scale = v;
    return 0;
}

/* One option of the command line into req and mode. Returns 0, or 1
 * after a message. */
static int takeoption(int opt, struct request *req, struct plotmode *mode)
{
    if (opt == 'r')
        choosepicture(&req->rotation, &req->energy, "-r");
    else if (opt == 'E')
        choosepicture(&req->energy, &req->rotation, "--energy");
    else if (opt == 'S')
        req->scale = optarg;
    else if (opt == 'K')
        req->blocks = optarg;
    else if (opt == 'C')
        req->convergence = true;
    else if (opt == 'B')
        mode->basins = 1;
    else if (opt == 'G')
        req->tree = true;
    else if (opt == 'F')
        req->profile = true;
    else if (opt == 'M')
        mode->smooth = 1;
    else if (opt == 'P') {
        if (pathendsarg(optarg, req->ends) != 0)
            return 1;
        mode->path = 1;
    } else if (opt == 'R' && parserange(optarg, req, mode) != 0)
        return 1;
    else if ((opt == 'b' && barrierarg(optarg, &mode->barrier) != 0) ||
             (opt == 'T' && temperaturearg(optarg, &mode->t) != 0))
        return 1;
    else if (opt == 'T')
        req->tgiven = true;
    return 0;
}

/* The operands, --convergence TABLE MAP OUTPUT, else MAP OUTPUT [MAX],
 * and the checks of the output. Returns 0, or 1 after a message. */
static int readoperands(int argc, char **argv, struct request *req, struct plotmode *mode,
                        const char **map, const char **out, struct output *o)
{
    if (req->convergence ? argc - optind != 3 : argc - optind < 2 || argc - optind > 3)
        eusage(&USAGE);
    if (req->blocks != NULL && !mode->basins) {
        complain("--blocks", 0, "goes with --basins only");
        eusage(&USAGE);
    }
    if (req->convergence)
        req->table = argv[optind++];
    req->max = argc - optind == 3 ? argv[optind + 2] : NULL;
    *map = argv[optind];
    *out = argv[optind + 1];
    if (sameoutput(*out, true, *map)) {
        complain(*out, 0, "is the map to draw; not replaced");
        return 1;
    }
    /* The table of --convergence, or of --blocks. */
    const char *table = req->table != NULL ? req->table : req->blocks;
    if (table != NULL && sameoutput(*out, true, table)) {
        complain(*out, 0, "is the block table; not replaced");
        return 1;
    }
    if (picturetype(*out, &o->type) != 0 || parsescale(req->scale, *out, o->type, &o->scale) != 0)
        return 1;
    return 0;
}

/* The options and the arguments (see readoperands); an output that is the map
 * itself, or one of a type that is not drawn, is refused before the map is
 * read. Returns 0 or 1 after a message; a wrong number of arguments ends
 * the program. */
static int readoptions(int argc, char **argv, struct request *req, struct plotmode *mode,
                       const char **map, const char **out, struct output *o)
{
    static const struct option longopts[] = {{"rotation", no_argument, NULL, 'r'},
                                             {"energy", no_argument, NULL, 'E'},
                                             {"range", required_argument, NULL, 'R'},
                                             {"basins", no_argument, NULL, 'B'},
                                             {"smooth", no_argument, NULL, 'M'},
                                             {"barrier", required_argument, NULL, 'b'},
                                             {"temperature", required_argument, NULL, 'T'},
                                             {"path", required_argument, NULL, 'P'},
                                             {"scale", required_argument, NULL, 'S'},
                                             {"tree", no_argument, NULL, 'G'},
                                             {"profile", no_argument, NULL, 'F'},
                                             {"blocks", required_argument, NULL, 'K'},
                                             {"convergence", no_argument, NULL, 'C'},
                                             {}};
    int opt;

    optionreader options(argc, argv, "rb:T:", longopts, &USAGE);
    while ((opt = options.enext()) != -1)
        if (takeoption(opt, req, mode) != 0)
            return 1;
    return readoperands(argc, argv, req, mode, map, out, o);
}

/* spinfuse's merged optical rotation file is known by its second line, the
 * names of its columns: phi psi Erel OR, with any white space around them. */
static bool isrotationfile(const char *header2)
{
    static const char *const words[] = {"phi", "psi", "Erel", "OR"};
    const char *p = header2;

    for (const char *word : words) {
        const size_t n = strlen(word);

        while (isspace((unsigned char)*p))
            p++;
        if (strncmp(p, word, n) != 0 || (p[n] != '\0' && !isspace((unsigned char)p[n])))
            return false;
        p += n;
    }
    while (isspace((unsigned char)*p))
        p++;
    return *p == '\0';
}

/* The picture of the file: its rotation for a rotation file unless
 * --energy asks for its energy, the energy for any other, which -r refuses;
 * then the maximum on the picture's scale. Returns 0 or 1 after a message. */
static int choosemode(const char *name, const struct request &req, bool rotationfile,
                      struct plotmode *mode)
{
    if (req.rotation && !rotationfile) {
        complain(name, 0, "not an optical rotation file");
        return 1;
    }
    mode->rotation = rotationfile && !req.energy;
    return req.max != NULL ? parsemax(req.max, mode) : 0;
}

/* A map of rows, each with its rotation in a rotation picture. */
static int checkrows(const char *name, const struct plotmode &mode, const std::vector<maprow> &rows)
{
    if (rows.empty()) {
        complain(name, 0, "no data rows");
        return 1;
    }
    for (const maprow &r : rows)
        if (mode.rotation && !r.hasfourth) {
            complain(name, r.line, "no optical rotation (fourth number)");
            return 1;
        }
    return 0;
}

/* The rows of the map and its first header line; its second, the column
 * line, says whether it holds free energies, into mode->free, and the
 * temperature they are weighed at, into mode->t (see weighingtemperature):
 * a -T of another than a free-energy map's own is refused here, before
 * anything is written, whatever is drawn. *note says where the temperature
 * is unknown and taken as -T's. Returns 0 or 1 after a message. */
static int readmap(const char *name, const struct request &req, std::vector<maprow> &rows,
                   char *header, char *header2, struct plotmode *mode, failure *note)
{
    if (failure f = readmaprows(name, rows, header, header2)) {
        complain(f);
        return 1;
    }
    const mapquantity q = readquantity(header2);
    if (failure f = weighingtemperature(name, q, req.tgiven, false, &mode->t, note)) {
        complain(f);
        return 1;
    }
    mode->free = q.free;
    mode->error = q.error;
    return 0;
}

/* A map of standard errors is drawn as a map only. */
static int checkerrormap(const char *name, const struct request &req, const struct plotmode &mode)
{
    if (mode.error && (mode.basins || mode.path || req.tree || req.convergence)) {
        complain(name, 0, "a map of standard errors has no basins");
        return 1;
    }
    return 0;
}

/* The option, which takes the blocks of the run behind a map's free
 * energies, goes with such a map only. Returns 0, or 1 after a message. */
static int checkfree(const char *name, const struct plotmode &mode, const char *option)
{
    if (!mode.free) {
        complain(name, 0, "not a map of free energies, which %s takes the run of", option);
        return 1;
    }
    return 0;
}

/* The weights of the block table on the cells of the map name's basins:
 * a row of the table that is no cell of the map is the table's fault.
 * Returns 0, or 1 after a message. */
static int readtable(const char *table, const basinanalysis &a, const char *name, cellblocks *cb)
{
    blocktable t;

    if (failure f = readcellblocks(table, name, a, &t, cb)) {
        complain(f);
        return 1;
    }
    return 0;
}

/* The populations of the labels from the blocks of the table, of a run
 * behind the map's free energies. */
static int modelblocks(const char *name, const char *table, const struct plotmode &mode,
                       const basinanalysis &analysis, plotmodel *model)
{
    cellblocks cb;

    if (checkfree(name, mode, "--blocks") != 0 || readtable(table, analysis, name, &cb) != 0)
        return 1;
    addblocks(analysis, cb, model);
    return 0;
}

/* The model of the map's rows: what is drawn. */
static int modelmap(const char *name, const struct request &req, const std::vector<maprow> &rows,
                    const char *header2, struct plotmode *mode, plotmodel *model)
{
    if (choosemode(name, req, isrotationfile(header2), mode) != 0 ||
        checkrows(name, *mode, rows) != 0)
        return 1;
    basinanalysis analysis;
    if (failure f = makemodel(rows, *mode, model, &analysis)) {
        f.file = name;
        complain(f);
        return 1;
    }
    std::vector<size_t> path;
    if (mode->path) {
        if (failure f = pathbetween(analysis, req.ends, &path)) {
            complain(f);
            return 1;
        }
        addpath(analysis, path, model);
    }
    return req.blocks != NULL ? modelblocks(name, req.blocks, *mode, analysis, model) : 0;
}

/* The tree of the map's rows. */
static int modeltree(const char *name, const std::vector<maprow> &rows, const struct plotmode &mode,
                     treemodel *tree)
{
    if (failure f = treeofrows(rows, mode, tree)) {
        f.file = name;
        complain(f);
        return 1;
    }
    return 0;
}

/* A profile takes -T only, and --tree and --convergence -b and -T only
 * (all --scale for a PNG). Returns 0 or 1 after a message. */
static int otheroptions(const struct request &req, const struct plotmode &mode)
{
    const bool mapoptions = req.rotation || req.energy || req.max != NULL || mode.basins ||
                            mode.path || req.range || mode.smooth;

    if (req.profile && (mapoptions || req.tree || req.convergence)) {
        complain("--profile", 0, "only -T goes with it");
        return 1;
    }
    if (req.tree && (mapoptions || req.convergence)) {
        complain("--tree", 0, "only -b and -T go with it");
        return 1;
    }
    if (req.convergence && mapoptions) {
        complain("--convergence", 0, "only -b and -T go with it");
        return 1;
    }
    return 0;
}

/* The picture of --convergence: the basins of the map's rows, the table's
 * blocks on their cells. */
static int convergencepicture(const char *name, const char *header, const std::vector<maprow> &rows,
                              const char *table, const struct plotmode &mode, const char *out,
                              const struct output &o, const failure &note)
{
    basinanalysis a;
    cellblocks cb;

    if (checkfree(name, mode, "--convergence") != 0)
        return 1;
    if (failure f = findbasins(rows, 0.0, mode.barrier, mode.t, &a)) {
        f.file = name;
        complain(f);
        return 1;
    }
    if (readtable(table, a, name, &cb) != 0)
        return 1;
    if (note)
        complain(note);
    const convergencemodel m = convergenceof(a, cb, mode.t);
    return writepicture(out, o.type, o.scale,
                        [&](FILE *fp) { putconvergencesvg(fp, name, header, m); });
}

int main(int argc, char **argv)
{
    struct plotmode mode;
    struct request req;
    struct output o;
    const char *map, *out;
    std::vector<maprow> rows;
    char header[LINELENGTH], header2[LINELENGTH];
    failure note;

    startprogram(prog);
    if (readoptions(argc, argv, &req, &mode, &map, &out, &o) != 0)
        return 1;
    if ((req.profile || req.tree || req.convergence) && otheroptions(req, mode) != 0)
        return 1;
    if (req.profile)
        return profilepicture(map, out, o.type, o.scale, mode.t);
    if (readmap(map, req, rows, header, header2, &mode, &note) != 0 ||
        checkerrormap(map, req, mode) != 0)
        return 1;
    if (req.tree) {
        treemodel tree;

        if (modeltree(map, rows, mode, &tree) != 0)
            return 1;
        /* The tree's populations are weighed at the temperature. */
        if (note)
            complain(note);
        return writepicture(out, o.type, o.scale,
                            [&](FILE *fp) { puttreesvg(fp, map, header, tree); });
    }
    if (req.convergence)
        return convergencepicture(map, header, rows, req.table, mode, out, o, note);
    plotmodel model;
    if (modelmap(map, req, rows, header2, &mode, &model) != 0)
        return 1;
    /* Of the map's pictures only that of --basins draws populations. */
    if (note && mode.basins)
        complain(note);
    return writepicture(out, o.type, o.scale, [&](FILE *fp) { putsvg(fp, map, header, model); });
}
