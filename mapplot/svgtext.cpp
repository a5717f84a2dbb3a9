#include "svgtext.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "fonttext.h"

/* The text of v as "%.Pf", by the library's writer of exact numbers:
 * printf's own conversion of a double takes over a thousand instructions,
 * which for the hundred numbers of the frame came to 5 % of a run on a
 * 10-degree map. */
numbertext decimals(double v, int precision)
{
    numbertext n;

    n.text[fixedtext(n.text, v, 0, precision)] = '\0';
    return n;
}

percenttext percentof(double p)
{
    percenttext t;
    char digits[16];

    snprintf(digits, sizeof digits, "%.2g", p);
    // From 99.5 up, two digits print as 1e+02, so an exponent stands for 100; small values that
    // would also print one are caught first.
    if (p < 0.01)
        snprintf(t.text, sizeof t.text, "< 0.01 %%");
    else
        snprintf(t.text, sizeof t.text, "%s %%", strchr(digits, 'e') != NULL ? "100" : digits);
    return t;
}

/* The decimal place of the last digit an error se > 0 is written to: the
 * second significant digit where the first is 1, else the first; an error
 * that rounds up to a power of ten (0.96 to 1) begins with 1 and takes
 * two. Negative for tens. */
static int errorplace(double se)
{
    char e[32];

    snprintf(e, sizeof e, "%.1e", se);
    if (e[0] == '1')
        return 1 - atoi(strchr(e, 'e') + 1);
    snprintf(e, sizeof e, "%.0e", se);
    return (e[0] == '1' ? 1 : 0) - atoi(strchr(e, 'e') + 1);
}

/* v to the decimal place: "%.Pf", or for tens and beyond rounded to them. */
static std::string toplace(double v, int place)
{
    char t[32];

    if (place >= 0)
        snprintf(t, sizeof t, "%.*f", place, v);
    else {
        const double unit = pow(10.0, -place);
        snprintf(t, sizeof t, "%.0f", nearbyint(v / unit) * unit);
    }
    return t;
}

estimatetext percentwitherror(double p, double se)
{
    estimatetext t;
    std::string s;

    if (se == 0.0 && p == 0.0) {
        s = std::string("0 ") + PLUSMINUS + " 0 %"; /* not "< 0.01": none in every block */
    } else if (se == 0.0) {
        std::string plain = percentof(p).text;
        s = plain.substr(0, plain.size() - 2) + " " + PLUSMINUS + " 0 %";
    } else {
        const int place = std::min(errorplace(se), 2);
        s = toplace(p, place) + " " + PLUSMINUS + " " + toplace(se, place) + " %";
    }
    snprintf(t.text, sizeof t.text, "%s", s.c_str());
    return t;
}

std::string populationtext(double p, double se)
{
    return isnan(se) ? percentof(p).text : percentwitherror(p, se).text;
}

const char *filepart(const char *path)
{
    const char *slash = strrchr(path, '/');

    return slash != NULL && slash[1] != '\0' ? slash + 1 : path;
}

void putxmltext(FILE *fp, const char *s)
{
    // run marks the first byte not yet written: a<b goes out as a, then the entity, then b at the
    // final NUL.
    for (const char *run = s;; s++) {
        unsigned char c = (unsigned char)*s;

        if (c >= 32 && c <= 126 && c != '&' && c != '<' && c != '>')
            continue;
        fwrite(run, 1, (size_t)(s - run), fp);
        if (c == '\0')
            return;
        fputs(c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "?", fp);
        run = s + 1;
    }
}

void putlabeltext(FILE *fp, const char *s)
{
    const size_t n = strlen(PLUSMINUS);

    for (const char *at; (at = strstr(s, PLUSMINUS)) != NULL; s = at + n) {
        putxmltext(fp, std::string(s, (size_t)(at - s)).c_str());
        fputs("&#177;", fp);
    }
    putxmltext(fp, s);
}

double tickstep(double range)
{
    // A range of 37 exceeds 10 and 20 but fits 50, giving steps of 5; the result is never below 1.
    for (double s = 1.0;; s *= 10.0) {
        if (range <= 10.0 * s)
            return s;
        if (range <= 20.0 * s)
            return 2.0 * s;
        if (range <= 50.0 * s)
            return 5.0 * s;
    }
}

int stepplaces(double step)
{
    return step >= 1.0 ? 0 : (int)ceil(-log10(step) - 1e-9);
}

std::string steptext(double v, double step)
{
    const int places = stepplaces(step);
    std::string t = decimals(v, places).text;

    if (places > 0) {
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.')
            t.pop_back();
    }
    return t;
}

double scaledby(double a, double b, double c)
{
    const double ab = a * b;

    return isfinite(ab) ? ab / c : a * (b / c);
}

const char AXISBEYOND[] = "energies span more than a picture can draw";

void putenergyticks(FILE *fp, int left, int bottom, int height, double top, double step)
{
    /* Within a billionth of a step of the top, a tick is the top's: the
     * count of steps, not their sum, so that a top near the largest double
     * ends the ticks too. */
    const long last = (long)floor(top / step + 1e-9);

    for (long k = 0; k <= last; k++) {
        const double e = k * step, y = bottom - scaledby(height, e, top);

        fprintf(fp,
                "<line x1=\"%d\" y1=\"%s\" x2=\"%d\" y2=\"%s\" stroke=\"#000000\"/>\n"
                "<text x=\"%d\" y=\"%s\" font-size=\"12\" text-anchor=\"end\">%s</text>\n",
                left - 6, decimals(y, 1).text, left, decimals(y, 1).text, left - 9,
                decimals(y + 4, 1).text, steptext(e, step).c_str());
    }
}

const char *abovetheminimum(bool free, bool capital)
{
    static const char *const texts[2][2] = {
        {"energy above the minimum", "Energy above the minimum"},
        {"free energy above the minimum", "Free energy above the minimum"}};

    return texts[free][capital];
}

void colourtext(const colourstop &c, char *out)
{
    const int rgb[3] = {c.r, c.g, c.b};

    out[0] = '#';
    for (int k = 0; k < 3; k++) {
        out[1 + 2 * k] = "0123456789abcdef"[rgb[k] >> 4 & 15];
        out[2 + 2 * k] = "0123456789abcdef"[rgb[k] & 15];
    }
    out[7] = '\0';
}
