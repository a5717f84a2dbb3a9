#include "maptable.h"

#include <ctype.h>
#include <stdlib.h>

#include "complain.h"
#include "fastscan.h"
#include "fileoper.h"
#include "fixedtext.h"
#include "sinput.h"
#include "wholeline.h"

/* The two header lines of a map file hold anything and are dropped. */
void skipmapheader(FILE *fp)
{
    char line[80];

    get_line(fp, line, sizeof line);
    get_line(fp, line, sizeof line);
}

/* A map row is parsed whole, however long, so that no number is cut: its
 * numbers go to v, and those after the last one read keep their values.
 * Returns the number of values read, or READ_END for a line of white space
 * only and at the end of the file. A line that holds anything else, a NUL byte
 * included, is no end of the data even when no number can be read from it.
 * Returns READ_ERROR, with errno set, when the row could not be read. */
static inline int nextrow(linereader &in, double *v)
{
    char *line;
    long len;
    int r = scannextline(in, v, 4, &line, &len);

    if (len == WHOLELINE_ERROR)
        return READ_ERROR;
    if (r == EOF) {
        r = READ_END;
        for (long k = 0; k < len; k++)
            if (!isspace((unsigned char)line[k]))
                r = 0;
    }
    return r;
}

/* readmaprow for the lines its part in the header leaves; reading the line
 * again from its start gives what reading it once would. */
int readmaprowslowly(linereader &in, double *phi, double *psi, double *energy, double *fourth)
{
    double v[4] = {*phi, *psi, *energy, *fourth};
    int r = nextrow(in, v);

    *phi = v[0];
    *psi = v[1];
    *energy = v[2];
    *fourth = v[3];
    return r;
}

/* readmappoint for the rows its part in the header leaves, and for any row
 * past the table; reading the row again from its start gives what reading
 * it once would. */
int readmappointslowly(linereader &in, struct maptable *t, int i, double *fourth)
{
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    int r = nextrow(in, v);

    if (r == READ_END || r == READ_ERROR)
        return r;
    if (r < 3)
        return READ_SHORT;
    if (i >= MAXPOINTS)
        return READ_FULL;
    t->phi[i] = v[0];
    t->psi[i] = v[1];
    t->energy[i] = v[2];
    *(fourth != NULL ? fourth : &t->fourth[i]) = v[3];
    return r;
}

/* Data row i of a map file stands on line i + 3, after the two header lines. */
void maprowerror(const char *prog, const char *file, int i, int result)
{
    if (result == READ_FULL)
        complain(prog, file, i + 3, "more than %d data rows", MAXPOINTS);
    else
        complain(prog, file, i + 3, "fewer than three numbers");
}

/* Merges the rows of a further map into the table by position, keeping the
 * lower energy at each point with the angles and fourth number that come
 * with it. Each point's mark goes to marks, unless it is NULL: "M" for a new
 * minimum, "+" for a replaced point, a blank for a point that stays. A tie
 * changes nothing. */
void mergemap(struct maptable *t, const struct maptable *rows, struct mapminimum *min, char *marks)
{
    for (int k = 0; k < t->n; k++) {
        char mark = ' ';

        if (t->energy[k] > rows->energy[k]) {
            t->phi[k] = rows->phi[k];
            t->psi[k] = rows->psi[k];
            t->energy[k] = rows->energy[k];
            t->fourth[k] = rows->fourth[k];
            mark = '+';
            if (min->energy > rows->energy[k]) {
                min->energy = rows->energy[k];
                min->phi = rows->phi[k];
                min->psi = rows->psi[k];
                min->fourth = rows->fourth[k];
                mark = 'M';
            }
        }
        if (marks != NULL)
            marks[k] = mark;
    }
}

/* Whether a merge dialogue must leave its target alone: when no first map
 * was read there is nothing to write, and when the list of further maps was
 * ended by a name that cannot be opened rather than by an empty answer (a
 * typo, or an answer file shifted by one line), the answer taken for the
 * target may well be a map meant for the list. A target that does not exist
 * yet is written all the same. Returns 1 after a message. */
int targetrefused(const char *prog, const char *target, int firstread, const char *listend)
{
    if (!firstread)
        complain(prog, target, 0, "not written, no first map was read");
    else if (listend[0] != '\0' && fileexists(target))
        complain(prog, target, 0,
                 "not replaced, the list of maps ended at %s, which cannot be opened", listend);
    else
        return 0;
    return 1;
}

void putminimumline(FILE *fp, int console, int rotation, const struct mapminimum *min)
{
    linebuf line(fp);

    line.str(console ? "\nMINIMUM: PHI= " : "MINIMUM: PHI= ")
        .fixed(min->phi, 0, 2)
        .str("  PSI= ")
        .fixed(min->psi, 0, 2)
        .str("  Emin= ")
        .fixed(min->energy, 0, 5)
        .str(" kcal/mol");
    if (rotation)
        line.str(" OR= ").fixed(min->fourth, 0, 2);
    if (console)
        line.str("\n");
    line.endline();
}
