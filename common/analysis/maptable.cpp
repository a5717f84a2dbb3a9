#include "analysis/maptable.h"

#include <stddef.h>

double ramachandran(double angle)
{
    return angle > 180.0 ? angle - 360.0 : angle;
}

void mergemap(std::vector<maprow> &table, const std::vector<maprow> &rows, struct mapminimum *min,
              char *marks)
{
    for (size_t k = 0; k < table.size(); k++) {
        const maprow &r = rows[k];
        char mark = ' ';

        if (table[k].energy > r.energy) {
            table[k].phi = r.phi;
            table[k].psi = r.psi;
            table[k].energy = r.energy;
            table[k].fourth = r.fourth;
            mark = '+';
            if (min->energy > r.energy) {
                *min = {r.energy, r.phi, r.psi, r.fourth};
                mark = 'M';
            }
        }
        if (marks != NULL)
            marks[k] = mark;
    }
}
