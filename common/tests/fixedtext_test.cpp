#include "fixedtext.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

namespace
{

/* SUITE_DIFF_SCALE=100 makes the long run of 10^8 comparisons. */
size_t scale()
{
    const char *s = getenv("SUITE_DIFF_SCALE");

    return s != nullptr && atol(s) > 0 ? (size_t)atol(s) : 1;
}

/* The widths and precisions the programs write with. */
const int FORMATS[][2] = {{10, 1}, {15, 2}, {7, 1}, {20, 10}, {10, 3}, {10, 5},
                          {0, 2},  {0, 3},  {0, 5}, {0, 9},   {5, 1},  {0, 0},
                          {3, 0},  {0, 1},  {0, 6}, {0, 12},  {0, 13}};

std::string printed(double v, int width, int precision)
{
    char buf[FIXEDTEXT_SIZE];

    snprintf(buf, sizeof buf, "%*.*f", width, precision, v);
    return buf;
}

/* Values where rounding is decided: random bit patterns, decimal ties such
 * as k.xx5 and the doubles next to them, exact binary ties, subnormals,
 * the largest values, signed zeros, infinities and NaNs. */
std::vector<double> values(size_t count)
{
    std::mt19937_64 rng(20261223);
    std::vector<double> v = {0.0, -0.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, 5e-324, -5e-324,
                             INFINITY, -INFINITY, NAN, -NAN, 0.5, 1.5, 2.5, 0.125, 0.375, 1e22,
                             1e23, -29.32105, 0.05, 0.15, 0.25, 123456.785,
                             /* where the integer path of the routine ends */
                             9999999999.999999, 1e10, 18446744073709551615.0, 9007199254740993.0,
                             4503599627370495.5, 5e-10, 1e-30, -1e-300};
    while (v.size() < count) {
        uint64_t bits = rng();
        double d;

        switch (bits % 5) {
        case 0:
            memcpy(&d, &bits, sizeof d);
            break;
        case 1: /* k.xx5, and its neighbours */
            d = (double)(int64_t)(rng() % 2000001 - 1000000) / 1000.0 + 0.0005;
            d = bits & 16 ? nextafter(d, INFINITY) : bits & 32 ? nextafter(d, -INFINITY) : d;
            break;
        case 2: /* exact binary ties at every precision */
            d = (double)(int64_t)(rng() % 2000001 - 1000000) / (double)(1 << (bits >> 60));
            break;
        case 3: /* every magnitude from 1e-12 to 1e12 */
            d = std::uniform_real_distribution<double>(-1.0, 1.0)(rng) *
                pow(10.0, (double)(int)(rng() % 25) - 12);
            break;
        default: /* energies and angles as the files hold them */
            d = std::uniform_real_distribution<double>(-1e4, 1e4)(rng);
            break;
        }
        v.push_back(d);
    }
    return v;
}

TEST(FixedText, WritesWhatPrintfWrites)
{
    long compared = 0, differing = 0;

    for (double v : values(1000000 * scale())) {
        const auto &f = FORMATS[compared % (sizeof FORMATS / sizeof FORMATS[0])];
        char buf[FIXEDTEXT_SIZE];
        size_t len = fixedtext(buf, v, f[0], f[1]);
        std::string want = printed(v, f[0], f[1]);

        compared++;
        if (std::string(buf, len) != want && differing++ < 10)
            ADD_FAILURE() << "%" << f[0] << "." << f[1] << "f of " << v << ": \"" << buf
                          << "\", printf gives \"" << want << "\"";
    }
    /* Every format on the edge values too. */
    for (double v : values(32))
        for (const auto &f : FORMATS) {
            char buf[FIXEDTEXT_SIZE];
            size_t len = fixedtext(buf, v, f[0], f[1]);
            EXPECT_EQ(std::string(buf, len), printed(v, f[0], f[1])) << v;
        }
    EXPECT_EQ(differing, 0) << "of " << compared;
}

} // namespace
