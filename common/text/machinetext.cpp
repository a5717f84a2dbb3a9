#include "text/machinetext.h"

#include <charconv>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

template <class T> static std::string shortestof(T v)
{
    char buf[64];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);

    return std::string(buf, r.ptr);
}

std::string shortest(double v)
{
    return shortestof(v);
}

std::string machinenumber(double v, const char *none)
{
    return isfinite(v) ? shortest(v) : none;
}

/* The 12 significant digits nearest a finite v, correctly rounded, then
 * the shortest decimal of the double nearest them. A long double below the
 * range of doubles has no such double: the long double nearest them. */
template <class T> static std::string twelvedigits(T v)
{
    char buf[64];
    std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 11);
    double d;

    if (std::from_chars(buf, r.ptr, d).ec == std::errc())
        return shortest(d);
    *r.ptr = '\0';
    return shortestof(strtold(buf, nullptr));
}

std::string computednumber(double v, const char *none)
{
    return isfinite(v) ? twelvedigits(v) : none;
}

std::string widenumber(long double v, const char *none)
{
    if (!isfinite(v) || fabsl(v) > DBL_MAX)
        return none;
    return twelvedigits(v);
}

/* The length of the UTF-8 sequence at s, or 0 when it is not one. */
static int utf8length(const unsigned char *s)
{
    int n = s[0] < 0x80                    ? 1
            : s[0] >= 0xc2 && s[0] <= 0xdf ? 2
            : s[0] >= 0xe0 && s[0] <= 0xef ? 3
            : s[0] >= 0xf0 && s[0] <= 0xf4 ? 4
                                           : 0;

    for (int k = 1; k < n; k++)
        if ((s[k] & 0xc0) != 0x80)
            return 0;
    /* Overlong forms, surrogates and code points above U+10FFFF. */
    if ((s[0] == 0xe0 && s[1] < 0xa0) || (s[0] == 0xed && s[1] > 0x9f) ||
        (s[0] == 0xf0 && s[1] < 0x90) || (s[0] == 0xf4 && s[1] > 0x8f))
        return 0;
    return n;
}

std::string jsonstring(const char *s)
{
    std::string out = "\"";
    const unsigned char *p = (const unsigned char *)s;

    while (*p != '\0') {
        int n = utf8length(p);
        char esc[8];

        if (n == 0) {
            out += "\\ufffd";
            p++;
        } else if (*p == '"' || *p == '\\') {
            out += '\\';
            out += (char)*p++;
        } else if (*p < 0x20) {
            snprintf(esc, sizeof esc, "\\u%04x", *p++);
            out += esc;
        } else {
            out.append((const char *)p, (size_t)n);
            p += n;
        }
    }
    return out + "\"";
}
