/*
 * Builds an escaped copy of a name in one pass, byte by byte.
 */
#include "text/nametext.h"

#include <stdio.h>

std::string nametext(std::string_view name)
{
    std::string out;

    out.reserve(name.size());
    for (char c : name) {
        // Where char is signed, bytes from 0x80 would be negative and fail the 0x20 test.
        const unsigned char u = (unsigned char)c;

        if (u >= 0x20 && u != 0x7f)
            out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else {
            // Holds backslash, three digits and NUL: 0x7f gives \177.
            char octal[5];

            snprintf(octal, sizeof octal, "\\%03o", u);
            out += octal;
        }
    }
    return out;
}
