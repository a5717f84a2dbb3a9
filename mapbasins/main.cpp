/*
 * mapbasins: the conformers of a phi/psi map: its basins, their
 * populations at a temperature, the barriers between them, and the fourth
 * number (an optical rotation, say) averaged over the populations; or the
 * saddles between touching basins, or the path between two of them.
 *
 *   mapbasins [-b B] [-T T | -T T1:T2:STEP] [--step S] [--csv | --json] [-c FILE] MAP
 *   mapbasins --saddles [-b B] [--step S] [--csv | --json] [-c FILE] MAP
 *   mapbasins --path FROM:TO [-b B] [--step S] [--csv | --json] [-c FILE] MAP
 *   mapbasins --blocks TABLE [--blocking | --convergence] [-b B] [-T T] [--step S]
 *             [--csv | --json] [-c FILE] MAP
 *   mapbasins --blocks TABLE --path FROM:TO [-b B] [-T T] [--step S] [--json] [-c FILE]
 *             MAP
 *
 * With --blocks, the figures come from a block table of the run behind the
 * map, each with its standard error over the blocks.
 */
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "blockresults.h"
#include "console/cmdline.h"
#include "console/pathends.h"
#include "files/complain.h"
#include "files/mapfile.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "results.h"
#include "text/linereader.h"

static const char prog[] = "mapbasins";

static const struct usage USAGE = {
    prog,
    "[-b B] [-T T | -T T1:T2:STEP] [--step S] [--csv | --json] [-c FILE] MAP\n"
    "--saddles [-b B] [--step S] [--csv | --json] [-c FILE] MAP\n"
    "--path FROM:TO [-b B] [--step S] [--csv | --json] [-c FILE] MAP\n"
    "--blocks TABLE [--blocking | --convergence] [-b B] [-T T] [--step S] [--csv | --json]"
    " [-c FILE] MAP\n"
    "--blocks TABLE --path FROM:TO [-b B] [-T T] [--step S] [--json] [-c FILE] MAP",
    "Finds the basins of a phi/psi energy map and the barriers between them.",
    "Finds the basins (conformers) of a phi/psi energy map (a UNIRAS map file of\n"
    "any grid step, angles in any convention): each with its minimum, its cells,\n"
    "its population and free energy at the temperature, the lowest barrier out\n"
    "of it and the basin across, and the fourth number of the rows (an optical\n"
    "rotation, say) averaged over the populations.\n"
    "\n"
    "  -b, --barrier B      merge basins whose barrier is below B kcal/mol (0.5)\n"
    "  -T, --temperature T  the temperature in kelvin (298.0); T1:T2:STEP gives\n"
    "                       the populations at T1, T1 + STEP, ... up to T2\n"
    "      --step S         the grid step in degrees (found from the angles)\n"
    "      --csv            one row per basin, comma-separated, after a header\n"
    "      --json           one JSON object\n"
    "      --saddles        the saddle between each two touching basins instead\n"
    "      --path FROM:TO   the path of the lowest barrier from one basin's\n"
    "                       minimum to another's instead, each end a basin number\n"
    "                       or PHI,PSI (the basin there)\n"
    "      --blocks TABLE   the figures from the block table of the run behind the\n"
    "                       map, each with its standard error over the blocks\n"
    "      --blocking       with --blocks, the populations and their errors with\n"
    "                       the blocks merged into fewer, longer ones instead\n"
    "      --convergence    with --blocks, the populations and free energies from\n"
    "                       the first and the last k blocks instead\n"
    "  -c, --cells FILE     also write each cell's basin to FILE (- for standard\n"
    "                       output, instead of the basins)\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n",
    false};

/* The most temperatures a range gives, and how near to a whole number of
 * steps the last temperature must lie to be reached. */
enum { MAXTEMPERATURES = 100000 };
static const double REACHED = 1e-9;

/* With -c -, the cells are what standard output holds. */
static bool cellsonstdout(const struct settings *s)
{
    return s->cells != nullptr && strcmp(s->cells, "-") == 0;
}

/* Reads a whole argument as a finite number above 0 into *value. */
static bool positivearg(const char *text, double *value)
{
    return numberarg(text, value) == 0 && *value > 0.0 && isfinite(*value);
}

/* -T T1:T2:STEP: T1 + k x STEP for k = 0, 1, ... up to T2, which ends the
 * range where it lies within REACHED steps of one of them. Returns 0, or 1
 * after a message. */
static int temperaturerange(const char *text, struct settings *s)
{
    const char *colon1 = strchr(text, ':'), *colon2 = colon1 ? strchr(colon1 + 1, ':') : nullptr;
    if (colon2 == nullptr || strchr(colon2 + 1, ':') != nullptr) {
        complain(text, 0, "a range of temperatures is T1:T2:STEP");
        return 1;
    }
    const std::string first(text, (size_t)(colon1 - text)), last(colon1 + 1, colon2);
    double t1, t2, step;
    if (temperaturearg(first.c_str(), &t1) != 0 || temperaturearg(last.c_str(), &t2) != 0)
        return 1;
    if (!positivearg(colon2 + 1, &step)) {
        complain(colon2 + 1, 0, "the temperature step must be a number above 0");
        return 1;
    }
    if (t1 > t2) {
        complain(text, 0, "the first temperature is above the last");
        return 1;
    }
    /* The temperatures are counted with T2 in them where it is reached:
     * floor(reached) + 1, at most MAXTEMPERATURES. */
    const double steps = (t2 - t1) / step, reached = steps + REACHED;
    if (!(reached < MAXTEMPERATURES)) {
        complain(text, 0, "more than %d temperatures", MAXTEMPERATURES);
        return 1;
    }
    const long whole = (long)floor(reached);
    for (long k = 0; k <= whole; k++)
        s->temperatures.push_back(t1 + (double)k * step);
    if (fabs(steps - (double)whole) <= REACHED)
        s->temperatures.back() = t2;
    return 0;
}

/* The values of the options, checked before the map is read. Returns 0, or
 * 1 after a message. */
static int readvalues(const char *barrier, const char *temperature, const char *step,
                      struct settings *s)
{
    if (barrier != nullptr && barrierarg(barrier, &s->barrier) != 0)
        return 1;
    if (temperature != nullptr && strchr(temperature, ':') != nullptr) {
        if (temperaturerange(temperature, s) != 0)
            return 1;
    } else if (temperature != nullptr) {
        if (temperaturearg(temperature, &s->temperature) != 0)
            return 1;
        s->temperaturegiven = true;
    }
    if (step != nullptr && !positivearg(step, &s->step)) {
        complain(step, 0, "the grid step must be a number above 0");
        return 1;
    }
    return s->path != nullptr ? pathendsarg(s->path, s->ends) : 0;
}

/* --saddles and --path ask for other results than the basins: one of them. */
static void chooseresult(struct settings *s, const char *option, const char *path)
{
    if ((path != nullptr && s->saddles) || (path == nullptr && s->path != nullptr)) {
        complain(option, 0, "only one of --saddles and --path");
        eusage(&USAGE);
    }
    if (path != nullptr)
        s->path = path;
    else
        s->saddles = true;
}

/* What --blocks goes with: the basins, a path, the blocking analysis or
 * the convergence, at one temperature. A wrong command line ends the
 * program; returns 0, or 1 after a message. */
static int checkblocks(const struct settings *s, const char *temperature)
{
    const char *alone = s->blocking ? "--blocking" : "--convergence";

    if ((s->blocking || s->convergence) && s->blocks == nullptr) {
        complain(alone, 0, "needs --blocks TABLE");
        eusage(&USAGE);
    }
    if (s->blocking && s->convergence) {
        complain("--convergence", 0, "only one of --blocking and --convergence");
        eusage(&USAGE);
    }
    if (s->blocks == nullptr)
        return 0;
    if (s->saddles) {
        complain("--saddles", 0, "the saddles have no standard errors: no --blocks");
        eusage(&USAGE);
    }
    if (s->path != nullptr && (s->blocking || s->convergence)) {
        complain(alone, 0, "only one of --path, --blocking and --convergence");
        eusage(&USAGE);
    }
    if (s->path != nullptr && s->form == CSV) {
        complain("--csv", 0, "the rows of a path have no standard errors: no --csv with --blocks");
        eusage(&USAGE);
    }
    if (cellsonstdout(s)) {
        complain("-c -", 0, "the cells take standard output: no --blocks");
        eusage(&USAGE);
    }
    if (!s->temperatures.empty()) {
        complain(temperature, 0,
                 "the weights of a block table are at one temperature: no range with --blocks");
        return 1;
    }
    if (s->cells != nullptr && sameoutput(s->cells, true, s->blocks)) {
        complain(s->cells, 0, "is the block table to read; not replaced");
        return 1;
    }
    return 0;
}

/* The options and the map's name; a wrong command line ends the program. */
static int readoptions(int argc, char **argv, struct settings *s)
{
    static const struct option longopts[] = {
        {"barrier", required_argument, NULL, 'b'}, {"temperature", required_argument, NULL, 'T'},
        {"step", required_argument, NULL, 's'},    {"csv", no_argument, NULL, 'C'},
        {"json", no_argument, NULL, 'J'},          {"cells", required_argument, NULL, 'c'},
        {"saddles", no_argument, NULL, 'S'},       {"path", required_argument, NULL, 'P'},
        {"blocks", required_argument, NULL, 'B'},  {"blocking", no_argument, NULL, 'G'},
        {"convergence", no_argument, NULL, 'V'},   {}};
    const char *barrier = nullptr, *temperature = nullptr, *step = nullptr;
    int opt;

    optionreader options(argc, argv, "b:T:c:", longopts, &USAGE);
    while ((opt = options.enext()) != -1)
        switch (opt) {
        case 'b':
            barrier = optarg;
            break;
        case 'T':
            temperature = optarg;
            break;
        case 's':
            step = optarg;
            break;
        case 'c':
            s->cells = optarg;
            break;
        case 'B':
            s->blocks = optarg;
            break;
        case 'G':
            s->blocking = true;
            break;
        case 'V':
            s->convergence = true;
            break;
        case 'S':
        case 'P':
            chooseresult(s, argv[optind - 1], opt == 'P' ? optarg : nullptr);
            break;
        default:
            echooseform(&s->form, opt == 'C' ? CSV : JSON, argv[optind - 1], &USAGE);
        }
    if (argc - optind != 1)
        eusage(&USAGE);
    if (readvalues(barrier, temperature, step, s) != 0 || checkblocks(s, temperature) != 0)
        return 1;
    if (cellsonstdout(s) && s->form != PLAIN) {
        complain("-c -", 0, "the cells take standard output: no --csv or --json");
        eusage(&USAGE);
    }
    if (cellsonstdout(s) && (s->saddles || s->path != nullptr)) {
        complain("-c -", 0, "the cells take standard output: no --saddles or --path");
        eusage(&USAGE);
    }
    if (s->cells != nullptr && sameoutput(s->cells, true, argv[optind])) {
        complain(s->cells, 0, "is the map to read; not replaced");
        return 1;
    }
    return 0;
}

/* Whether the results take a temperature: populations, and with a block
 * table every figure, a path's heights too, weighed -RT ln w. */
static bool weighed(const struct settings *s)
{
    return s->blocks != nullptr || (!s->saddles && s->path == nullptr && !cellsonstdout(s));
}

/* The temperature of the results and what the map holds, from its column
 * line: a free-energy map gives populations at its own temperature only,
 * and one at an unknown temperature is taken as at that of -T, with a note
 * where populations are made. Returns 0, or 1 after a message. */
static int choosetemperature(const char *map, const char *columns, struct settings *s)
{
    failure note;

    s->quantity = readquantity(columns);
    if (s->quantity.error) {
        complain(map, 0, "a map of standard errors, not of energies");
        return 1;
    }
    if (failure f = weighingtemperature(map, s->quantity, s->temperaturegiven,
                                        !s->temperatures.empty(), &s->temperature, &note)) {
        complain(f);
        return 1;
    }
    if (weighed(s) && s->quantity.free && s->quantity.t == 0.0) {
        complain(note);
        s->quantity.t = s->temperature;
    }
    return 0;
}

/* What standard output is to hold: the basins, their saddles or a path;
 * with the block table r, the figures with their errors, the blocking
 * analysis or the convergence. */
static int putresults(const char *name, struct basinanalysis *a, const struct settings *s,
                      const blockrun *r)
{
    std::vector<size_t> path;

    if (s->path != nullptr)
        if (failure f = pathbetween(*a, s->ends, &path)) {
            complain(f);
            return 1;
        }
    if (cellsonstdout(s))
        return 0;
    if (r != nullptr && s->blocking)
        putblocking(name, *a, s, *r);
    else if (r != nullptr && s->convergence)
        putconvergence(name, *a, s, *r);
    else if (s->path != nullptr && r != nullptr) {
        const patherrors e = patherrorsof(*a, *r, path);
        putpath(name, a, s, path, &e);
    } else if (s->path != nullptr)
        putpath(name, a, s, path, nullptr);
    else if (s->saddles)
        putsaddles(name, a, s);
    else if (r != nullptr) {
        const basinerrors e = basinerrorsof(*a, *r);
        putbasins(name, a, s, &e);
    } else
        putbasins(name, a, s, nullptr);
    return 0;
}

/* The map's rows, what they hold and their basins at the first
 * temperature. Returns 0, or 1 after a message. */
static int readbasins(const char *map, struct settings *s, struct basinanalysis *a)
{
    std::vector<maprow> rows;
    char columns[LINELENGTH];

    if (failure f = readmaprows(map, rows, NULL, columns)) {
        complain(f);
        return 1;
    }
    if (choosetemperature(map, columns, s) != 0)
        return 1;
    const double t = s->temperatures.empty() ? s->temperature : s->temperatures[0];
    if (failure f = findbasins(rows, s->step, s->barrier, t, a)) {
        if (f.what == NOSTEP)
            f.what += " (give --step)";
        f.file = map;
        complain(f);
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    struct settings s;
    struct basinanalysis a;

    startprogram(prog);
    if (readoptions(argc, argv, &s) != 0)
        return 1;
    const char *map = argv[optind];

    if (readbasins(map, &s, &a) != 0)
        return 1;
    blockrun r;
    if (s.blocks != nullptr && readblockrun(s.blocks, map, a, &r) != 0)
        return 1;
    if (putresults(map, &a, &s, s.blocks != nullptr ? &r : nullptr) != 0)
        return 1;
    if (s.cells != nullptr && writecells(s.cells, map, &a) != 0)
        return 1;
    return 0;
}
