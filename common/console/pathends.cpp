/*
 * Turns the text FROM:TO into two ends and joins them by a path over an analysed map. pathendsarg
 * checks the form alone, without a map; pathbetween takes the ends it filled, checks basin numbers
 * against the analysis and hands the two minima to findpath.
 */
#include "console/pathends.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "console/cmdline.h"
#include "files/complain.h"

namespace
{

bool isnumberword(const std::string &word, double *v)
{
    return !word.empty() && numberarg(word.c_str(), v) == 0 && isfinite(*v);
}

/* A basin number is a whole number from 1 written in digits only. */
bool readend(const std::string &text, struct pathend *end)
{
    // A comma decides the kind: "3" is a basin, "-60,45" is phi -60 and psi 45. Only the fields of
    // that kind are set.
    const size_t comma = text.find(',');

    end->text = text;
    end->angles = comma != std::string::npos;
    if (end->angles)
        return isnumberword(text.substr(0, comma), &end->phi) &&
               isnumberword(text.substr(comma + 1), &end->psi);
    // Nine digits at most, so that atol cannot overflow even a 32-bit long.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    end->basin = atol(text.c_str());
    return end->basin >= 1;
}

} // namespace

int pathendsarg(const char *text, struct pathend ends[2])
{
    const char *colon = strchr(text, ':');

    if (colon == NULL || strchr(colon + 1, ':') != NULL) {
        complain(text, 0, "a path is FROM:TO, each a basin number or PHI,PSI");
        return 1;
    }
    // An empty side, as in ":5", becomes an empty string, which readend refuses.
    const std::string part[2] = {std::string(text, (size_t)(colon - text)), colon + 1};
    for (int k = 0; k < 2; k++)
        if (!readend(part[k], &ends[k])) {
            complain(part[k].c_str(), 0, "not a basin number (1, 2, ...) or PHI,PSI");
            return 1;
        }
    return 0;
}

failure pathbetween(const struct basinanalysis &a, const struct pathend ends[2],
                    std::vector<size_t> *path)
{
    size_t minimum[2];

    for (int k = 0; k < 2; k++) {
        const struct pathend &e = ends[k];

        // readend lets no basin below 1 through, so neither the cast nor the - 1 below can wrap.
        if (!e.angles && (size_t)e.basin > a.basins.size())
            return {"no such basin: the map has " + std::to_string(a.basins.size()), 0, e.text};
        // Numbers as written count from 1, those in cells from 0: "3" means a.basins[2].
        const size_t basin =
            e.angles ? (size_t)a.cells[nearestcell(a, e.phi, e.psi)].basin : (size_t)e.basin - 1;
        minimum[k] = a.basins[basin].minimum;
    }
    if (!findpath(a, minimum[0], minimum[1], path))
        return {"no path from " + ends[0].text + " to " + ends[1].text +
                ": they are not connected"};
    return {};
}
