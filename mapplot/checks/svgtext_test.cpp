#include "svgtext.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

/* The error to one significant digit, or two where the first is 1 (also
 * where rounding carries up to a 1), the population to its place, no finer
 * than hundredths; each text worked out by hand. */
TEST(PercentWithError, DigitsOfTheErrorAndThePlaceOfThePopulation)
{
    const struct {
        double p, se;
        const char *text;
    } cases[] = {
        {52.3, 3.2, "52 \xc2\xb1 3 %"},           {2.84, 0.43, "2.8 \xc2\xb1 0.4 %"},
        {45.13, 1.43, "45.1 \xc2\xb1 1.4 %"},     {45.13, 1.96, "45 \xc2\xb1 2 %"},
        {50.04, 0.96, "50.0 \xc2\xb1 1.0 %"},     {50.4, 9.7, "50 \xc2\xb1 10 %"},
        {52.3, 32.0, "50 \xc2\xb1 30 %"},         {52.3, 14.2, "52 \xc2\xb1 14 %"},
        {0.02, 0.3, "0.0 \xc2\xb1 0.3 %"},        {0.4, 0.15, "0.40 \xc2\xb1 0.15 %"},
        {52.347, 0.03, "52.35 \xc2\xb1 0.03 %"},  {52.347, 0.012, "52.35 \xc2\xb1 0.01 %"},
        {52.347, 0.003, "52.35 \xc2\xb1 0.00 %"}, {100.0, 0.0, "100 \xc2\xb1 0 %"},
        {4.31, 0.0, "4.3 \xc2\xb1 0 %"},          {0.0, 0.0, "0 \xc2\xb1 0 %"},
    };

    for (const auto &c : cases)
        EXPECT_EQ(std::string(percentwitherror(c.p, c.se).text), c.text) << c.p << " " << c.se;
}

/* The plus-minus sign as a character reference, text beside it as
 * putxmltext writes it. */
TEST(PutLabelText, PlusMinusAsAReference)
{
    char buf[64] = {};
    FILE *fp = fmemopen(buf, sizeof buf - 1, "w");

    putlabeltext(fp, "1: 5 \xc2\xb1 2 % <\xc3\xa9>");
    fclose(fp);
    EXPECT_STREQ(buf, "1: 5 &#177; 2 % &lt;??&gt;");
}

} // namespace
