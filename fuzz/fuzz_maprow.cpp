/*
 * libFuzzer target for readmaprow and readmappoint: the input is a map
 * file's data rows, read until the end of the data (readmappoint reads up
 * to six numbers a line, so that a caller can tell a line of six). The first byte chooses
 * how many rows the table holds before the first (none, or just below the
 * capacity so that the rows beyond it are tried). Every result is checked
 * against sscanf of the whole line; rows beyond the capacity must leave the
 * table as it was, and destinations a parse does not reach keep what they
 * held.
 */
#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "analysis/maptable.h"
#include "files/mapfile.h"

/* The count sscanf gives for the line at text[pos..end) of n numbers (4 or
 * 6), the way a map row is read: the whole line up to a NUL byte, -1 for
 * white space only. */
static int expected(const uint8_t *text, size_t pos, size_t end, double *v, int n)
{
    size_t len = end - pos;
    char *line = (char *)malloc(len + 1);
    memcpy(line, text + pos, len);
    line[len] = '\0';
    int r = n == 4 ? sscanf(line, "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3])
                   : sscanf(line, "%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    if (r == EOF) {
        r = -1;
        for (size_t k = 0; k < len; k++)
            if (!isspace((unsigned char)line[k]))
                r = 0;
    }
    free(line);
    return r;
}

static bool same(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0 || (isnan(a) && isnan(b));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int first = (data[0] & 1) ? MAXPOINTS - 2 : 0;
    bool bypoint = (data[0] & 2) != 0;
    const uint8_t *text = data + 1;
    size_t textsize = size - 1;
    char *copy = (char *)malloc(textsize + 1);
    memcpy(copy, text, textsize);
    FILE *fp = textsize > 0 ? fmemopen(copy, textsize, "r") : fopen("/dev/null", "r");
    if (fp == NULL)
        abort();
    linereader in(fp);
    std::vector<maprow> table((size_t)first, maprow{9.5, 9.5, 9.5, 9.5, true, 0});

    size_t pos = 0;
    for (int i = first;; i++) {
        size_t end = pos;
        while (end < textsize && text[end] != '\n')
            end++;
        double v[6] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
        int want = pos < textsize ? expected(text, pos, end, v, bypoint ? 6 : 4) : -1;

        if (!bypoint) {
            double got[4] = {1.5, 2.5, 3.5, 4.5};
            int r = readmaprow(in, &got[0], &got[1], &got[2], &got[3]);
            if (r != want)
                abort();
            for (int k = 0; k < 4; k++)
                if (!same(got[k], v[k]))
                    abort();
            if (r == -1)
                break;
        } else {
            size_t before = table.size();
            int r = readmappoint(in, table, MAXPOINTS);
            if (want == -1) {
                if (r != READ_END)
                    abort();
            } else if (want < 3) {
                if (r != READ_SHORT)
                    abort();
            } else if (before >= MAXPOINTS) {
                if (r != READ_FULL)
                    abort();
            } else if (r != want) {
                abort();
            }
            if (r < 0) {
                /* Nothing stored, not even partly. */
                if (table.size() != before)
                    abort();
                if (r == READ_END)
                    break;
            } else {
                const maprow &got = table.back();
                if (table.size() != before + 1 || !same(got.phi, v[0]) || !same(got.psi, v[1]) ||
                    !same(got.energy, v[2]) || got.hasfourth != (r >= 4))
                    abort();
                if (r >= 4 ? !same(got.fourth, v[3]) : got.fourth != 0.0)
                    abort();
            }
        }
        if (end >= textsize)
            pos = textsize;
        else
            pos = end + 1;
    }
    fclose(fp);
    free(copy);
    return 0;
}
