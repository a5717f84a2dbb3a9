#include "files/mapfile.h"

#include <math.h>
#include <stdlib.h>

#include <memory>

#include "files/complain.h"
#include "files/fileoper.h"

void skipmapheader(linereader &in)
{
    char *line;

    in.next(&line);
    in.next(&line);
}

/* Data row i of a map file stands on line i + 3, after the two header lines. */
void maprowerror(const char *file, int i, int result, size_t limit)
{
    if (result == READ_FULL)
        complain(file, i + 3, "more than %zu data rows", limit);
    else
        complain(file, i + 3, "fewer than three numbers");
}

void sixnumbers(const char *file, long line)
{
    complain(file, line, "six numbers a line: an optical rotation map");
}

void putminimumline(FILE *fp, int console, int rotation, const struct mapminimum *min)
{
    /* fixed output: the minimum line of a merged map, two blanks before PSI */
    fprintf(fp, "%sMINIMUM: PHI= %.2f  PSI= %.2f  Emin= %.5f kcal/mol", console ? "\n" : "",
            min->phi, min->psi, min->energy);
    if (rotation)
        fprintf(fp, " OR= %.2f", min->fourth);
    fputs(console ? "\n\n" : "\n", fp);
}

/* Bytes of a map file read at a time. */
static const size_t INBLOCK = 65536;

/* A header line is kept as far as a typed line would be: 79 characters, up
 * to a NUL byte. */
static void keepheader(linereader &in, char *keep)
{
    char *line;

    if (in.next(&line) < 0)
        line = (char *)"";
    if (keep != NULL)
        snprintf(keep, LINELENGTH, "%s", line);
}

/* Whether the row read from a line is one of a map; a message if not. */
static bool goodrow(const char *name, int r, const maprow &row)
{
    if (r < 3)
        complain(name, row.line, "fewer than three numbers");
    else if (r >= 6)
        sixnumbers(name, row.line);
    else if (!isfinite(row.phi) || !isfinite(row.psi) || !isfinite(row.energy) ||
             (row.hasfourth && !isfinite(row.fourth)))
        complain(name, row.line, "a number that is not finite");
    else
        return true;
    return false;
}

int readmaprows(const char *name, std::vector<maprow> &rows, char *header, char *second)
{
    FILE *fp = argopen(name);
    int r;

    if (fp == NULL)
        return 1;
    /* Speed, counted with strace on the 1369-row example map: a
     * 64 KiB buffer reads it in one read and the end instead of six, and
     * room for a table's rows made at once copies nothing as they come;
     * the buffer comes after the rows, for what is made of them to take its
     * pages next. */
    rows.reserve(rows.size() + MAXPOINTS);
    std::unique_ptr<char[]> buffer(new char[INBLOCK]);
    setvbuf(fp, buffer.get(), _IOFBF, INBLOCK);
    linereader in(fp);
    keepheader(in, header);
    keepheader(in, second);
    for (long line = 3;; line++) {
        maprow row;

        r = readmapline(in, &row);
        if (r == READ_ERROR || r == READ_END)
            break;
        row.line = line;
        if (!goodrow(name, r, row)) {
            fclose(fp);
            return 1;
        }
        if (rows.size() >= MAXROWS) {
            complain(name, line, "more than %d data rows", (int)MAXROWS);
            fclose(fp);
            return 1;
        }
        rows.push_back(row);
    }
    if (r == READ_ERROR)
        readerror(name, fp);
    fclose(fp);
    return r == READ_ERROR;
}
