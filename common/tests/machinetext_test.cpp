#include "text/machinetext.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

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

/* A reader of doubles takes a number beyond the largest one for inf: such a
 * wide result is none, however close it lies. */
TEST(WideNumber, NoneBeyondTheRangeOfADouble)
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
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {0.1, "0.1"}, /* the double's digits, not those of its wider value */
        {1.0L + LDBL_EPSILON, "1.0000000000000000001"},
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
