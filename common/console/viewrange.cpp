/*
 * Accepts 0 or -180 only; *lo is untouched on refusal.
 */
#include "console/viewrange.h"

#include "console/cmdline.h"

int rangearg(const char *text, double *lo)
{
    double v;

    if (numberarg(text, &v) != 0 || (v != 0.0 && v != -180.0))
        return 1;
    *lo = v;
    return 0;
}
