/*
 * libFuzzer target for columnfile: the first byte chooses up to three
 * columns (1 to 8 each), the rest is the stream. Every result is checked
 * against a plain reading of the same lines: which lines are data, blank
 * or none, the line numbers, the count of columns of a short row, the
 * column that is no number, and each value, to the bit, as strtod reads
 * its whole token.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "files/columnfile.h"
#include "text/readresult.h"

static bool space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

static std::vector<std::string> tokens(const std::string &line)
{
    std::vector<std::string> t;
    size_t k = 0;

    while (k < line.size()) {
        while (k < line.size() && space(line[k]))
            k++;
        size_t start = k;
        while (k < line.size() && !space(line[k]))
            k++;
        if (k > start)
            t.push_back(line.substr(start, k - start));
    }
    return t;
}

static bool number(const std::string &t, double *v)
{
    char *end;

    if (t.find('\0') != std::string::npos)
        return false;
    *v = strtod(t.c_str(), &end);
    return end == t.c_str() + t.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<int> chosen;
    for (int k = 0; k < 1 + data[0] % 3; k++)
        chosen.push_back(1 + (data[0] >> (2 + 2 * k)) % 8);
    std::string text((const char *)data + 1, size - 1);
    FILE *fp = text.empty() ? fopen("/dev/null", "r") : fmemopen(&text[0], text.size(), "r");
    if (fp == NULL)
        abort();
    std::string copy = text;
    if (copy.compare(0, 3, "\xef\xbb\xbf") == 0) /* a byte-order mark opens no line */
        copy.erase(0, 3);
    columnfile in(fp);
    if (in.header() != 0)
        abort();
    in.choose(chosen);

    size_t pos = 0;
    long line = 0;
    int last = 0;
    for (int c : chosen)
        last = c > last ? c : last;
    for (;;) {
        double v[3];
        int r = in.next(v);
        if (r == READ_FIELDS) {
            in.choose(chosen);
            continue;
        }
        /* The next line that is data or blank, as the plain reading sees it. */
        std::string l;
        std::vector<std::string> t;
        bool found = false;
        while (pos < copy.size()) {
            size_t nl = copy.find('\n', pos);
            size_t end = nl == std::string::npos ? copy.size() : nl;
            l = copy.substr(pos, end - pos);
            pos = end + 1;
            line++;
            t = tokens(l);
            if (t.empty() || (t[0][0] != '#' && t[0][0] != '@' && t[0][0] != '&')) {
                found = true;
                break;
            }
        }
        if (!found) {
            if (r != READ_END)
                abort();
            break;
        }
        if (in.line() != line)
            abort();
        if (t.empty()) {
            if (r != READ_BLANK)
                abort();
            continue;
        }
        int bad = 0;
        double want[9];
        for (int c = 1; c <= last && c <= (int)t.size() && bad == 0; c++) {
            bool used = false;
            for (int ch : chosen)
                used = used || ch == c;
            if (used && !number(t[(size_t)c - 1], &want[c]))
                bad = c;
        }
        if (bad != 0) {
            if (r != READ_NOTNUMBER || in.badcolumn() != bad)
                abort();
        } else if ((int)t.size() < last) {
            if (r != READ_SHORT || in.found() != (int)t.size())
                abort();
        } else {
            if (r != (int)chosen.size())
                abort();
            for (size_t k = 0; k < chosen.size(); k++)
                if (memcmp(&v[k], &want[chosen[k]], sizeof(double)) != 0)
                    abort();
        }
    }
    fclose(fp);
    return 0;
}
