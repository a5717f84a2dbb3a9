#ifndef VIEWRANGE_H
#define VIEWRANGE_H

/* Reads the argument of --range, the first angle of a view's axes: 0 for
 * axes from 0 to 360, -180 for axes from -180 to 180. *lo is the number as
 * read (-0 reads as 0 and stays -0). Returns 0, or 1 when the argument is
 * neither; nothing is printed, for each program words its own message. */
int rangearg(const char *text, double *lo);

#endif
