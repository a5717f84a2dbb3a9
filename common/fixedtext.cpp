#include "fixedtext.h"

#include <math.h>
#include <string.h>

#include <charconv>

static size_t fallback(char *buf, double v, int width, int precision)
{
    int n = snprintf(buf, FIXEDTEXT_SIZE, "%*.*f", width, precision, v);

    return n < 0 ? 0 : (size_t)n < FIXEDTEXT_SIZE ? (size_t)n : FIXEDTEXT_SIZE - 1;
}

/* std::to_chars with a precision gives what printf gives in the C locale;
 * what is not finite keeps printf's own spelling. */
size_t fixedtext(char *buf, double v, int width, int precision)
{
    char digits[FIXEDTEXT_SIZE];
    std::to_chars_result r;
    size_t len, pad;

    if (!isfinite(v) || precision < 0 || precision > 40 || width < 0 || width > 100)
        return fallback(buf, v, width, precision);
    r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc())
        return fallback(buf, v, width, precision);
    len = (size_t)(r.ptr - digits);
    pad = len < (size_t)width ? (size_t)width - len : 0;
    memset(buf, ' ', pad);
    memcpy(buf + pad, digits, len);
    buf[pad + len] = '\0';
    return pad + len;
}

void putfixed(FILE *fp, double v, int width, int precision)
{
    char buf[FIXEDTEXT_SIZE];
    size_t len = fixedtext(buf, v, width, precision);

    fwrite(buf, 1, len, fp);
}

void linebuf::room(size_t n)
{
    if (len_ + n > sizeof text_) {
        fwrite(text_, 1, len_, fp_);
        len_ = 0;
    }
}

linebuf &linebuf::str(const char *s)
{
    size_t n = strlen(s);

    if (n > sizeof text_) {
        room(sizeof text_);
        fputs(s, fp_);
        return *this;
    }
    room(n);
    memcpy(text_ + len_, s, n);
    len_ += n;
    return *this;
}

linebuf &linebuf::fixed(double v, int width, int precision)
{
    room(FIXEDTEXT_SIZE);
    len_ += fixedtext(text_ + len_, v, width, precision);
    return *this;
}

linebuf &linebuf::integer(long v)
{
    room(24);
    len_ = (size_t)(std::to_chars(text_ + len_, text_ + len_ + 24, v).ptr - text_);
    return *this;
}

void linebuf::endline()
{
    room(1);
    text_[len_++] = '\n';
    write();
}

void linebuf::write()
{
    fwrite(text_, 1, len_, fp_);
    len_ = 0;
}
