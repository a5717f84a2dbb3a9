#include "files/mapwriter.h"

#include "text/fixedtext.h"

/* How close, in degrees, every angle written must read back to its value. */
static const double ANGLE_WITHIN = 1e-6;

/* A value that repeats the one before is checked once: the rows of a grid
 * repeat their phi along each row. */
int angledecimals(const std::vector<double> &angles)
{
    std::vector<std::pair<double, double>> pairs;

    for (size_t k = 0; k < angles.size(); k++)
        if (k == 0 || angles[k] != angles[k - 1])
            pairs.emplace_back(angles[k], angles[k]);
    return fewestdecimals(pairs, ANGLEDECIMALS_MAX, ANGLE_WITHIN);
}

/* + 0.0 writes -0 as 0, the zero every program reads alike. */
static double signedzero(double v)
{
    return v + 0.0;
}

void writemap(FILE *fp, std::string_view title, std::string_view names,
              const std::vector<mappoint> &points)
{
    std::vector<double> angles;

    angles.reserve(2 * points.size());
    for (const mappoint &p : points)
        angles.push_back(p.phi);
    for (const mappoint &p : points)
        angles.push_back(p.psi);
    const int d = angledecimals(angles);

    linebuf(fp).str(title).endline();
    linebuf(fp).str(names).endline();
    linebuf row(fp, linebuf::BLOCKS);
    fixedcolumn phi(0, d);
    for (const mappoint &p : points) {
        row.fixed(phi, signedzero(p.phi)).str(" ").fixed(signedzero(p.psi), 0, d).str(" ");
        row.fixed(signedzero(p.energy), 0, 6).endline();
    }
}

void writeprofile(FILE *fp, std::string_view info, const std::vector<profilepoint> &points)
{
    std::vector<double> angles;

    angles.reserve(points.size());
    for (const profilepoint &p : points)
        angles.push_back(p.angle);
    const int d = angledecimals(angles);

    linebuf(fp).str(info).endline();
    linebuf row(fp, linebuf::BLOCKS);
    for (size_t k = 0; k < points.size(); k++) {
        row.str("b").integer((long)k + 1).str(" ").fixed(signedzero(points[k].angle), 0, d);
        row.str(" ").fixed(signedzero(points[k].energy), 0, 6).endline();
    }
}
