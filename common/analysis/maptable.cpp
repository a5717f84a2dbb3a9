/*
 * Folds a further map into the running table in place, while the overall minimum follows.
 */
#include "analysis/maptable.h"

#include <stddef.h>

void mergemap(std::vector<maprow> &table, const std::vector<maprow> &rows, struct mapminimum *min,
              char *marks)
{
    // rows, and marks unless NULL, must hold at least n entries.
    const size_t n = table.size();

    for (size_t k = 0; k < n; k++) {
        maprow &t = table[k];
        const maprow &r = rows[k];
        char mark = ' ';

        if (t.energy > r.energy) {
            t.phi = r.phi;
            t.psi = r.psi;
            t.energy = r.energy;
            t.fourth = r.fourth;
            mark = '+';
            // With the minimum at 1.0, replacing 5.0 by 3.0 leaves '+'.
            if (min->energy > r.energy) {
                *min = {r.energy, r.phi, r.psi, r.fourth};
                mark = 'M';
            }
        }
        if (marks != NULL)
            marks[k] = mark;
    }
}
