/*
 * The kinds of picture mapplot writes, chosen by the output's name: the SVG
 * itself, or a PDF or PNG that rsvg-convert renders from it.
 */
#ifndef PICTURE_H
#define PICTURE_H

#include <stdio.h>

#include <functional>

enum picturetype { SVGPICTURE, PDFPICTURE, PNGPICTURE };

/* The largest --scale of a PNG: ten times the SVG's size (7400 x 7000
 * pixels for a map without a key). */
#define SCALELIMIT 10.0
/* The scale of a PNG without --scale. */
#define SCALEDEFAULT 2.0

/* The type the name asks for. Returns 0, or 1 after a message for a name
 * with any other extension. */
int picturetype(const char *out, enum picturetype *type);

/* Writes the picture that draw writes as SVG to a stream to out as a
 * picture of the type, a PNG at scale times the SVG's size. Returns 0, or 1
 * after a message; out is then left as it was. */
int writepicture(const char *out, enum picturetype type, double scale,
                 const std::function<void(FILE *)> &draw);

#endif
