#include "text/fixedtext.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>

#include "analysis/util.h"

__extension__ typedef unsigned __int128 wideuint;

static const uint64_t POWER10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000,
                                   UINT64_C(10000000000000000000)};
enum {
    MAXEXACT = 12,  /* the most decimals done by integer arithmetic */
    MAXWIDTH = 100, /* the widest field done without the C library */
    SPACES = 16     /* the padding written in one store */
};

/* n / 2^places, rounded to the nearest, ties to even (1 <= places <= 63);
 * n plus half of 2^places must fit. Adding half less one, and one more when
 * the truncated quotient is odd, carries into the quotient exactly when the
 * rest is above half or is half with an odd quotient. */
static uint64_t shiftround(uint64_t n, int places)
{
    return (n + (((UINT64_C(1) << (places - 1)) - 1) + (n >> places & 1))) >> places;
}

/* The same for 128 bits (1 <= places <= 120), done on 64-bit halves: the
 * rest below the point is moved to the top of a word, with a lowest bit set
 * for any bits shifted out of that word, and compared with half. A quotient
 * of 10^19 or more comes out as some value of 10^19 or more. */
static uint64_t wideshiftround(wideuint n, int places)
{
    const uint64_t HALF = UINT64_C(1) << 63;
    uint64_t high = (uint64_t)(n >> 64), low = (uint64_t)n, q, rest;

    if (places < 64) {
        if (high >> places != 0)
            return UINT64_MAX;
        q = high << (64 - places) | low >> places;
        rest = low << (64 - places);
    } else {
        int over = places - 64;

        q = high >> over;
        rest = over == 0 ? low
                         : high << (64 - over) | low >> over | (uint64_t)(low << (64 - over) != 0);
    }
    if (q >= POWER10[19])
        return q;
    return q + (rest > HALF || (rest == HALF && (q & 1) != 0));
}

/* The number of decimal digits of q, 0 for 0. */
static unsigned decimaldigits(uint64_t q)
{
    unsigned guess = (unsigned)(64 - __builtin_clzll(q | 1)) * 1233 >> 12;

    return guess + (q >= POWER10[guess]);
}

static size_t fallback(char *buf, double v, int width, int precision)
{
    int n = snprintf(buf, FIXEDTEXT_SIZE, "%*.*f", width, precision, v);

    return n < 0 ? 0 : (size_t)n < FIXEDTEXT_SIZE ? (size_t)n : FIXEDTEXT_SIZE - 1;
}

/* std::to_chars with a precision gives what printf gives in the C locale;
 * what is not finite keeps printf's own spelling. Kept apart, with its
 * large buffer, so that the common case needs no stack array (and no check
 * of the stack's guard). */
__attribute__((noinline)) static size_t slowfixed(char *buf, double v, int width, int precision)
{
    char digits[FIXEDTEXT_SIZE], *start;
    size_t len, pad;

    if (!isfinite(v) || precision < 0 || precision > 40 || width < 0 || width > MAXWIDTH)
        return fallback(buf, v, width, precision);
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

/* The digits of q with a point before the last precision of them, written
 * backwards and ending at end; returns their start. A 32-bit T makes the
 * divisions by 100 cheaper. */
template <class T>
__attribute__((always_inline)) static inline char *pointdigits(char *end, T q, int precision)
{
    static const char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233"
        "34353637383940414243444546474849505152535455565758596061626364656667"
        "6869707172737475767778798081828384858687888990919293949596979899";
    char *s = end;
    int k;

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
    return s;
}

/* The text of a finite v with 0 to MAXEXACT decimals, exactly as printf
 * rounds it (the exact binary value to the nearest, ties to even), by
 * integer arithmetic: v is m * 2^e, and v * 10^precision is m * 10^precision
 * shifted by e. Its length is known from the digits of that integer, so the
 * padding and the text are written forwards into buf, the padding in stores
 * of SPACES bytes that may reach past the text (buf holds FIXEDTEXT_SIZE).
 * Returns the length, or 0, having written nothing, for what this does not
 * cover (results of 20 or more digits, values too small to shift, wide
 * fields, other precisions, what is not finite), which then goes the slower
 * way. It calls nothing, so that in the common case its callers call
 * nothing either. */
__attribute__((always_inline)) static inline size_t exacttext(char *buf, double v, int width,
                                                              int precision)
{
    const uint64_t bits = bitsof(v);
    uint64_t mantissa, q;
    int exponent;
    size_t negative, len, pad, i;
    unsigned digits;
    char *s;

    exponent = (int)(bits >> 52 & 0x7ff);
    if ((unsigned)precision > MAXEXACT || (unsigned)width > MAXWIDTH || exponent == 0x7ff)
        return 0;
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
                return 0;
            n <<= exponent;
            q = n >= (wideuint)POWER10[19] ? UINT64_MAX : (uint64_t)n;
        } else {
            if (exponent < -120)
                return 0;
            q = wideshiftround(n, -exponent);
        }
        if (q >= POWER10[19])
            return 0;
    }
    /* At least one digit before the point. */
    digits = decimaldigits(q);
    if (digits <= (unsigned)precision)
        digits = (unsigned)precision + 1;
    negative = bits >> 63;
    len = negative + digits + (precision > 0);
    pad = len < (size_t)width ? (size_t)width - len : 0;
    i = 0;
    do {
        memcpy(buf + i, "                ", SPACES);
        i += SPACES;
    } while (i < pad);
    len += pad;
    buf[len] = '\0';
    s = q <= UINT32_MAX ? pointdigits(buf + len, (uint32_t)q, precision)
                        : pointdigits(buf + len, q, precision);
    if (negative)
        s[-1] = '-';
    return len;
}

bool readsback(double v, int decimals, double target, double within)
{
    char buf[FIXEDTEXT_SIZE];
    const size_t len = fixedtext(buf, v, 0, decimals);
    double back = NAN;

    std::from_chars(buf, buf + len, back);
    return fabs(back - target) <= within;
}

int fewestdecimals(const std::vector<std::pair<double, double>> &pairs, int most, double within)
{
    for (int d = 1; d < most; d++) {
        bool all = true;

        for (size_t k = 0; k < pairs.size() && all; k++)
            all = readsback(pairs[k].first, d, pairs[k].second, within);
        if (all)
            return d;
    }
    return most;
}

size_t fixedtext(char *buf, double v, int width, int precision)
{
    size_t len = exacttext(buf, v, width, precision);

    return len != 0 ? len : slowfixed(buf, v, width, precision);
}

fixedpiece fixedpieceof(double v, int precision)
{
    char text[FIXEDTEXT_SIZE];
    fixedpiece p;

    p.len = fixedtext(text, v, 0, precision);
    memcpy(p.text, text, sizeof p.text);
    return p;
}

void linebuf::room(size_t n)
{
    if (len_ + n > sizeof text_)
        write();
}

/* A piece that does not fit after what the line holds. */
linebuf &linebuf::longstr(std::string_view s)
{
    write();
    if (s.size() > sizeof text_) {
        fwrite(s.data(), 1, s.size(), fp_);
        return *this;
    }
    memcpy(text_, s.data(), s.size());
    len_ = s.size();
    return *this;
}

/* The common case calls nothing, the rest is done apart. */
linebuf &linebuf::fixed(double v, int width, int precision)
{
    size_t n;

    if (len_ + FIXEDTEXT_SIZE > sizeof text_ ||
        (n = exacttext(text_ + len_, v, width, precision)) == 0)
        return fixedslowly(v, width, precision);
    len_ += n;
    return *this;
}

linebuf &linebuf::fixed(fixedcolumn &c, double v)
{
    const unsigned long long bits = bitsof(v);

    if (c.held_ && bits == c.bits_)
        return str(c.last_);
    room(FIXEDTEXT_SIZE);
    size_t n = fixedtext(text_ + len_, v, c.width_, c.precision_);

    c.held_ = n < sizeof c.last_.text;
    if (c.held_) {
        memcpy(c.last_.text, text_ + len_, sizeof c.last_.text);
        c.last_.len = n;
        c.bits_ = bits;
    }
    len_ += n;
    return *this;
}

__attribute__((noinline)) linebuf &linebuf::fixedslowly(double v, int width, int precision)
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
    if (!blocks_)
        write();
}

void linebuf::write()
{
    fwrite(text_, 1, len_, fp_);
    len_ = 0;
}
