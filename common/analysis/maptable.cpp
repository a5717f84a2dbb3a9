#include "analysis/maptable.h"

#include <stddef.h>

double ramachandran(double angle)
{
    return angle > 180.0 ? angle - 360.0 : angle;
}

void mergemap(struct maptable *t, const struct maptable *rows, struct mapminimum *min, char *marks)
{
    for (int k = 0; k < t->n; k++) {
        char mark = ' ';

        if (t->energy[k] > rows->energy[k]) {
            t->phi[k] = rows->phi[k];
            t->psi[k] = rows->psi[k];
            t->energy[k] = rows->energy[k];
            t->fourth[k] = rows->fourth[k];
            mark = '+';
            if (min->energy > rows->energy[k]) {
                min->energy = rows->energy[k];
                min->phi = rows->phi[k];
                min->psi = rows->psi[k];
                min->fourth = rows->fourth[k];
                mark = 'M';
            }
        }
        if (marks != NULL)
            marks[k] = mark;
    }
}
