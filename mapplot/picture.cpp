#include "picture.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "files/complain.h"
#include "files/outfile.h"
#include "files/runprogram.h"

int picturetype(const char *out, enum picturetype *type)
{
    const char *base = strrchr(out, '/');
    const char *dot;

    /* What is written directly, standard output, a descriptor, a device or
     * a FIFO, takes the SVG whatever its name: nothing there to convert to. */
    *type = SVGPICTURE;
    if (writtendirectly(out, true))
        return 0;
    dot = strrchr(base != NULL ? base + 1 : out, '.');
    if (dot != NULL && strcasecmp(dot, ".svg") == 0)
        return 0;
    if (dot != NULL && strcasecmp(dot, ".pdf") == 0) {
        *type = PDFPICTURE;
        return 0;
    }
    if (dot != NULL && strcasecmp(dot, ".png") == 0) {
        *type = PNGPICTURE;
        return 0;
    }
    complain(out, 0, "unknown picture type (.svg, .pdf or .png)");
    return 1;
}

static int writesvg(const char *out, const std::function<void(FILE *)> &draw)
{
    outfile svg;
    FILE *fp = svg.open(out, true);

    if (fp == NULL)
        return 1;
    draw(fp);
    if (svg.close() != 0) {
        complain(out, 0, "not written");
        return 1;
    }
    return 0;
}

/* The SVG in a temporary file that has no name, which nothing can leave
 * behind, read from its start. Returns NULL after a message. */
static FILE *svgscratch(const char *out, const char *what, const std::function<void(FILE *)> &draw)
{
    FILE *fp = tmpfile();

    if (fp == NULL) {
        complain(out, 0, "cannot make a %s: no temporary file: %s", what, strerror(errno));
        return NULL;
    }
    draw(fp);
    if (fflush(fp) != 0 || ferror(fp) || fseek(fp, 0, SEEK_SET) != 0) {
        complain(out, 0, "cannot make a %s: temporary file: %s", what, strerror(errno));
        fclose(fp);
        return NULL;
    }
    return fp;
}

/* rsvg-convert reads the SVG on its standard input and writes the picture
 * to the output's temporary file, which replaces the output only when it
 * succeeded. */
static int convert(const char *out, enum picturetype type, double scale, FILE *svg)
{
    const char *what = type == PDFPICTURE ? "PDF" : "PNG";
    char zoom[32];
    const char *argv[] = {"rsvg-convert", "-f", type == PDFPICTURE ? "pdf" : "png",
                          "-z",           zoom, NULL};
    outfile picture;
    FILE *fp;

    snprintf(zoom, sizeof zoom, "%.17g", type == PDFPICTURE ? 1.0 : scale);
    if ((fp = picture.open(out)) == NULL)
        return 1;
    struct runresult r = runprogram(argv, fileno(svg), fileno(fp));
    std::string failure = runfailure("rsvg-convert", r);
    if (r.error == ENOENT)
        failure = "rsvg-convert is not installed (Debian package librsvg2-bin)";
    if (!failure.empty()) {
        picture.discard();
        complain(out, 0, "cannot make a %s: %s", what, failure.c_str());
        return 1;
    }
    if (picture.close() != 0) {
        complain(out, 0, "not written");
        return 1;
    }
    return 0;
}

int writepicture(const char *out, enum picturetype type, double scale,
                 const std::function<void(FILE *)> &draw)
{
    if (type == SVGPICTURE)
        return writesvg(out, draw);
    FILE *svg = svgscratch(out, type == PDFPICTURE ? "PDF" : "PNG", draw);
    if (svg == NULL)
        return 1;
    int status = convert(out, type, scale, svg);
    fclose(svg);
    return status;
}
