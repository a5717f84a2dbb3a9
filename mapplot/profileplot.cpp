#include "profileplot.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "analysis/angles.h"
#include "analysis/capacity.h"
#include "analysis/thermal.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "fonttext.h"
#include "svgtext.h"
#include "text/fastscan.h"
#include "text/linereader.h"

/* Picture layout in pixels: the plot shows 1.5 pixels per degree. */
static const int WIDTH = 780, HEIGHT = 440;
static const int LEFT = 80, TOP = 60, PLOTW = 540, PLOTH = 300;
static const int KEYX = 640;
/* The room of the heading and the line under it, cut to fit. */
static const int HEADROOM = WIDTH - LEFT - 20;

/* The angle in (-180, 180]. */
static double wrapped(double angle)
{
    double a = fmod(angle, 360.0);

    // fmod keeps the sign of its first argument and leaves a value between -360 and 360, so one
    // turn at most is missing: 190 becomes -170 and -190 becomes 170. Both -180 and 180 end as
    // 180, so one direction never has two angles.
    if (a > 180.0)
        a -= 360.0;
    else if (a <= -180.0)
        a += 360.0;
    return a;
}

/* The records of the profile after its information line, as torsionpop
 * reads them. Returns 0, or 1 after a message. */
static int readprofile(const char *name, std::string *info, std::vector<curvepoint> *points)
{
    FILE *fp = argopen(name);
    char line[LINELENGTH];
    std::vector<double> v;

    if (fp == NULL)
        return 1;
    /* The first line read up to its newline whatever bytes it holds, a NUL
     * among them, as torsionpop reads it; its text up to a carriage return
     * or a NUL, at most LINELENGTH - 1 characters. */
    size_t n = 0;
    for (int c; (c = getc(fp)) != EOF && c != '\n';)
        if (n + 1 < sizeof line)
            line[n++] = (char)c;
    line[n] = '\0';
    line[strcspn(line, "\r")] = '\0';
    *info = line;
    if (scanrecords(fp, true, MAXPOINTS, v) != 0) {
        readerror(name, fp);
        fileclose(name, fp);
        return 1;
    }
    if (fileclose(name, fp) != 0)
        return 1;
    if (v.size() > 2 * (size_t)MAXPOINTS) {
        complain(name, 0, "more than %d points; profile refused", MAXPOINTS);
        return 1;
    }
    if (v.empty()) {
        complain(name, 0,
                 "no records \"label angle energy\" after the first line: not a torsion profile");
        return 1;
    }
    for (size_t i = 0; i < v.size(); i += 2) {
        if (!isfinite(v[i]) || !isfinite(v[i + 1])) {
            complain(name, 0, "point %zu: an angle or an energy that is not finite", i / 2 + 1);
            return 1;
        }
        points->push_back({wrapped(v[i]), v[i + 1]});
    }
    return 0;
}

/* The trans and gauche populations in percent, the points weighed in the
 * order of the file as torsionpop weighs them. */
static void populations(const std::vector<curvepoint> &points, double emin, profilemodel *model)
{
    const double rt = thermalenergy(model->t);
    double z = 0.0, trans = 0.0;

    for (const curvepoint &p : points) {
        const double w = boltzmann(p.energy, emin, rt);

        z += w;
        if (fabs(p.angle) > TRANSLIMIT)
            trans += w;
    }
    model->trans = 100.0 * trans / z;
    model->gauche = 100.0 * (z - trans) / z;
}

int modelprofile(const char *name, double t, profilemodel *model)
{
    std::vector<curvepoint> points;

    if (readprofile(name, &model->info, &points) != 0)
        return 1;
    double emin = points[0].energy, emax = points[0].energy;
    for (const curvepoint &p : points) {
        emin = fmin(emin, p.energy);
        emax = fmax(emax, p.energy);
    }
    /* The axis from 0 to the first tick at or above the highest point,
     * which may lie beyond a double though the span does not. */
    const double span = emax - emin;
    if (isfinite(span)) {
        model->step = tickstep(fmax(span, 1.0));
        model->top = model->step * ceil(span / model->step);
    }
    if (!isfinite(span) || !isfinite(model->top)) {
        complain(name, 0, "%s", AXISBEYOND);
        return 1;
    }
    if (model->top <= 0.0)
        model->top = model->step;
    model->t = t;
    populations(points, emin, model);
    for (curvepoint &p : points)
        p.energy -= emin;
    std::stable_sort(points.begin(), points.end(),
                     [](const curvepoint &a, const curvepoint &b) { return a.angle < b.angle; });
    /* The curve joins the last point to the first across 180. */
    const curvepoint &first = points.front(), &last = points.back();
    model->edge = last.energy + scaledby(first.energy - last.energy, 180.0 - last.angle,
                                         first.angle + 360.0 - last.angle);
    model->points = std::move(points);
    return 0;
}

// From -180 at x = 80 through 0 at 350 to 180 at 620.
static double xof(double angle)
{
    return LEFT + PLOTW * (angle + 180.0) / 360.0;
}

static double yof(const profilemodel &model, double energy)
{
    return TOP + PLOTH - scaledby(PLOTH, energy, model.top);
}

/* The trans region, the frame and the curve over them. */
static void putcurve(FILE *fp, const profilemodel &model)
{
    fprintf(fp,
            "<rect id=\"trans-low\" x=\"%d\" y=\"%d\" width=\"%s\" height=\"%d\" "
            "fill=\"#e3f2fd\"/>\n"
            "<rect id=\"trans-high\" x=\"%s\" y=\"%d\" width=\"%s\" height=\"%d\" "
            "fill=\"#e3f2fd\"/>\n",
            LEFT, TOP, decimals(xof(-TRANSLIMIT) - LEFT, 1).text, PLOTH,
            decimals(xof(TRANSLIMIT), 1).text, TOP,
            decimals(LEFT + PLOTW - xof(TRANSLIMIT), 1).text, PLOTH);
    fprintf(fp,
            "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" "
            "stroke=\"#000000\" stroke-width=\"0.7\"/>\n",
            LEFT, TOP, PLOTW, PLOTH);
    fprintf(fp,
            "<path id=\"profile\" fill=\"none\" stroke=\"#d81b60\" stroke-width=\"1.6\" "
            "stroke-linejoin=\"round\" d=\"M%d %s",
            LEFT, decimals(yof(model, model.edge), 2).text);
    for (const curvepoint &p : model.points)
        fprintf(fp, "L%s %s", decimals(xof(p.angle), 2).text,
                decimals(yof(model, p.energy), 2).text);
    fprintf(fp, "L%d %s\"/>\n", LEFT + PLOTW, decimals(yof(model, model.edge), 2).text);
}

/* The angle axis every 60 degrees, the energy axis every step. */
static void putprofileaxes(FILE *fp, const profilemodel &model)
{
    const int bottom = TOP + PLOTH;

    for (int a = -180; a <= 180; a += 60)
        fprintf(fp,
                "<line x1=\"%s\" y1=\"%d\" x2=\"%s\" y2=\"%d\" stroke=\"#000000\"/>\n"
                "<text x=\"%s\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\">%d</text>\n",
                decimals(xof(a), 1).text, bottom, decimals(xof(a), 1).text, bottom + 6,
                decimals(xof(a), 1).text, bottom + 20, a);
    putenergyticks(fp, LEFT, TOP + PLOTH, PLOTH, model.top, model.step);
    // The rotation names the label's own anchor as its centre; without it the text would turn
    // about the picture's origin and leave its place.
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\">"
            "torsion angle (degrees)</text>\n"
            "<text x=\"%d\" y=\"%d\" font-size=\"13\" text-anchor=\"middle\" "
            "transform=\"rotate(-90 %d %d)\">energy above the lowest point (kcal/mol)</text>\n",
            LEFT + PLOTW / 2, bottom + 40, LEFT - 45, TOP + PLOTH / 2, LEFT - 45, TOP + PLOTH / 2);
}

/* The populations beside the plot, the key of the shading first. */
static void putpopulations(FILE *fp, const profilemodel &model)
{
    fprintf(fp,
            "<text x=\"%d\" y=\"%d\" font-size=\"12\">T = %s K</text>\n"
            "<rect x=\"%d\" y=\"%d\" width=\"12\" height=\"12\" fill=\"#e3f2fd\" "
            "stroke=\"#000000\" stroke-width=\"0.5\"/>\n"
            "<text id=\"trans\" x=\"%d\" y=\"%d\" font-size=\"12\">trans %s %%</text>\n"
            "<text id=\"gauche\" x=\"%d\" y=\"%d\" font-size=\"12\">gauche %s %%</text>\n",
            KEYX, TOP + 12, decimals(model.t, 1).text, KEYX, TOP + 22, KEYX + 16, TOP + 32,
            decimals(model.trans, 1).text, KEYX + 16, TOP + 52, decimals(model.gauche, 1).text);
}

void putprofilesvg(FILE *fp, const char *path, const profilemodel &model)
{
    const char *name = filepart(path);

    fprintf(
        fp,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
        "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, sans-serif\">\n<title>Torsion profile: ",
        WIDTH, HEIGHT, WIDTH, HEIGHT);
    putxmltext(fp, name);
    fprintf(fp,
            "</title>\n<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n"
            "<text x=\"%d\" y=\"24\" font-size=\"16\">",
            WIDTH, HEIGHT, LEFT);
    // The text is cut to the room before putxmltext writes it, so the width is measured on the
    // characters as read; the title element above takes the name uncut.
    putxmltext(fp,
               fittext(("Torsion profile: " + std::string(name)).c_str(), 16, HEADROOM).c_str());
    fprintf(fp, "</text>\n<text x=\"%d\" y=\"42\" font-size=\"12\" fill=\"#555555\">", LEFT);
    putxmltext(fp, fittext(model.info.c_str(), 12, HEADROOM).c_str());
    fputs("</text>\n", fp);
    putcurve(fp, model);
    putprofileaxes(fp, model);
    putpopulations(fp, model);
    fputs("</svg>\n", fp);
}

int profilepicture(const char *name, const char *out, enum picturetype type, double scale, double t)
{
    profilemodel model;

    if (modelprofile(name, t, &model) != 0)
        return 1;
    // The model is complete before the output is opened, so a refused profile leaves the output
    // untouched. The callback may hold references to locals because writepicture calls it before
    // returning.
    return writepicture(out, type, scale, [&](FILE *fp) { putprofilesvg(fp, name, model); });
}
