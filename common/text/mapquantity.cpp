/*
 * Parses a map's column line into a quantity and temperature, writes such lines back, and settles
 * the temperature for weighing. A temperature of 0 means unknown throughout, so a line written
 * without "at T K" reads back as unknown. weighingtemperature decides from those parsed fields
 * whether the caller's temperature stands, is replaced or is refused.
 */
#include "text/mapquantity.h"

#include <math.h>

#include <vector>

#include "analysis/util.h"
#include "text/linereader.h"

/* A temperature written in a column line: a number above 0, else 0. */
static double temperatureof(const std::string &word)
{
    double t;

    return wordnumber(word, &t) && isfinite(t) && t > 0.0 ? t : 0.0;
}

mapquantity readquantity(const char *columnline)
{
    const std::vector<std::string> w = wordsof(columnline);
    mapquantity q;

    if (w.size() < 3 || (w[2] != "F" && w[2] != "dF"))
        return q;
    q.free = w[2] == "F";
    q.error = !q.free;
    // The match is exact: "phi psi F at 300", five words, stays a free energy with t 0.
    if (w.size() == 6 && w[3] == "at" && w[5] == "K")
        q.t = temperatureof(w[4]);
    return q;
}

std::string quantitytext(const mapquantity &q)
{
    if (!q.free && !q.error)
        return "energy";
    const std::string what = q.free ? "free energy" : "standard error of the free energy";
    return q.t > 0.0 ? what + format(" at %g K", q.t) : what;
}

std::string freeenergycolumns(double t)
{
    return t > 0.0 ? format("phi psi F at %g K", t) : "phi psi F";
}

std::string errorcolumns(double t)
{
    return t > 0.0 ? format("phi psi dF at %g K", t) : "phi psi dF";
}

failure weighingtemperature(const char *map, const mapquantity &q, bool given, bool range,
                            double *t, failure *note)
{
    *note = {};
    if (!q.free)
        return {};
    // Tested before the fallback below, which would otherwise accept a range with only a note.
    if (q.t == 0.0 && range)
        return {"free energies at an unknown temperature give populations at one temperature "
                "only, not at a range of them",
                0, map};
    if (q.t == 0.0) {
        *note = {format("free energies at an unknown temperature, taken as at %g K", *t), 0, map};
        return {};
    }
    // At 300 K the tolerance is 3e-7 K. Without -T, a single *t is not compared, only replaced.
    if (range || (given && fabs(*t - q.t) > 1e-9 * q.t))
        return {format("free energies at %g K give populations at %g K only; reweight the "
                       "samples to another temperature (samplemap --energy)",
                       q.t, q.t),
                0, map};
    *t = q.t;
    return {};
}
