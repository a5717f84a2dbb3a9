#include "picture.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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

/* The first bytes of what came back, as text: printable ASCII as it is
 * but for the backslash and the quote, every other byte as \xHH. */
static std::string shownbytes(const unsigned char *p, size_t n)
{
    std::string s;

    for (size_t k = 0; k < n; k++) {
        char hex[8];

        if (p[k] >= 32 && p[k] <= 126 && p[k] != '\\' && p[k] != '"')
            s += (char)p[k];
        else {
            snprintf(hex, sizeof hex, "\\x%02x", p[k]);
            s += hex;
        }
    }
    return s;
}

/* How a PDF and a PNG begin, and what a whole one holds besides: a PDF
 * starts "%PDF-" and has the mark "%%EOF" in its last 1024 bytes (where
 * readers look for it); a PNG starts with its 8-byte signature, the header
 * chunk (IHDR, 25 bytes) follows and the closing chunk (IEND, always the
 * same 12 bytes) is last. No proof of a picture, but nothing, garbage and
 * a file cut short are told from one. */
static const size_t SHOWN = 16, PDFTAIL = 1024;
static const unsigned char PNGSIGNATURE[] = "\x89PNG\r\n\x1a\n";
static const unsigned char PNGIHDR[] = "\0\0\0\x0dIHDR"; /* its length and type */
static const unsigned char PNGIEND[] = "\0\0\0\0IEND\xae\x42\x60\x82";
static const size_t PNGSMALLEST = 8 + 25 + 12;

/* The start of the message where what the converter wrote cannot be read
 * back. */
static const char READBACK[] = "cannot read back what rsvg-convert wrote: ";

/* Whether a file whose first bytes are head (SHOWN, or all of a smaller
 * file) and last t bytes tail (PDFTAIL, or all of a smaller file) is
 * whole. */
static bool wholepdf(const unsigned char *tail, size_t t)
{
    for (size_t k = 0; k + 5 <= t; k++)
        if (memcmp(tail + k, "%%EOF", 5) == 0)
            return true;
    return false;
}

static bool wholepng(const unsigned char *head, const unsigned char *tail, size_t t)
{
    return t >= PNGSMALLEST && memcmp(head + 8, PNGIHDR, 8) == 0 &&
           memcmp(tail + t - 12, PNGIEND, 12) == 0;
}

/* What the converter wrote to the descriptor fd, read back from its start:
 * "" where it begins and ends as a picture of the type does, else what
 * came back. */
static std::string checkpicture(int fd, enum picturetype type)
{
    const bool pdf = type == PDFPICTURE;
    const std::string what = pdf ? "PDF" : "PNG";
    const unsigned char *start = pdf ? (const unsigned char *)"%PDF-" : PNGSIGNATURE;
    const size_t startsize = pdf ? 5 : 8;
    unsigned char head[SHOWN], tail[PDFTAIL];
    struct stat st;

    errno = 0;
    if (fstat(fd, &st) != 0)
        return std::string(READBACK) + strerror(errno);
    const size_t size = (size_t)st.st_size, n = size < SHOWN ? size : SHOWN;
    const size_t t = size < PDFTAIL ? size : PDFTAIL;
    if (pread(fd, head, n, 0) != (ssize_t)n || pread(fd, tail, t, (off_t)(size - t)) != (ssize_t)t)
        return std::string(READBACK) + (errno != 0 ? strerror(errno) : "it changed as it was read");
    const std::string bytes = " (" + std::to_string(size) + " bytes)";
    if (size == 0)
        return "rsvg-convert wrote no " + what + bytes;
    if (n < startsize || memcmp(head, start, startsize) != 0)
        return "rsvg-convert wrote no " + what + bytes + ": it starts \"" + shownbytes(head, n) +
               "\"";
    if (pdf && !wholepdf(tail, t))
        return "rsvg-convert wrote a PDF cut short" + bytes + ": no %%EOF at its end";
    if (!pdf && !wholepng(head, tail, t))
        return "rsvg-convert wrote a PNG cut short" + bytes +
               ": not its IHDR chunk first and its IEND chunk last";
    return "";
}

/* rsvg-convert reads the SVG on its standard input and writes the picture
 * to the output's temporary file, which replaces the output only when it
 * succeeded and what it wrote begins and ends as a picture of the type. */
static int convert(const char *out, enum picturetype type, double scale, FILE *svg,
                   outfile &picture, FILE *fp)
{
    const char *what = type == PDFPICTURE ? "PDF" : "PNG";
    char zoom[32];
    const char *argv[] = {"rsvg-convert", "-f", type == PDFPICTURE ? "pdf" : "png",
                          "-z",           zoom, NULL};

    snprintf(zoom, sizeof zoom, "%.17g", type == PDFPICTURE ? 1.0 : scale);
    struct runresult r = runprogram(argv, fileno(svg), fileno(fp));
    std::string failure = runfailure("rsvg-convert", r);
    if (r.error == ENOENT)
        failure = "rsvg-convert is not installed (Debian package librsvg2-bin)";
    /* The converter wrote to the descriptor, past the stream, which holds
     * nothing of its own; the temporary file is opened for reading too, as
     * mkstemp opens it. */
    if (failure.empty() && fflush(fp) != 0)
        failure = std::string(READBACK) + strerror(errno);
    if (failure.empty())
        failure = checkpicture(fileno(fp), type);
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

/* The output is opened before the SVG is drawn: its guard, which turns a
 * file size limit into a failed write, is then in place for the scratch
 * file too. */
int writepicture(const char *out, enum picturetype type, double scale,
                 const std::function<void(FILE *)> &draw)
{
    if (type == SVGPICTURE)
        return writesvg(out, draw);
    outfile picture;
    FILE *fp = picture.open(out);
    if (fp == NULL)
        return 1;
    FILE *svg = svgscratch(out, type == PDFPICTURE ? "PDF" : "PNG", draw);
    if (svg == NULL) {
        picture.discard();
        return 1;
    }
    int status = convert(out, type, scale, svg, picture, fp);
    fclose(svg);
    return status;
}
