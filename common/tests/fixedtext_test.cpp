#include "text/fixedtext.h"

#include "streamtext.h"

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

/* The widths and precisions the programs write with; then fields padded
 * by 16 spaces or more, up to the widest done without the C library. */
const int FORMATS[][2] = {{10, 1}, {15, 2}, {7, 1},  {20, 10}, {10, 3}, {10, 5}, {0, 2},
                          {0, 3},  {0, 5},  {0, 9},  {5, 1},   {0, 0},  {3, 0},  {0, 1},
                          {0, 6},  {0, 12}, {0, 13}, {17, 0},  {18, 1}, {33, 2}, {100, 3}};
const size_t NFORMATS = sizeof FORMATS / sizeof FORMATS[0];

std::string printed(double v, int width, int precision)
{
    char buf[FIXEDTEXT_SIZE];

    snprintf(buf, sizeof buf, "%*.*f", width, precision, v);
    return buf;
}

/* Values where rounding is decided: decimal ties such as k.xx5, exact
 * binary ties, subnormals, the largest values, signed zeros, infinities and
 * NaNs; where the integer path of the routine ends; where rounding carries
 * into a further digit; texts exactly as wide as a field of FORMATS; where
 * the rounded integer of the digits needs 33 bits or 64; values that round
 * to a negative zero. */
const std::vector<double> EDGES = {
    0.0, -0.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, 5e-324, -5e-324, INFINITY, -INFINITY, NAN,
    -NAN, 0.5, 1.5, 2.5, 0.125, 0.375, 1e22, 1e23, -29.32105, 0.05, 0.15, 0.25, 123456.785,
    9999999999.999999, 1e10, 18446744073709551615.0, 9007199254740993.0, 4503599627370495.5, 5e-10,
    1e-30, -1e-300,
    /* carries */
    9.95, 9.96, -9.96, 99.95, 99.96, 0.96, 0.996, 9.9996, 999999.96, 9999999.5, 0.0099999999999,
    /* as wide as 10.1, 7.1, 15.2, 20.10, 5.1 and 10.3 */
    12345678.9, -1234567.8, 123456789.06, 12345.6, -1234.5, 123456789012.34, -12345678901.23,
    123456789.0123456789, 999.94, -99.94, 123456.789, -12345.678,
    /* 2^32 and 2^64 in units of the last decimal, binary ties at 10 decimals */
    42949.67295, 42949.67296, 0.4294967295, 0.4294967296, 4294967.295, 4294967.296,
    18446744.073709551615, 1844674407.3709551615, 0.00048828125, 1.00048828125, 0.000244140625,
    0.0003, 0.00048828124,
    /* rounded to zero */
    -0.04, -0.0004, -1e-7, -4e-13};

/* EDGES, then random bit patterns and the kinds of value above. */
std::vector<double> values(size_t count)
{
    std::mt19937_64 rng(20261223);
    std::vector<double> v = EDGES;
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
        const auto &f = FORMATS[compared % NFORMATS];
        char buf[FIXEDTEXT_SIZE];
        size_t len = fixedtext(buf, v, f[0], f[1]);
        std::string want = printed(v, f[0], f[1]);

        compared++;
        if (std::string(buf, len) != want && differing++ < 10)
            ADD_FAILURE() << "%" << f[0] << "." << f[1] << "f of " << v << ": \"" << buf
                          << "\", printf gives \"" << want << "\"";
    }
    /* Every format on the edge values too. */
    for (double v : EDGES)
        for (const auto &f : FORMATS) {
            char buf[FIXEDTEXT_SIZE];
            size_t len = fixedtext(buf, v, f[0], f[1]);
            EXPECT_EQ(std::string(buf, len), printed(v, f[0], f[1])) << v;
        }
    EXPECT_EQ(differing, 0) << "of " << compared;
}

/* Pieces of every kind, the slower ways of the numbers among them, written
 * across the ends of the line's buffer, as one line and as many. */
TEST(LineBuf, WritesWhatPrintfWrites)
{
    const int slower[][2] = {{150, 3}, {0, 20}, {-12, 2}, {8, 40}};
    const std::string longer(3000, 'x');
    FILE *fp = tmpfile();
    std::string want;

    ASSERT_NE(fp, nullptr);
    {
        linebuf line(fp);

        for (int i = 0; i < 600; i++) {
            const auto &f = i % 9 == 0 ? slower[i / 9 % 4] : FORMATS[i % NFORMATS];
            double v = i % 13 == 0 ? NAN : (i - 300) * 1.37;

            line.str("v=").fixed(v, f[0], f[1]).str(" ").integer(i - 300);
            want += "v=" + printed(v, f[0], f[1]) + " " + std::to_string(i - 300);
            if (i % 150 == 149) {
                line.str(longer.c_str());
                want += longer;
            }
            if (i % 200 == 199)
                line.write();
            if (i % 250 == 249) {
                line.endline();
                want += "\n";
            }
        }
        line.endline();
        want += "\n";
        /* Lines filled, with the 20 characters after them, to around where
         * a number no longer fits, to where a wide one does not, and to
         * around the end. */
        for (size_t fill : {1515, 1516, 1517, 1990, 2027, 2028, 2029, 2048}) {
            std::string before(fill, 'y');

            line.str(before.c_str()).str("twenty characters...").fixed(-180.0, 100, 3);
            line.fixed(-180.0, 10, 1).fixed(0.25, 0, 20).integer(-1234567).endline();
            want += before + "twenty characters..." + printed(-180.0, 100, 3) + "    -180.0" +
                    printed(0.25, 0, 20) + "-1234567\n";
        }
    }
    EXPECT_EQ(contentsof(fp), want);
    fclose(fp);
}

/* A column's text is made again whenever its value changes to the bit: a
 * value that repeats, signed zeros, values close enough to read the same,
 * NaNs and infinities, texts too long to keep; across the ends of the
 * buffer. */
TEST(LineBuf, ColumnsWriteWhatPrintfWrites)
{
    const double VALUES[] = {-180.0,
                             -180.0,
                             -180.0,
                             0.0,
                             -0.0,
                             -0.0,
                             0.0,
                             5.04,
                             5.0400000000000001,
                             5.0400000000000009,
                             NAN,
                             -NAN,
                             NAN,
                             INFINITY,
                             INFINITY,
                             1e300,
                             1e300,
                             123456789.25,
                             123456789.25,
                             -4e-13,
                             -4e-13,
                             1e-320};
    const int FORMATS2[][2] = {{7, 1}, {10, 1}, {0, 2}, {20, 10}};
    FILE *fp = tmpfile();
    std::string want;

    ASSERT_NE(fp, nullptr);
    {
        linebuf line(fp);

        for (const auto &f : FORMATS2) {
            fixedcolumn c(f[0], f[1]);

            for (int pass = 0; pass < 40; pass++)
                for (double v : VALUES) {
                    line.fixed(c, v).str(",");
                    want += printed(v, f[0], f[1]) + ",";
                }
            line.endline();
            want += "\n";
        }
    }
    EXPECT_EQ(contentsof(fp), want);
    fclose(fp);
}

/* In blocks, lines reach the stream when the buffer is full, at write() and
 * when the linebuf ends: the same bytes, later. */
TEST(LineBuf, BlocksHoldLinesUntilFullWrittenOrEnded)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&text, &size);
    std::string want;

    ASSERT_NE(fp, nullptr);
    {
        linebuf rows(fp, linebuf::BLOCKS);

        for (int i = 0; i < 3; i++) {
            rows.fixed(i * 1.5, 10, 1).endline();
            want += printed(i * 1.5, 10, 1) + "\n";
        }
        fflush(fp);
        EXPECT_EQ(size, 0u);
        rows.write();
        fflush(fp);
        EXPECT_EQ(std::string(text, size), want);
        for (int i = 0; i < 200; i++) {
            rows.fixed(i - 180.0, 10, 1).str(" ").integer(i).endline();
            want += printed(i - 180.0, 10, 1) + " " + std::to_string(i) + "\n";
        }
        fflush(fp);
        EXPECT_GT(size, 0u);
        EXPECT_LT(size, want.size());
    }
    fflush(fp);
    EXPECT_EQ(std::string(text, size), want);
    fclose(fp);
    free(text);
}

} // namespace
