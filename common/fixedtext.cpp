#include "fixedtext.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>

__extension__ typedef unsigned __int128 wideuint;

static const uint64_t POWER10[] = {1,      10,      100,      1000,      10000,
                                   100000, 1000000, 10000000, 100000000, 1000000000};

static size_t fallback(char *buf, double v, int width, int precision)
{
    int n = snprintf(buf, FIXEDTEXT_SIZE, "%*.*f", width, precision, v);

    return n < 0 ? 0 : (size_t)n < FIXEDTEXT_SIZE ? (size_t)n : FIXEDTEXT_SIZE - 1;
}

/* The digits of a finite v with 0 to 9 decimals, exactly as printf rounds
 * them (the exact binary value to the nearest, ties to even), by integer
 * arithmetic: v is m * 2^e, and v * 10^precision is m * 10^precision
 * shifted by e. Returns 0 for what it does not cover (results of 19 or more
 * digits, values too small to shift), which then goes the slower way. */
static size_t exactfixed(char *buf, double v, int precision)
{
    uint64_t bits, mantissa;
    int exponent;
    wideuint n;
    uint64_t q;
    char digits[24];
    size_t len = 0;

    memcpy(&bits, &v, sizeof bits);
    exponent = (int)(bits >> 52 & 0x7ff);
    mantissa = bits & ((UINT64_C(1) << 52) - 1);
    if (exponent == 0)
        exponent = 1;
    else
        mantissa |= UINT64_C(1) << 52;
    exponent -= 1075;
    n = (wideuint)mantissa * POWER10[precision];
    if (exponent >= 0) {
        if (exponent > 10)
            return 0;
        n <<= exponent;
    } else {
        if (exponent < -120)
            return 0;
        wideuint rest = n & (((wideuint)1 << -exponent) - 1), half = (wideuint)1 << (-exponent - 1);
        n >>= -exponent;
        if (rest > half || (rest == half && (n & 1) != 0))
            n++;
    }
    if (n >= (wideuint)UINT64_C(10000000000000000000))
        return 0;
    q = (uint64_t)n;
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, q);
    size_t count = (size_t)(r.ptr - digits), whole;

    if (bits >> 63)
        buf[len++] = '-';
    if (count <= (size_t)precision) { /* 0.0ddd: the leading zeros */
        memmove(digits + ((size_t)precision + 1 - count), digits, count);
        memset(digits, '0', (size_t)precision + 1 - count);
        count = (size_t)precision + 1;
    }
    whole = count - precision;
    memcpy(buf + len, digits, whole);
    len += whole;
    if (precision > 0) {
        buf[len++] = '.';
        memcpy(buf + len, digits + whole, (size_t)precision);
        len += (size_t)precision;
    }
    return len;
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
    if (precision > 9 || (len = exactfixed(digits, v, precision)) == 0) {
        r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
        if (r.ec != std::errc())
            return fallback(buf, v, width, precision);
        len = (size_t)(r.ptr - digits);
    }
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
