#include "text/fastscan.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "text/linereader.h"

/* White space and digits as the C locale has them, which the programs
 * never leave. */
static inline bool space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

static inline bool digit(char c)
{
    return c >= '0' && c <= '9';
}

/* Whether [p, end) is all of [+-]?(D+(.D*)?|.D+)([eE][+-]?D+)? */
static bool plainnumber(const char *p, const char *end)
{
    bool digits = false;

    if (p < end && (*p == '+' || *p == '-'))
        p++;
    for (; p < end && digit(*p); p++)
        digits = true;
    if (p < end && *p == '.')
        for (p++; p < end && digit(*p); p++)
            digits = true;
    if (!digits)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        bool exponent = false;

        p++;
        if (p < end && (*p == '+' || *p == '-'))
            p++;
        for (; p < end && digit(*p); p++)
            exponent = true;
        if (!exponent)
            return false;
    }
    return p == end;
}

/* The next token of [p, end) after white space: returns its end and puts
 * its start in *start. A NUL byte ends it too. */
static const char *nexttoken(const char *p, const char *end, const char **start)
{
    while (p < end && space(*p))
        p++;
    *start = p;
    while (p < end && !space(*p) && *p != '\0')
        p++;
    return p;
}

/* Eight bytes of text at p as one number, the first byte lowest. */
static inline uint64_t eightbytes(const char *p)
{
    uint64_t w;

    memcpy(&w, p, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

/* How many of the eight bytes w holds are blanks before the first other
 * byte. */
static inline int leadingblanks(uint64_t w)
{
    uint64_t other = w ^ UINT64_C(0x2020202020202020);

    return other == 0 ? 8 : __builtin_ctzll(other) >> 3;
}

/* Skips white space, blanks eight at a time; within a line, the newline
 * that ends it is not skipped. The text must go on for LINEPAD bytes past
 * its NUL byte. */
static inline const char *skipspace(const char *p, bool withinline)
{
    int blanks;

    do {
        blanks = leadingblanks(eightbytes(p));
        p += blanks;
    } while (blanks == 8);
    while (space(*p) && !(withinline && *p == '\n'))
        p++;
    return p;
}

/* A number of at most 19 digits and no exponent, the form of nearly every
 * number in the files, is its digits as an integer over a power of ten.
 * When the integer is at most 2^53, it and the power (at most 10^19) are
 * doubles exactly and one division rounds correctly: the result is the
 * correctly rounded value, as the C library's. Converts such a number at p
 * when white space or a NUL byte follows it, and returns where it ends;
 * returns NULL for any other token. */
[[gnu::always_inline]] static inline const char *shortdecimal(const char *p, double *v)
{
    static const double POWER10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    bool negative = false;
    uint64_t n = 0; /* wraps past 19 digits, which are refused below */
    long digits, decimals = 0;
    const char *first;
    uint64_t d;

    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    for (first = p; (d = (unsigned char)*p - (uint64_t)'0') < 10; p++)
        n = n * 10 + d;
    digits = p - first;
    if (*p == '.') {
        for (first = ++p; (d = (unsigned char)*p - (uint64_t)'0') < 10; p++)
            n = n * 10 + d;
        decimals = p - first;
        digits += decimals;
    }
    /* 1 to 19 digits, at most 2^53, white space or the end after them */
    if ((unsigned long)(digits - 1) > 18 || n > (UINT64_C(1) << 53) || !(space(*p) || *p == '\0'))
        return nullptr;
    *v = (double)n / POWER10[decimals];
    if (negative)
        *v = -*v;
    return p;
}

/* Converts the plain decimal number [p, end) whole, or returns false to
 * leave the token to sscanf. Few numbers of the files get here: strtod,
 * and not std::from_chars, whose tables would make every program's
 * resident memory larger by some 80 KiB. */
static bool fastnumber(const char *p, const char *end, double *v)
{
    char *stop;
    double d;

    if (!plainnumber(p, end) || (d = strtod(p, &stop), stop != end))
        return false;
    *v = d;
    return true;
}

/* Converts the token at p, the text ending in a NUL byte, as fastnumber
 * does; returns its end, or NULL. */
[[gnu::always_inline]] static inline const char *fasttoken(const char *p, double *v)
{
    const char *end = shortdecimal(p, v);

    if (end != nullptr)
        return end;
    for (end = p; *end != '\0' && !space(*end); end++)
        ;
    return fastnumber(p, end, v) ? end : nullptr;
}

/* The C library for the rest of the text, from its k-th value on. */
static int scanrest(const char *p, double *v, int k)
{
    switch (k) {
    case 1:
        return sscanf(p, "%lf", &v[0]);
    case 2:
        return sscanf(p, "%lf%lf", &v[0], &v[1]);
    case 3:
        return sscanf(p, "%lf%lf%lf", &v[0], &v[1], &v[2]);
    case 4:
        return sscanf(p, "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3]);
    case 5:
        return sscanf(p, "%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4]);
    default:
        return sscanf(p, "%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    }
}

int scanreals(const char *text, double *values, int n)
{
    const char *p = text;
    int got = 0;

    while (got < n) {
        const char *after;

        p = skipspace(p, false);
        if (*p == '\0')
            return got == 0 ? EOF : got;
        if ((after = fasttoken(p, &values[got])) == nullptr) {
            int rest = scanrest(p, values + got, n - got);
            return rest == EOF ? (got == 0 ? EOF : got) : got + rest;
        }
        got++;
        p = after;
    }
    return got;
}

int scanline(const char *text, double *values, int n, const char **newline)
{
    const char *p = text;
    int got = 0;

    for (;;) {
        p = skipspace(p, true);
        if (got == n || *p == '\n')
            break;
        if ((p = shortdecimal(p, &values[got])) == nullptr)
            return 0;
        got++;
    }
    if (got == 0 || (*p != '\n' && (p = strchr(p, '\n')) == nullptr))
        return 0;
    *newline = p;
    return got;
}

int readrowwhole(linereader &in, double *values, int n)
{
    char *line;
    long len = in.next(&line);
    int r;

    if (len == WHOLELINE_ERROR)
        return READ_ERROR;
    if (len < 0)
        return READ_END;
    if ((r = scanreals(line, values, n)) != EOF)
        return r;
    for (long k = 0; k < len; k++)
        if (!space(line[k]))
            return 0;
    return READ_BLANK;
}

/* The loop itself, for what the fast path leaves: it reads exactly as the
 * programs' own loops over the file did. */
static int scanloop(FILE *fp, bool label, long limit, std::vector<double> &values)
{
    const int n = label ? 2 : 4;
    double v[4];

    for (long records = (long)values.size() / n; records <= limit; records++) {
        if ((label ? fscanf(fp, "%*s%lf%lf", &v[0], &v[1])
                   : fscanf(fp, "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3])) != n)
            break;
        values.insert(values.end(), v, v + n);
    }
    return ferror(fp) || errno == ENOMEM ? -1 : 0;
}

/* Where a record taken at the start of the text [text, end) must begin
 * its every token to be read whole: before the text's last white space,
 * past which a token may go on in the next block; anywhere in the rest of
 * the stream. */
static const char *tokenlimit(const char *text, const char *end, bool rest)
{
    const char *p = end;

    if (rest)
        return p;
    while (p > text && !space(p[-1]))
        p--;
    return p > text ? p - 1 : p;
}

enum recordend { TAKEN, LAST, MORE };

/* Takes the record at *p into v, moving *p past it, when its tokens all
 * begin before limit and the fast path reads them whole. Returns TAKEN;
 * MORE when a token begins at or past a limit before the text's end (the
 * stream goes on); LAST for a record the fast path leaves to the loop, or
 * at the stream's end. */
static recordend takerecord(const char **p, const char *textend, const char *limit, bool label,
                            double *v)
{
    const char *q = *p, *token;
    const int n = label ? 2 : 4;
    const recordend cut = limit < textend ? MORE : LAST;

    if (label) {
        q = skipspace(q, false);
        if (q >= limit)
            return cut;
        if ((q = nexttoken(q, textend, &token)) == token || (q < textend && *q == '\0'))
            return LAST;
    }
    for (int k = 0; k < n; k++) {
        q = skipspace(q, false);
        if (q >= limit)
            return cut;
        if ((q = fasttoken(q, &v[k])) == nullptr || (q < textend && *q == '\0'))
            return LAST;
    }
    *p = q;
    return TAKEN;
}

/* Whether [p, end) is white space only. */
static bool blank(const char *p, const char *end)
{
    for (; p < end; p++)
        if (!space(*p))
            return false;
    return true;
}

static int scanfast(FILE *fp, bool label, long limit, std::vector<double> &values)
{
    const int n = label ? 2 : 4;
    linereader in(fp);

    /* Room for every record the callers allow at once: the memory is only
     * touched as it is filled, and nothing is copied as the vector grows. */
    values.reserve(values.size() +
                   (size_t)n * (size_t)(limit >= 0 && limit < 65536 ? limit + 1 : 1));
    for (;;) {
        if (!in.more())
            return -1;
        const char *pos = in.text(), *textend = pos + in.waiting();
        const char *tokens = tokenlimit(pos, textend, in.ended());
        recordend r = LAST;
        double v[4];

        while ((long)values.size() / n <= limit &&
               (r = takerecord(&pos, textend, tokens, label, v)) == TAKEN)
            for (int k = 0; k < n; k++)
                values.push_back(v[k]);
        in.skipto(pos);
        if ((long)values.size() / n > limit)
            return 0;
        if (r == LAST)
            break;
    }
    /* A record the fast path leaves, or the end: the loop itself reads the
     * rest of the stream, unless nothing but white space is left. */
    while (!in.ended())
        if (!in.more())
            return -1;
    const char *pos = in.text(), *textend = pos + in.waiting();
    if (blank(pos, textend))
        return 0;
    FILE *rest = fmemopen((void *)pos, (size_t)(textend - pos), "r");
    int status, saved;

    status = rest == NULL ? -1 : scanloop(rest, label, limit, values);
    saved = errno;
    if (rest != NULL)
        fclose(rest);
    errno = saved;
    return status;
}

/* Memory that runs out is a failure to read, as it is for the loop. */
int scanrecords(FILE *fp, bool label, long limit, std::vector<double> &values)
{
    try {
        return scanfast(fp, label, limit, values);
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return -1;
    }
}

/* The token at p, which ends at white space, a NUL byte or end, as strtod
 * reads it whole; returns its end, or NULL when it is no number. */
static const char *columntoken(const char *p, const char *end, double *v)
{
    const char *after = shortdecimal(p, v), *stop;

    if (after != nullptr && (after == end || *after != '\0'))
        return after;
    for (stop = p; stop < end && !space(*stop); stop++)
        ;
    char *read;
    double d = strtod(p, &read);

    if (read != stop)
        return nullptr;
    *v = d;
    return stop;
}

int scancolumns(const char *text, const char *end, const int *slot, int last, double *values)
{
    const char *p = text;
    int column = 0;

    while (column < last) {
        p = skipspace(p, false);
        if (p >= end)
            break;
        if (slot[column] >= 0) {
            if ((p = columntoken(p, end, &values[slot[column]])) == nullptr)
                return -(column + 1);
        } else {
            while (p < end && !space(*p))
                p++;
        }
        column++;
    }
    return column;
}
