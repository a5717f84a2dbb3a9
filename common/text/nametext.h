#ifndef NAMETEXT_H
#define NAMETEXT_H

#include <string>
#include <string_view>

/* A name (of a file, say) as it is written within a line of an output that
 * other programs read line by line: each control character (a byte below
 * 0x20, or 0x7f) as a C escape, \n, \t or \r, or \ooo in octal for the
 * others, so that the name cannot end the line or hide in it. Every other
 * byte stays as it is, a backslash too: a name without control characters
 * is written as it always was. */
std::string nametext(std::string_view name);

#endif
