/*
 * mapconvert: a grid written by another tool (a PLUMED grid file, plain or
 * comma-separated columns) as a map of the suite, or as a torsion profile
 * where it has one angle.
 *
 *   mapconvert [-c PHI,PSI,VALUE] [--unit kj|kcal] [--angles rad|deg]
 *              [--absolute] [--range 0|-180] [--complete] [-T T] -o OUT FILE
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "analysis/thermal.h"
#include "console/cmdline.h"
#include "console/viewrange.h"
#include "convert.h"
#include "files/complain.h"
#include "files/mapwriter.h"
#include "files/outfile.h"
#include "files/stdstreams.h"
#include "source.h"
#include "text/mapquantity.h"
#include "text/nametext.h"

static const char prog[] = "mapconvert";

static const struct usage USAGE = {
    prog, "[OPTIONS] -o OUT FILE",
    "Converts a PLUMED grid or columns of numbers into a phi/psi map or a torsion profile.",
    "Converts the grid of another tool into a map of the suite (two header lines,\n"
    "then rows of phi, psi and F, degrees and kcal/mol), or into a torsion\n"
    "profile (an information line, then rows of a label, the angle and F) where\n"
    "the grid has one angle. FILE is a PLUMED grid file (\"#! FIELDS\" names the\n"
    "columns, \"#! SET\" lines give the grid; the angles are the leading fields\n"
    "with a min_ setting, the value the field after them) or columns of numbers,\n"
    "separated by white space, or by commas where the first line of data holds a\n"
    "comma (a first line with a field that is no number is then the header).\n"
    "F is measured from the lowest point of the grid. A map's second line says\n"
    "that it holds free energies, at the temperature of -T where given.\n"
    "\n"
    "  -o, --output OUT     the map or profile to write (- for standard output)\n"
    "  -c, --columns LIST   the columns of phi, psi and the value, or of the angle\n"
    "                       and the value: numbers from 1, or names of the header\n"
    "      --unit U         the value's unit: kj or kcal (kj for a PLUMED file,\n"
    "                       else kcal); 1 kcal = 4.184 kJ\n"
    "      --angles A       the angles' unit: rad or deg (rad for a PLUMED file,\n"
    "                       else deg)\n"
    "      --absolute       F as converted, not measured from the lowest point\n"
    "      --range R        angles from 0 to 360 or from -180 to 180 (as given)\n"
    "      --complete       add the repeated edge row and column (phi and psi at\n"
    "                       the first angle + 360)\n"
    "  -T, --temperature T  the temperature of the run that made the grid, in kelvin\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n",
    false};

struct settings {
    const char *output = nullptr, *columns = nullptr, *unit = nullptr, *angles = nullptr;
    bool absolute = false, complete = false, range = false;
    double lo = 0.0;
    double temperature = 0.0; /* 0 where not given: unknown */
};

/* The options; the program ends on a usage error. */
static void readoptions(int argc, char **argv, struct settings *s)
{
    static const struct option longopts[] = {{"output", required_argument, NULL, 'o'},
                                             {"columns", required_argument, NULL, 'c'},
                                             {"unit", required_argument, NULL, 'u'},
                                             {"angles", required_argument, NULL, 'a'},
                                             {"absolute", no_argument, NULL, 'A'},
                                             {"range", required_argument, NULL, 'R'},
                                             {"complete", no_argument, NULL, 'C'},
                                             {"temperature", required_argument, NULL, 'T'},
                                             {}};
    int opt;

    optionreader options(argc, argv, "o:c:T:", longopts, &USAGE);
    while ((opt = options.enext()) != -1)
        switch (opt) {
        case 'o':
            s->output = optarg;
            break;
        case 'c':
            s->columns = optarg;
            break;
        case 'u':
            s->unit = optarg;
            break;
        case 'a':
            s->angles = optarg;
            break;
        case 'A':
            s->absolute = true;
            break;
        case 'C':
            s->complete = true;
            break;
        case 'T':
            if (temperaturearg(optarg, &s->temperature) != 0)
                eusage(&USAGE);
            break;
        default:
            s->range = true;
            if (rangearg(optarg, &s->lo) != 0) {
                complain(optarg, 0, "the range starts at 0 or at -180");
                eusage(&USAGE);
            }
        }
    if (argc - optind != 1 || s->output == nullptr)
        eusage(&USAGE);
    if (s->unit != nullptr && strcmp(s->unit, "kj") != 0 && strcmp(s->unit, "kcal") != 0) {
        complain(s->unit, 0, "the unit is kj or kcal");
        eusage(&USAGE);
    }
    if (s->angles != nullptr && strcmp(s->angles, "rad") != 0 && strcmp(s->angles, "deg") != 0) {
        complain(s->angles, 0, "the angles are in rad or deg");
        eusage(&USAGE);
    }
}

/* The columns and units to take from the table: a PLUMED file's in kJ/mol
 * and radians unless the options say otherwise, other columns' in kcal/mol
 * and degrees. */
static failure makerequest(const struct settings *s, const sourcetable &t, struct request *r)
{
    failure p = s->columns != nullptr ? choosecolumns(s->columns, t, r) : plumedcolumns(t, r);

    r->radians = s->angles != nullptr ? strcmp(s->angles, "rad") == 0 : t.plumed;
    const bool kj = s->unit != nullptr ? strcmp(s->unit, "kj") == 0 : t.plumed;
    r->perkcal = kj ? KJPERKCAL : 1.0;
    r->absolute = s->absolute;
    return p;
}

/* The grid in the layout asked for: a profile in (-180, 180], a map in its
 * source's convention or the range's, with its edges where asked. */
static failure arrange(const struct settings *s, struct convgrid &g)
{
    if (g.angles == 1) {
        if (s->range || s->complete)
            return {"one angle gives a profile, which takes no --range or --complete"};
        profileangles(g);
    } else if (s->range) {
        moveangles(g, s->lo);
    }
    if (g.angles == 2 && s->complete)
        if (failure f = completegrid(g))
            return f;
    sortgrid(g);
    return {};
}

/* The lead of a map's or a profile's first line, "FILE: COLUMN UNIT/mol",
 * a control character in a name escaped, so that the line stays one. */
static std::string valuesource(const char *file, const struct request &r)
{
    return nametext(file) + ": " + nametext(r.name[2]) + " " + (r.perkcal == 1.0 ? "kcal" : "kJ") +
           "/mol";
}

/* Line 1 of a map: the file, the value's column and unit, and the grid. */
static std::string describe(const char *file, const struct request &r, const struct convgrid &g,
                            const struct settings *s)
{
    char grid[160];

    snprintf(grid, sizeof grid, "%ld x %ld grid of %g degrees%s", g.count[0], g.count[1], g.step,
             s->complete ? ", edges repeated" : "");
    return valuesource(file, r) + " on a " + grid + "; F kcal/mol" +
           (r.absolute ? "" : " from the lowest point");
}

/* The information line of a profile, cut to what torsionpop keeps. */
static std::string profileinfo(const char *file, const struct request &r, const struct convgrid &g)
{
    char grid[80];

    snprintf(grid, sizeof grid, "%ld angles of %g degrees", g.count[0], g.step);
    std::string info = valuesource(file, r) + ", " + grid + (r.absolute ? ", absolute" : "");
    return info.substr(0, 79);
}

/* A map's column line names its free energies and their temperature where
 * known; a profile has none. */
static int writegrid(const char *name, const std::string &about, const struct convgrid &g,
                     double temperature)
{
    outfile out;
    FILE *fp = out.open(name, true);

    if (fp == NULL)
        return 1;
    if (g.angles == 2) {
        std::vector<mappoint> points;
        for (const point &p : g.points)
            points.push_back({p.angle[0], p.angle[1], p.value});
        writemap(fp, about, freeenergycolumns(temperature), points);
    } else {
        std::vector<profilepoint> points;
        for (const point &p : g.points)
            points.push_back({p.angle[0], p.value});
        writeprofile(fp, about, points);
    }
    return out.close() != 0 ? 1 : 0;
}

int main(int argc, char **argv)
{
    struct settings s;
    sourcetable table;
    struct request r;
    struct convgrid g;
    const char *file;

    startprogram(prog);
    readoptions(argc, argv, &s);
    file = argv[optind];
    if (sameoutput(s.output, true, file)) {
        complain(s.output, 0, "is the file to convert; not replaced");
        return 1;
    }

    sourcefile in;
    if (in.open(file, table) != 0)
        return 1;
    failure f = makerequest(&s, table, &r);
    if (!f) {
        if (in.readrows(r, table) != 0)
            return 1;
        f = convertgrid(table, r, &g);
    }
    if (!f)
        f = arrange(&s, g);
    if (f) {
        f.file = file;
        complain(f);
        return 1;
    }

    return writegrid(s.output, g.angles == 2 ? describe(file, r, g, &s) : profileinfo(file, r, g),
                     g, s.temperature);
}
