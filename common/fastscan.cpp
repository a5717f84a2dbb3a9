/*
 * Converts white-space separated words to doubles, with a direct way for plain decimals and sscanf
 * for the rest. scanreals cuts out a word and plainnumber decides whether from_chars may have it;
 * the first word that fails sends all the remaining text to scanrest, whose count ends the call.
 */
#include "fastscan.h"

#include <stdio.h>

#include <charconv>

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
        const char *end;
        double v;

        while (space(*p))
            p++;
        if (*p == '\0')
            return got == 0 ? EOF : got;
        for (end = p; *end != '\0' && !space(*end); end++)
            ;
        if (plainnumber(p, end)) {
            // from_chars takes no leading plus, so it is skipped; plainnumber lets through one
            // sign at most, so +-5 cannot pass as -5.
            std::from_chars_result r = std::from_chars(*p == '+' ? p + 1 : p, end, v);

            // A value such as 1e999 has the right form but is out of range, and goes on to sscanf.
            if (r.ec == std::errc() && r.ptr == end) {
                values[got++] = v;
                p = end;
                continue;
            }
        }
        // For "1 2x 3" and n = 3, the 1 is stored above; sscanf then starts at 2x, stores 2 and
        // stops at the x, giving 1 + 1 = 2.
        int rest = scanrest(p, values + got, n - got);
        return rest == EOF ? (got == 0 ? EOF : got) : got + rest;
    }
    return got;
}
