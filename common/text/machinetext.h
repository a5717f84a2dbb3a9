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
/* shortest(v) for a finite v; none ("null" in JSON, "" in CSV) otherwise. */
std::string machinenumber(double v, const char *none);
/* The same for a result computed in wider arithmetic: none where v is not
 * finite or lies beyond the largest double, else the shortest decimal of
 * the double when v is one, of v itself when it is not. */
std::string widenumber(long double v, const char *none);

/* Text as a JSON string, quotes included: quote, backslash and control
 * characters escaped, bytes that are not UTF-8 given as U+FFFD. */
std::string jsonstring(const char *s);

#endif
