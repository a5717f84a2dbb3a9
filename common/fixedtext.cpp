#include "fixedtext.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>

__extension__ typedef unsigned __int128 wideuint;

static const uint64_t POWER10[] = {1,           10,           100,          1000,      10000,
                                   100000,      1000000,      10000000,     100000000, 1000000000,
                                   10000000000, 100000000000, 1000000000000};
enum {
    MAXEXACT = 12, /* the most decimals done by integer arithmetic */
    EXACTEND = 128 /* where their text ends in the working buffer: past any width */
};

/* n / 2^places, rounded to the nearest, ties to even (places >= 1). */
template <class T> static T shiftround(T n, int places)
{
    T rest = n & (((T)1 << places) - 1), half = (T)1 << (places - 1);

    n >>= places;
    if (rest > half || (rest == half && (n & 1) != 0))
        n++;
    return n;
}

static size_t fallback(char *buf, double v, int width, int precision)
{
    int n = snprintf(buf, FIXEDTEXT_SIZE, "%*.*f", width, precision, v);

    return n < 0 ? 0 : (size_t)n < FIXEDTEXT_SIZE ? (size_t)n : FIXEDTEXT_SIZE - 1;
}

/* The text of a finite v with 0 to MAXEXACT decimals, exactly as printf
 * rounds it (the exact binary value to the nearest, ties to even), by
 * integer arithmetic: v is m * 2^e, and v * 10^precision is m * 10^precision
 * shifted by e. The text is written backwards, ending at end; returns its
 * start, or NULL for what this does not cover (results of 20 or more
 * digits, values too small to shift), which then goes the slower way. */
static char *exactfixed(char *end, double v, int precision)
{
    static const char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233"
        "34353637383940414243444546474849505152535455565758596061626364656667"
        "6869707172737475767778798081828384858687888990919293949596979899";
    uint64_t bits, mantissa, q;
    int exponent, k;
    char *s = end;

    memcpy(&bits, &v, sizeof bits);
    exponent = (int)(bits >> 52 & 0x7ff);
    mantissa = bits & ((UINT64_C(1) << 52) - 1);
    if (exponent == 0)
        exponent = 1;
    else
        mantissa |= UINT64_C(1) << 52;
    exponent -= 1075;
    if (precision <= 3 && exponent < 0) {
        /* m * 10^precision < 2^63: the arithmetic fits in 64 bits, and past
         * 63 places the value is below half a unit of the last decimal. */
        q = exponent < -63 ? 0 : shiftround(mantissa * POWER10[precision], -exponent);
    } else {
        wideuint n = (wideuint)mantissa * POWER10[precision];

        if (exponent >= 0) {
            if (exponent > 10)
                return nullptr;
            n <<= exponent;
        } else {
            if (exponent < -120)
                return nullptr;
            n = shiftround(n, -exponent);
        }
        if (n >= (wideuint)UINT64_C(10000000000000000000))
            return nullptr;
        q = (uint64_t)n;
    }
    for (k = precision; k >= 2; k -= 2, q /= 100) {
        s -= 2;
        memcpy(s, PAIRS + 2 * (q % 100), 2);
    }
    if (k == 1) {
        *--s = (char)('0' + q % 10);
        q /= 10;
    }
    if (precision > 0)
        *--s = '.';
    for (; q >= 100; q /= 100) {
        s -= 2;
        memcpy(s, PAIRS + 2 * (q % 100), 2);
    }
    if (q >= 10) {
        s -= 2;
        memcpy(s, PAIRS + 2 * q, 2);
    } else {
        *--s = (char)('0' + q);
    }
    if (bits >> 63)
        *--s = '-';
    return s;
}

/* std::to_chars with a precision gives what printf gives in the C locale;
 * what is not finite keeps printf's own spelling. */
size_t fixedtext(char *buf, double v, int width, int precision)
{
    char digits[FIXEDTEXT_SIZE], *start;
    size_t len, pad;

    if (!isfinite(v) || precision < 0 || precision > 40 || width < 0 || width > 100)
        return fallback(buf, v, width, precision);
    /* The common case: the padded text is put together backwards in the
     * middle of digits and copied as one block of a fixed size. */
    if (precision <= MAXEXACT && (start = exactfixed(digits + EXACTEND, v, precision)) != nullptr) {
        len = (size_t)(digits + EXACTEND - start);
        if (len < (size_t)width) {
            start -= (size_t)width - len;
            memset(start, ' ', (size_t)width - len);
            len = (size_t)width;
        }
        memcpy(buf, start, EXACTEND);
        buf[len] = '\0';
        return len;
    }
    std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc())
        return fallback(buf, v, width, precision);
    start = digits;
    len = (size_t)(r.ptr - digits);
    pad = len < (size_t)width ? (size_t)width - len : 0;
    memset(buf, ' ', pad);
    memcpy(buf + pad, start, len);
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
