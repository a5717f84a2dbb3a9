#ifndef CONVERT_H
#define CONVERT_H

#include <string>
#include <vector>

#include "analysis/failure.h"

/* A source file as read: its columns' names where a header gives them, its
 * "#! SET key value" settings of the grid and its data rows, each with the
 * values of the columns chosen: phi, psi (phi again in a profile), the
 * value. */
struct sourcetable {
    struct setting {
        std::string key, value;
        long line; /* 0 where unknown */
    };
    struct row {
        std::vector<double> v;
        long line;
    };
    std::vector<std::string> names;
    std::vector<setting> settings;
    std::vector<row> rows;
    bool plumed = false; /* a "#! FIELDS" line named the columns */
};

/* What is taken from the table and how. */
struct request {
    int angles = 0;            /* 1 for a profile, 2 for a map */
    int column[3] = {0, 0, 0}; /* from 0: the angles, then the value */
    std::string name[3];       /* of those columns, for messages */
    bool radians = false;      /* angles in radians (else degrees) */
    double perkcal = 1.0;      /* units of the value in 1 kcal/mol */
    bool absolute = false;     /* else relative to the lowest point */
};

/* One cell of the grid: its angles in degrees, its value in kcal/mol. */
struct point {
    double angle[2];
    long index[2]; /* of the node of each angle, from 0 */
    double value;
    long line;
};

/* The grid converted: a profile has psi 0 throughout. */
struct convgrid {
    int angles = 2;
    long count[2] = {1, 1}; /* nodes of each angle */
    double step = 0.0;      /* degrees, the same for both angles */
    bool round = false;     /* count x step is 360 for each angle */
    std::vector<point> points;
};

/* The columns of the angles and the value of a table that names its
 * columns by "#! FIELDS", where no -c chose them: the leading fields that
 * have a "#! SET min_NAME" line are the angles, the next one the value. */
failure plumedcolumns(const sourcetable &t, struct request *r);

/* The columns of "-c" (names or numbers from 1, comma-separated, two or
 * three of them), checked against the table's names. */
failure choosecolumns(const char *list, const sourcetable &t, struct request *r);

/* The grid of the rows, in degrees and kcal/mol: on the nodes of the
 * "#! SET" lines of its angles where the table has them, else on the grid
 * that the angles themselves give; each cell once. */
failure convertgrid(const sourcetable &t, const struct request &r, struct convgrid *g);

/* The angles moved into [lo, lo + 360). */
void moveangles(struct convgrid &g, double lo);
/* The angles of a profile in (-180, 180]. */
void profileangles(struct convgrid &g);
/* The repeated edge row and column: the lowest value of each angle again
 * at that value plus 360. Fails with why the grid cannot take them. */
failure completegrid(struct convgrid &g);
/* The points ordered by phi, then psi. */
void sortgrid(struct convgrid &g);

#endif
