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
void maprowerror(const char *file, int i, int result)
{
    if (result == READ_FULL)
        complain(file, i + 3, "more than %d data rows", MAXPOINTS);
    else
        complain(file, i + 3, "fewer than three numbers");
}

void putminimumline(FILE *fp, int console, int rotation, const struct mapminimum *min)
{
    fprintf(fp, "%sMINIMUM: PHI= %.2f  PSI= %.2f  Emin= %.5f kcal/mol", console ? "\n" : "",
            min->phi, min->psi, min->energy);
    if (rotation)
        fprintf(fp, " OR= %.2f", min->fourth);
    fputs(console ? "\n\n" : "\n", fp);
}

/* Bytes of a map file read at a time. */
static const size_t INBLOCK = 65536;

int readmaprows(const char *name, std::vector<maprow> &rows, char *header)
{
    FILE *fp = argopen(name);
    char *line;
    maprow row;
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
    /* A header line is kept as far as a typed line would be: 79 characters,
     * up to a NUL byte. */
    if (in.next(&line) < 0)
        line = (char *)"";
    if (header != NULL)
        snprintf(header, LINELENGTH, "%s", line);
    in.next(&line);
    for (long line = 3;; line++) {
        r = readmaprow(in, &row.phi, &row.psi, &row.energy, &row.fourth);
        if (r == READ_ERROR || r == -1)
            break;
        if (r < 3) {
            complain(name, line, "fewer than three numbers");
            fclose(fp);
            return 1;
        }
        row.hasfourth = r == 4;
        row.line = line;
        if (!isfinite(row.phi) || !isfinite(row.psi) || !isfinite(row.energy) ||
            (row.hasfourth && !isfinite(row.fourth))) {
            complain(name, line, "a number that is not finite");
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
