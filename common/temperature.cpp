#include "temperature.h"

#include <math.h>

#include "complain.h"

int badtemperature(const char *prog, const char *arg, int scanned, double t)
{
    if (scanned != 1)
        complain(prog, arg, 0, "temperature is not a number");
    else if (!isfinite(t))
        complain(prog, arg, 0, "temperature is not finite");
    else if (t <= 0.0)
        complain(prog, arg, 0, "temperature must be above 0 K");
    else
        return 0;
    return 1;
}
