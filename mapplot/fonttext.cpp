/*
 * Sums per-byte advances from one fixed table, so that a line can be measured, or cut to a width,
 * without loading a font.
 */
#include "fonttext.h"

#include <string.h>

/* The advance widths of DejaVu Sans, in thousandths of the font size, of
 * the characters from " " to "~". */
static const short ADVANCE[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};

static double advance(unsigned char c, double size)
{
    // Keeps the index inside the 95 entries; a UTF-8 character comes here byte by byte, so a
    // two-byte one counts as two "?".
    if (c < 32 || c > 126)
        c = '?';
    return ADVANCE[c - 32] * size / 1000.0;
}

double textwidth(const char *s, double size)
{
    double w = 0.0;

    for (; *s != '\0'; s++)
        w += advance((unsigned char)*s, size);
    return w;
}

const char PLUSMINUS[] = "\xc2\xb1";

double madetextwidth(const char *s, double size)
{
    const size_t n = strlen(PLUSMINUS);
    double w = 0.0;

    // Measured bytewise, the sign would take two "?", 1.062 em instead of 0.838.
    for (const char *at; (at = strstr(s, PLUSMINUS)) != NULL; s = at + n)
        w += textwidth(std::string(s, (size_t)(at - s)).c_str(), size) + advance('+', size);
    return w + textwidth(s, size);
}

std::string fittext(const char *s, double size, double room)
{
    if (textwidth(s, size) <= room)
        return s;
    const double dots = textwidth("...", size);
    double w = 0.0;
    size_t n = 0;

    // The dots' width is held back at each step; where room is less than that, n stays 0 and "..."
    // alone is returned, wider than room.
    while (s[n] != '\0' && w + advance((unsigned char)s[n], size) + dots <= room)
        w += advance((unsigned char)s[n++], size);
    return std::string(s, n) + "...";
}
