/*
 * The room a line of text takes in the pictures' font, DejaVu Sans, and
 * lines cut to the room they have.
 */
#ifndef FONTTEXT_H
#define FONTTEXT_H

#include <string>

/* The width in pixels of s at the font size, from the font's advance
 * widths; a character outside printable ASCII counts as the "?" that
 * putxmltext writes for it. Kerning is left out: it narrows a line by a
 * pixel or two at most. */
double textwidth(const char *s, double size);

/* The UTF-8 of the plus-minus sign, which texts made here may hold (the
 * labels of populations with their errors); text from the files is never
 * measured as holding one. */
extern const char PLUSMINUS[];

/* The width of a text made here, as textwidth's but for the plus-minus
 * sign, as wide as "+" in DejaVu Sans. */
double madetextwidth(const char *s, double size);

/* s, or as much of it as fits in room pixels at the font size followed by
 * "...". */
std::string fittext(const char *s, double size, double room);

#endif
