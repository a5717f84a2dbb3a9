#include "text/machinetext.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>

TEST(Shortest, ReadsBackToTheSameDouble)
{
    const struct {
        double v;
        const char *text;
    } cases[] = {
        {280.0, "280"},      {-29.32, "-29.32"},
        {0.1, "0.1"},        {2.0 / 3.0, "0.6666666666666666"},
        {1e308, "1e+308"},   {-0.0, "-0"},
        {5e-324, "5e-324"},  {NAN, "nan"},
        {-INFINITY, "-inf"},
    };

    for (const auto &c : cases) {
        EXPECT_EQ(shortest(c.v), c.text);
        if (isfinite(c.v)) {
            EXPECT_EQ(strtod(shortest(c.v).c_str(), nullptr), c.v) << c.text;
        }
    }
}

/* The digits of a computed number are its 12 significant ones: the last
 * bits of rounding error go, the form stays that of shortest. */
TEST(ComputedNumber, TwelveSignificantDigitsInTheShortestForm)
{
    const struct {
        double v;
        const char *text;
    } cases[] = {
        {0.39000000000000057, "0.39"},
        {3534.2540999999956, "3534.2541"},
        {0.040123456790123455, "0.0401234567901"},
        {1.0000000000000269, "1"},
        {0.1 + 0.2, "0.3"},
        {-(0.1 + 0.2), "-0.3"},
        {2.0 / 3.0, "0.666666666667"},
        {129600.0, "129600"},
        {280.0, "280"},
        {-175.0, "-175"},
        {0.0, "0"},
        {-0.0, "-0"},
        /* rounding up carries into a new digit */
        {9.99999999999999, "10"},
        {-9.9999999999996, "-10"},
        {0.00099999999999999, "0.001"},
        {999999999999.5, "1e+12"},
        /* a tie goes to the even digit, as printf rounds it */
        {100000000000.5, "1e+11"},
        {100000000001.5, "100000000002"},
        /* digits beyond the twelfth are zeros, in whichever form is shorter */
        {123456789012345.0, "123456789012000"},
        {1.2345678901234567e-7, "1.23456789012e-07"},
        {1e308, "1e+308"},
        {DBL_MAX, "1.79769313486e+308"},
        {-DBL_MAX, "-1.79769313486e+308"},
        /* a subnormal whose rounding reads back as itself, and one whose
         * rounding is another double */
        {2.5e-320, "2.5e-320"},
        {5e-324, "5e-324"},
        {nextafter(DBL_MIN, 0.0), "2.22507385851e-308"},
        {NAN, "null"},
        {-INFINITY, "null"},
    };

    for (const auto &c : cases)
        EXPECT_EQ(computednumber(c.v, "null"), c.text) << shortest(c.v);
    EXPECT_EQ(computednumber(INFINITY, ""), "");
}

/* Over doubles of every exponent, the text reads back to the double nearest
 * printf's 12-digit rounding, and no shorter text does. */
TEST(ComputedNumber, ReadsBackToPrintfsRounding)
{
    std::mt19937_64 bits(12);

    for (int n = 0; n < 200000; n++) {
        uint64_t b = bits();
        double v;

        memcpy(&v, &b, sizeof v);
        if (!isfinite(v))
            continue;
        char twelve[40];
        snprintf(twelve, sizeof twelve, "%.11e", v);
        const double rounded = strtod(twelve, nullptr);
        const std::string text = computednumber(v, "null");

        ASSERT_EQ(text, shortest(rounded)) << shortest(v);
        ASSERT_EQ(strtod(text.c_str(), nullptr), rounded) << shortest(v);
    }
}

/* A reader of doubles takes a number beyond the largest one for inf: such a
 * wide result is none, however close it lies. Within the range, the wide
 * result is rounded to 12 digits as a computed double is. */
TEST(WideNumber, NoneBeyondTheRangeOfADoubleTwelveDigitsWithin)
{
    const struct {
        long double v;
        const char *text;
    } cases[] = {
        {2e308L, "null"},
        {-2e308L, "null"},
        {nextafterl(DBL_MAX, INFINITY), "null"},
        {-nextafterl(DBL_MAX, INFINITY), "null"},
        {INFINITY, "null"},
        {NAN, "null"},
        {DBL_MAX, "1.79769313486e+308"},
        {-DBL_MAX, "-1.79769313486e+308"},
        {0.1, "0.1"},
        {0.39000000000000057, "0.39"},
        {2.0L / 3.0L, "0.666666666667"},
        {1.0L + LDBL_EPSILON, "1"},
        {9.99999999999999999L, "10"},
        {-0.0L, "-0"},
        /* below the range of a double: the long double of the rounding */
        {1e-4000L, "1e-4000"},
        {-1.234567890123456e-4000L, "-1.23456789012e-4000"},
    };

    for (const auto &c : cases)
        EXPECT_EQ(widenumber(c.v, "null"), c.text) << c.v;
    EXPECT_EQ(widenumber(2e308L, ""), "");
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsUtf8)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"a.map", "\"a.map\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\there\x01", "\"tab\\u0009here\\u0001\""},
        {"\n\x1f", "\"\\u000a\\u001f\""},
        {"\xcf\x86 \xe2\x82\xac", "\"\xcf\x86 \xe2\x82\xac\""}, /* phi, euro sign */
        {"bad \xff \xc0\xaf end", "\"bad \\ufffd \\ufffd\\ufffd end\""},
        {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
        {"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""},
    };

    for (const auto &c : cases)
        EXPECT_EQ(jsonstring(c.in), c.out) << c.in;
}
