/*
 * The picture of a model as one self-contained SVG file.
 */
#ifndef SVG_H
#define SVG_H

#include <stdio.h>

#include "plotmodel.h"
#include "svgtext.h"

/* Writes the picture of the map name, whose first header line is header,
 * to the stream. */
void putsvg(FILE *fp, const char *name, const char *header, const plotmodel &model);

#endif
