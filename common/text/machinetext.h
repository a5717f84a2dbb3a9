#ifndef MACHINETEXT_H
#define MACHINETEXT_H

#include <string>

/* The shortest decimal that reads back as the same number, for output that
 * other programs read: "280", "-29.32", "1e+308"; "nan", "inf" and "-inf"
 * for values that are not finite. */
std::string shortest(double v);
/* A wider result goes through widenumber: the programs that read these
 * outputs read doubles, and would take a number beyond one for inf. */
std::string shortest(long double v) = delete;
/* shortest(v) for a finite v; none ("null" in JSON, "" in CSV) otherwise:
 * for a number read from an input, written as it was read. */
std::string machinenumber(double v, const char *none);
/* For a number computed from the input: v rounded to 12 significant digits,
 * written as the shortest decimal that reads back to the double of that
 * rounding, so that the last bits of rounding error are not written
 * ("0.39", not "0.39000000000000057"); none where v is not finite. */
std::string computednumber(double v, const char *none);
/* The same for a result computed in wider arithmetic: none where v is not
 * finite or lies beyond the largest double (a reader of doubles would take
 * it for inf), else v rounded to 12 significant digits as above. */
std::string widenumber(long double v, const char *none);

/* Text as a JSON string, quotes included: quote, backslash and control
 * characters escaped, bytes that are not UTF-8 given as U+FFFD. */
std::string jsonstring(const char *s);

#endif
