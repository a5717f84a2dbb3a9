#ifndef UTIL_H
#define UTIL_H

#include <stdint.h>
#include <string.h>

#include <string>

/* The bits of a double, to tell values apart or to order them as the
 * numbers do: 0 and -0 differ. */
inline uint64_t bitsof(double x)
{
    uint64_t bits;

    memcpy(&bits, &x, sizeof bits);
    return bits;
}

/* The text that printf would write for fmt and the values, cut at 511
 * characters: for messages, which name files and columns as given. */
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
