/*
 * The marks of the basins on the map picture: each minimum's marker, the
 * labels of numbers and populations placed clear of each other, and the
 * key beside the colour bar where the map is too crowded for them.
 */
#ifndef BASINMARKS_H
#define BASINMARKS_H

#include <stdio.h>

#include "labels.h"
#include "plotmodel.h"

/* The basin whose minimum lies at the global minimum's place, from 0, or
 * -1 (without --basins, or where the rows tie at the lowest energy). */
int globalbasin(const plotmodel &model);

/* The minimum of every basin but the global one as a small white circle
 * with a dark edge, in the plot's units of degrees. */
void putminima(FILE *fp, const plotmodel &model);

/* Where the labels go, or the numbers alone where the labels find no room
 * (none without --basins). */
labellayout layoutof(const plotmodel &model);

/* The columns of the key: none where the labels carry the populations. */
int keycolumns(const plotmodel &model, const labellayout &layout);

/* The width of a column of the key, in pixels. */
int keycolumnwidth(const plotmodel &model);

/* The labels that found room, in pixels. */
void putlabels(FILE *fp, const plotmodel &model, const labellayout &layout);

/* The key of the numbers, beside the colour bar. */
void putbasinkey(FILE *fp, const plotmodel &model);

#endif
