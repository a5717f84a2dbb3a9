#include "files/columnfile.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "streamtext.h"
#include "text/readresult.h"

namespace
{

/* Tokens where an integer fast path and strtod could part, and tokens that
 * are no number whole. */
const std::vector<std::string> TOKENS = {"0",
                                         "-0",
                                         "+5",
                                         "1.5",
                                         "-3.141593",
                                         ".5",
                                         "5.",
                                         "00012",
                                         "1e5",
                                         "1E-5",
                                         "0x1p3",
                                         "inf",
                                         "-nan",
                                         "1e400",
                                         "4.9e-324",
                                         "123456789012345678901234",
                                         "9007199254740993",
                                         "0.1000000000000000055511151231257827",
                                         "1e",
                                         "1.2.3",
                                         "abc",
                                         "1,5",
                                         "5-",
                                         "-",
                                         "nan(x)",
                                         "1.5e+05x",
                                         "-179.999999",
                                         "3.1415926535"};

/* What strtod makes of the whole token: false when it is no number whole. */
bool bystrtod(const std::string &t, double *v)
{
    char *end;

    *v = strtod(t.c_str(), &end);
    return !t.empty() && end == t.c_str() + t.size();
}

std::string gap(std::mt19937_64 &rng)
{
    static const char *const GAPS[] = {" ", "  ", "\t", "         ", " \t  ", "\r "};
    return GAPS[rng() % 6];
}

/* Random lines of tokens, random chosen columns in any order, some twice:
 * every chosen column is what strtod reads of it, the first column that is
 * no number is the one reported, a short line says how many it has. */
TEST(ColumnFile, ChosenColumnsReadAsStrtodReadsThem)
{
    std::mt19937_64 rng(7);
    std::string text;
    std::vector<std::vector<std::string>> lines;

    for (int k = 0; k < 20000; k++) {
        std::vector<std::string> tokens;
        int n = 1 + (int)(rng() % 9);
        std::string line = rng() % 3 == 0 ? gap(rng) : "";

        for (int t = 0; t < n; t++) {
            char buf[32];

            if (rng() % 4 == 0)
                tokens.push_back(TOKENS[rng() % TOKENS.size()]);
            else {
                snprintf(buf, sizeof buf, "%.*f", (int)(rng() % 8),
                         std::uniform_real_distribution<double>(-4, 4)(rng));
                tokens.push_back(buf);
            }
            line += tokens.back() + (t + 1 < n || rng() % 2 ? gap(rng) : "");
        }
        lines.push_back(tokens);
        text += line + "\n";
    }
    FILE *fp = streamof(text);
    columnfile in(fp);
    std::vector<int> chosen = {3, 1, 3};

    in.choose(chosen);
    for (size_t k = 0; k < lines.size(); k++) {
        double got[3] = {0, 0, 0};
        int r = in.next(got);
        const std::vector<std::string> &t = lines[k];
        int bad = 0;
        double want[3];

        ASSERT_EQ(in.line(), (long)k + 1);
        for (int c : {1, 3})
            if (bad == 0 && (size_t)c <= t.size() && !bystrtod(t[(size_t)c - 1], &want[c - 1]))
                bad = c;
        if (bad != 0) {
            ASSERT_EQ(r, READ_NOTNUMBER) << "line " << k + 1;
            EXPECT_EQ(in.badcolumn(), bad) << "line " << k + 1;
        } else if (t.size() < 3) {
            ASSERT_EQ(r, READ_SHORT) << "line " << k + 1;
            EXPECT_EQ(in.found(), (int)t.size());
        } else {
            ASSERT_EQ(r, 3) << "line " << k + 1;
            EXPECT_EQ(memcmp(&got[0], &want[2], sizeof(double)), 0) << t[2];
            EXPECT_EQ(memcmp(&got[1], &want[0], sizeof(double)), 0) << t[0];
            EXPECT_EQ(memcmp(&got[2], &want[2], sizeof(double)), 0) << t[2];
        }
    }
    EXPECT_EQ(in.next(nullptr), READ_END);
    fclose(fp);
}

/* A PLUMED header, comment lines of every kind, blank lines and a NUL byte
 * glued to a number. */
TEST(ColumnFile, HeaderCommentsAndBlankLines)
{
    const std::string text = "#! FIELDS time phi psi\n"
                             "#! SET min_phi -pi\n"
                             "  #! SET nbins_phi 60\n"
                             "#! SET min_phi -3.0\n"
                             "@ xvg legend\n"
                             "0 1.5 -2\n"
                             "   # a comment\n"
                             "& end of a set\n"
                             " \t \r\n" +
                             std::string("1 2\0 3\n", 7) + "2 3 4";
    FILE *fp = streamof(text);
    columnfile in(fp);
    double v[2];

    ASSERT_EQ(in.header(), 0);
    EXPECT_TRUE(in.hasfields());
    EXPECT_EQ(in.fields(), (std::vector<std::string>{"time", "phi", "psi"}));
    EXPECT_EQ(in.fieldsline(), 1);
    EXPECT_EQ(in.column("time"), 1);
    EXPECT_EQ(in.column("psi"), 3);
    EXPECT_EQ(in.column("theta"), 0);
    ASSERT_NE(in.setting("min_phi"), nullptr);
    EXPECT_EQ(*in.setting("min_phi"), "-3.0"); /* the last one counts */
    ASSERT_NE(in.setting("nbins_phi"), nullptr);
    EXPECT_EQ(*in.setting("nbins_phi"), "60");
    EXPECT_EQ(in.setting("max_phi"), nullptr);

    in.choose({3, 2});
    ASSERT_EQ(in.next(v), 2);
    EXPECT_EQ(in.line(), 6);
    EXPECT_EQ(v[0], -2.0);
    EXPECT_EQ(v[1], 1.5);
    EXPECT_EQ(in.next(v), READ_BLANK);
    EXPECT_EQ(in.line(), 9);
    EXPECT_EQ(in.next(v), READ_NOTNUMBER);
    EXPECT_EQ(in.badcolumn(), 2);
    EXPECT_EQ(in.line(), 10);
    ASSERT_EQ(in.next(v), 2); /* a last line without a newline */
    EXPECT_EQ(in.line(), 11);
    EXPECT_EQ(v[0], 4.0);
    EXPECT_EQ(in.next(v), READ_END);
    EXPECT_EQ(in.next(v), READ_END);
    fclose(fp);
}

/* Without a header; a header of comments only and no data. */
TEST(ColumnFile, NoHeaderAndNoData)
{
    FILE *fp = streamof("1 2\n# FIELDS a b\n");
    columnfile in(fp);
    double v[1];

    ASSERT_EQ(in.header(), 0);
    EXPECT_FALSE(in.hasfields());
    in.choose({2});
    ASSERT_EQ(in.next(v), 1);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(in.next(v), READ_END);
    EXPECT_FALSE(in.hasfields()); /* "# FIELDS" is no PLUMED line */
    fclose(fp);

    fp = streamof("#! FIELDS x\n#! SET a b\n");
    columnfile empty(fp);
    ASSERT_EQ(empty.header(), 0);
    EXPECT_EQ(empty.fields(), std::vector<std::string>{"x"});
    empty.choose({1});
    EXPECT_EQ(empty.next(v), READ_END);
    EXPECT_EQ(empty.line(), 2);
    fclose(fp);
}

/* A restarted run writes its FIELDS line again: the same names say
 * nothing, other names are reported once, at their line. */
TEST(ColumnFile, FieldsChangingWithinTheFile)
{
    FILE *fp = streamof("#! FIELDS t a b\n1 2 3\n#! FIELDS t a b\n4 5 6\n"
                        "#! FIELDS t b a\n#! SET x y\n7 8 9\n");
    columnfile in(fp);
    double v[1];

    ASSERT_EQ(in.header(), 0);
    in.choose({in.column("a")});
    ASSERT_EQ(in.next(v), 1);
    EXPECT_EQ(v[0], 2.0);
    ASSERT_EQ(in.next(v), 1);
    EXPECT_EQ(v[0], 5.0);
    ASSERT_EQ(in.next(v), READ_FIELDS);
    EXPECT_EQ(in.line(), 5);
    EXPECT_EQ(in.fieldsline(), 5);
    in.choose({in.column("a")});
    ASSERT_EQ(in.next(v), 1);
    EXPECT_EQ(v[0], 9.0);
    EXPECT_EQ(in.line(), 7);
    fclose(fp);
}

/* Lines far longer than a block, as a COLVAR of many columns is over a
 * whole file: the 51st column of each. */
TEST(ColumnFile, LongLinesOverBlocks)
{
    std::string text;
    const int lines = 300, columns = 2000;

    for (int k = 0; k < lines; k++) {
        for (int c = 1; c <= columns; c++)
            text += std::to_string(k * 10000 + c) + ".25 ";
        text += "\n";
    }
    FILE *fp = streamof(text);
    columnfile in(fp);
    double v[2];

    in.choose({51, columns});
    for (int k = 0; k < lines; k++) {
        ASSERT_EQ(in.next(v), 2);
        EXPECT_EQ(v[0], k * 10000 + 51 + 0.25);
        EXPECT_EQ(v[1], k * 10000 + columns + 0.25);
    }
    EXPECT_EQ(in.next(v), READ_END);
    fclose(fp);
}

/* A column far past every line's fields: each row is short by its own
 * count, and a column that a longer line reaches later is read from it,
 * the number checked before the count. */
TEST(ColumnFile, ColumnsBeyondTheFields)
{
    std::string ones;
    for (int k = 0; k < 700; k++)
        ones += "1 ";
    const struct {
        std::vector<int> chosen;
        std::string text;
        std::vector<int> results; /* a row's count, or READ_SHORT with found, ... */
    } cases[] = {
        {{2147483647, 1}, "1 2\n3\n", {READ_SHORT, 2, READ_SHORT, 1}},
        {{5, 2},
         "1 2\n1 x\n1 2 3 4 5\n1 2 3\n1 y 3\n",
         {READ_SHORT, 2, READ_NOTNUMBER, 2, 2, READ_SHORT, 3, READ_NOTNUMBER, 2}},
        {{1, 1000}, std::string(600, '7') + "\n" + ones + "\n", {READ_SHORT, 1, READ_SHORT, 700}},
    };

    for (const auto &c : cases) {
        FILE *fp = streamof(c.text);
        columnfile in(fp);
        double v[2];

        in.choose(c.chosen);
        for (size_t k = 0; k < c.results.size(); k++) {
            const int r = in.next(v);

            ASSERT_EQ(r, c.results[k]) << c.text << " result " << k;
            if (r == READ_SHORT)
                EXPECT_EQ(in.found(), c.results[++k]) << c.text;
            else if (r == READ_NOTNUMBER)
                EXPECT_EQ(in.badcolumn(), c.results[++k]) << c.text;
            else
                EXPECT_EQ(v[0], 5.0);
        }
        EXPECT_EQ(in.next(v), READ_END);
        fclose(fp);
    }
}

/* A byte-order mark opens the first line only, header or data. */
TEST(ColumnFile, ByteOrderMarkAtTheStart)
{
    FILE *fp = streamof("\xef\xbb\xbf#! FIELDS phi psi\n1 2\n");
    columnfile plumed(fp);
    double v[2];

    ASSERT_EQ(plumed.header(), 0);
    EXPECT_EQ(plumed.fields(), (std::vector<std::string>{"phi", "psi"}));
    EXPECT_EQ(plumed.fieldsline(), 1);
    fclose(fp);

    fp = streamof("\xef\xbb\xbf"
                  "10 20\n\xef\xbb\xbf"
                  "30 40\n");
    columnfile plain(fp);
    plain.choose({1, 2});
    ASSERT_EQ(plain.next(v), 2);
    EXPECT_EQ(plain.line(), 1);
    EXPECT_EQ(v[0], 10.0);
    EXPECT_EQ(v[1], 20.0);
    EXPECT_EQ(plain.next(v), READ_NOTNUMBER); /* within the file, a mark is text */
    EXPECT_EQ(plain.badcolumn(), 1);
    fclose(fp);

    /* A mark alone is an empty file; a mark and a newline, a blank line. */
    fp = streamof("\xef\xbb\xbf");
    columnfile alone(fp);
    EXPECT_EQ(alone.header(), 0);
    EXPECT_EQ(alone.next(v), READ_END);
    EXPECT_EQ(alone.line(), 0);
    fclose(fp);
    fp = streamof("\xef\xbb\xbf\n5\n");
    columnfile blank(fp);
    blank.choose({1});
    EXPECT_EQ(blank.next(v), READ_BLANK);
    EXPECT_EQ(blank.line(), 1);
    EXPECT_EQ(blank.next(v), 1);
    fclose(fp);
}

/* A stream that fails within the mark fails at the first line. */
TEST(ColumnFile, ReadErrorWithinTheMark)
{
    failingtext t = {"\xef\xbb\xbf"
                     "1 2\n",
                     2, 1, true, 0};
    FILE *fp = failingstreamof(&t);
    columnfile in(fp);

    EXPECT_EQ(in.header(), READ_ERROR);
    EXPECT_EQ(errno, EIO);
    fclose(fp);
}

/* A read error is an error for good: the rows before it are read, none
 * after, and the text cut by it is no row. */
TEST(ColumnFile, ReadErrorIsSticky)
{
    std::string text;

    for (int k = 0; k < 5000; k++)
        text += std::to_string(k) + " 1\n";
    failingtext t = {text, 20000, 4096, true, 0};
    FILE *fp = failingstreamof(&t);
    columnfile in(fp);
    double v[2];
    int rows = 0, r;

    in.choose({1, 2});
    while ((r = in.next(v)) == 2) {
        ASSERT_EQ(v[0], rows);
        rows++;
    }
    EXPECT_EQ(r, READ_ERROR);
    EXPECT_EQ(errno, EIO);
    EXPECT_LT(rows * 7, 20000);
    EXPECT_EQ(in.next(v), READ_ERROR);
    fclose(fp);
}

} // namespace
