#include "files/mapfile.h"

#include <math.h>
#include <stdlib.h>

#include <memory>

#include "files/fileoper.h"

void skipmapheader(linereader &in)
{
    char *line;

    in.next(&line);
    in.next(&line);
}

/* Data row i of a map file stands on line i + 3, after the two header lines. */
failure maprowerror(const char *file, int i, int result, size_t limit)
{
    if (result == READ_FULL)
        return {"more than " + std::to_string(limit) + " data rows", i + 3, file};
    return {"fewer than three numbers", i + 3, file};
}

failure sixnumbers(const char *file, long line)
{
    return {"six numbers a line: an optical rotation map", line, file};
}

int readmaptable(FILE *fp, const char *name, std::vector<maprow> &table, struct mapminimum *min,
                 size_t limit, bool strict, void (*shown)(int row, bool lowest), failure *why)
{
    int i, r;

    /* Room for the most rows made at once copies nothing as they come
     * (callgrind, basinmeter on the example map: 0.79 to 0.69 million
     * instructions). */
    table.reserve(MAXPOINTS);
    linereader in(fp);
    skipmapheader(in);
    for (i = 0; (r = readmappoint(in, table, limit)) >= 0; i++) {
        maprow &row = table.back();
        const bool lowest = row.energy < min->energy;

        if (strict && r >= 6) {
            *why = sixnumbers(name, i + 3);
            return FILE_REFUSED;
        }
        row.line = i + 3;
        if (lowest) {
            min->energy = row.energy;
            min->phi = row.phi;
            min->psi = row.psi;
        }
        if (shown != NULL)
            shown(i, lowest);
    }
    if (r == READ_ERROR) {
        *why = readfailure(name, fp);
        return FILE_UNREADABLE;
    }
    if (r != READ_END) {
        *why = maprowerror(name, i, r, limit);
        return FILE_REFUSED;
    }
    return FILE_OK;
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

/* Why the row read from a line is none of a map, if it is none. */
static failure badrow(const char *name, int r, const maprow &row)
{
    if (r < 3)
        return {"fewer than three numbers", row.line, name};
    if (r >= 6)
        return sixnumbers(name, row.line);
    if (!isfinite(row.phi) || !isfinite(row.psi) || !isfinite(row.energy) ||
        (row.hasfourth && !isfinite(row.fourth)))
        return {"a number that is not finite", row.line, name};
    return {};
}

failure readmaprows(const char *name, std::vector<maprow> &rows, char *header, char *second)
{
    FILE *fp;
    int r;

    if (failure f = opennamed(name, &fp))
        return f;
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
        failure bad = badrow(name, r, row);
        if (!bad && rows.size() >= MAXROWS)
            bad = {"more than " + std::to_string((int)MAXROWS) + " data rows", line, name};
        if (bad) {
            fclose(fp);
            return bad;
        }
        rows.push_back(row);
    }
    const failure f = r == READ_ERROR ? readfailure(name, fp) : failure{};
    fclose(fp);
    return f;
}
