#include "analysis/maptable.h"
#include "files/mapfile.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "console/mergedriver.h"
#include "console/progress.h"
#include "files/complain.h"
#include "streamtext.h"
#include "text/linereader.h"

TEST(ReadMapRow, CountsTheNumbersOfARow)
{
    const struct {
        const char *line;
        int count;
    } cases[] = {
        {"10.0 20.0 -3.5 1.0\n", 4},
        {"10.0 20.0 -3.5 1.0 99 junk\n", 4},
        {"10.0 20.0 -3.5\n", 3},
        {"10.0 20.0\n", 2},
        {"phi psi E\n", 0},
        {"\n", -1},
        {" \t \n", -1},
        {"", -1},
        {"10 20 30", 3}, /* last row without newline */
    };

    for (const auto &c : cases) {
        FILE *fp = streamof(c.line);
        linereader in(fp);
        double phi = 7, psi = 7, e = 7, f = 7;
        EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), c.count) << c.line;
        fclose(fp);
    }
}

TEST(ReadMapRow, NulByteIsNoBlankLine)
{
    FILE *fp = streamof(std::string("\0 1 2 3\n", 8));
    linereader in(fp);
    double phi, psi, e, f;

    EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), 0);
    fclose(fp);
}

TEST(ReadMapRow, LongRowIsParsedWhole)
{
    std::string row = std::string(75, ' ') + "10.0 20.0 -3.25 123.5\nnext\n";
    FILE *fp = streamof(row);
    linereader in(fp);
    double phi = 0, psi = 0, e = 0, f = 0;

    EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), 4);
    EXPECT_EQ(phi, 10.0);
    EXPECT_EQ(e, -3.25);
    EXPECT_EQ(f, 123.5);
    EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), 0);
    fclose(fp);
}

TEST(ReadMapRow, UnreachedDestinationsKeepTheirValues)
{
    FILE *fp = streamof("1 2 3\n");
    linereader in(fp);
    double phi = 0, psi = 0, e = 0, f = 42;

    EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), 3);
    EXPECT_EQ(f, 42);
    fclose(fp);
}

/* Rows read in place and rows read the general way (an exponent, a tab). */
TEST(ReadMapPoint, ARowOfThreeHasAFourthNumberOfZero)
{
    FILE *fp = streamof("1 2 3\n1e1 2 3\n4\t5 6 7\n7 8 9\n");
    linereader in(fp);
    std::vector<maprow> t;

    EXPECT_EQ(readmappoint(in, t, MAXPOINTS), 3);
    EXPECT_EQ(readmappoint(in, t, MAXPOINTS), 3);
    EXPECT_EQ(readmappoint(in, t, MAXPOINTS), 4);
    EXPECT_EQ(readmappoint(in, t, MAXPOINTS), 3);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].fourth, 0.0);
    EXPECT_FALSE(t[0].hasfourth);
    EXPECT_EQ(t[1].fourth, 0.0);
    EXPECT_EQ(t[1].phi, 10.0);
    EXPECT_EQ(t[2].psi, 5.0);
    EXPECT_EQ(t[2].fourth, 7.0);
    EXPECT_TRUE(t[2].hasfourth);
    EXPECT_EQ(t[3].fourth, 0.0);
    fclose(fp);
}

/* A row beyond the limit is not stored; a short row is told before a full
 * table, and a blank line ends the data however full it is. */
TEST(ReadMapPoint, StopsAtTheLimitOfTheTable)
{
    const struct {
        const char *text;
        size_t held;
        int result;
    } cases[] = {
        {"1 2 3\n", MAXPOINTS, READ_FULL},  {"1 2 3 4\n", MAXPOINTS - 1, 4},
        {"\n1 2 3\n", MAXPOINTS, READ_END}, {"1 2\n", MAXPOINTS, READ_SHORT},
        {"1 2\n", 0, READ_SHORT},
    };

    for (const auto &c : cases) {
        FILE *fp = streamof(c.text);
        linereader in(fp);
        std::vector<maprow> t(c.held);
        EXPECT_EQ(readmappoint(in, t, MAXPOINTS), c.result) << c.text;
        EXPECT_EQ(t.size(), c.held + (c.result > 0)) << c.text;
        fclose(fp);
    }
}

/* Lines longer than a block, lines that end across blocks, an empty line, a
 * last line without a newline; the stream read on from where it stood. */
TEST(LineReader, ReadsLinesOfAnyLength)
{
    std::string big(200000, 'x'), across(65530, 'y');
    FILE *fp = streamof("header\n" + across + "\n" + big + "\n\nlast");
    char header[16], *line;

    ASSERT_NE(fgets(header, sizeof header, fp), nullptr);
    linereader in(fp);
    EXPECT_EQ(in.next(&line), 65530);
    EXPECT_EQ(std::string(line), across);
    EXPECT_EQ(in.next(&line), 200000);
    EXPECT_EQ(std::string(line), big);
    EXPECT_EQ(in.next(&line), 0);
    EXPECT_EQ(in.next(&line), 4);
    EXPECT_EQ(std::string(line, 4 + LINEPAD), "last" + std::string(LINEPAD, '\0'));
    EXPECT_EQ(in.next(&line), -1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(in.next(&line), -1);
    fclose(fp);
}

TEST(ReadMapRow, UnreadableFileIsNoEndOfData)
{
    FILE *fp = fopen("/", "r");
    double phi, psi, e, f;

    ASSERT_NE(fp, nullptr);
    {
        linereader in(fp);
        errno = 0;
        EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), READ_ERROR);
        EXPECT_EQ(errno, EISDIR);
        std::vector<maprow> t;
        errno = 0;
        EXPECT_EQ(readmappoint(in, t, MAXPOINTS), READ_ERROR);
        EXPECT_EQ(errno, EISDIR);
    }
    fclose(fp);
}

/* Whatever a read error cut, be it a row, a blank line or a short row, it
 * is never taken for the end of the data; nor are the lines after an error
 * in a header read before the reader took the stream. */
TEST(LineReader, AReadErrorIsNeverTakenForTheEndOfTheData)
{
    const struct {
        const char *text;
        int rows; /* rows read before READ_ERROR */
    } cases[] = {
        {"1 2 3\n4 5 6\n7 8", 2}, {"1 2 3\n4 5 6\n", 2}, {"1 2 3\n\n", 1},
        {"1 2 3\n4\n5 6 7\n", 1}, {"1 2 3\n ", 1},       {"", 0},
    };

    for (const auto &c : cases) {
        failingtext t = {c.text, strlen(c.text), 4096, false, 0};
        FILE *fp = failingstreamof(&t);
        double phi, psi, e, f;
        int k = 0, r;
        {
            linereader in(fp);
            while ((r = readmaprow(in, &phi, &psi, &e, &f)) == 3)
                k++;
            EXPECT_EQ(r, READ_ERROR) << c.text;
            EXPECT_EQ(errno, EIO) << c.text;
            EXPECT_LE(k, c.rows) << c.text;
            EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), READ_ERROR) << c.text;
        }
        fclose(fp);
    }

    /* The header's second line fails once; the rows after it could be read. */
    failingtext t = {"header\nhea der2\n1 2 3\n", 10, 4096, true, 0};
    FILE *fp = failingstreamof(&t);
    {
        linereader in(fp);
        double phi, psi, e, f;
        skipmapheader(in);
        EXPECT_EQ(readmaprow(in, &phi, &psi, &e, &f), READ_ERROR);
    }
    fclose(fp);
}

TEST(TargetRefused, NoFirstMapOrAListEndedByANameThatCannotBeOpened)
{
    const struct {
        int firstread;
        const char *listend, *target, *message;
    } cases[] = {
        {1, "", "/dev/null", ""},
        {1, "typo.map", "/nonexistent/new.map", ""},
        {0, "", "/nonexistent/new.map",
         "prog: /nonexistent/new.map: not written, no first map was read\n"},
        {1, "typo.map", "/dev/null",
         "prog: /dev/null: not replaced, the list of maps ended at typo.map, which cannot be "
         "opened\n"},
    };

    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        const failure f = targetrefused(c.target, c.firstread, c.listend);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        testing::internal::CaptureStderr();
        complain(f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

TEST(Progress, RulerAndAMarkLinePerGridRow)
{
    testing::internal::CaptureStdout();
    putruler(1);
    for (int k = 0; k < 40; k++)
        putmark(k == 0 ? 'M' : '+', k);
    putruler(0);
    std::string want = "\n+---------+---------+---------+---------+\nM" + std::string(36, '+') +
                       "\n++++---------+---------+---------+---------+\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
}

/* Whole rows of marks go out at once, the same bytes as one by one. */
TEST(Progress, MarksOfARunAsMarkByMark)
{
    for (int n : {0, 1, 36, 37, 38, 74, 75, 1369}) {
        std::string marks;
        for (int k = 0; k < n; k++)
            marks += "+ M"[k % 3];
        testing::internal::CaptureStdout();
        for (int k = 0; k < n; k++)
            putmark(marks[k], k);
        std::string want = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        putmarks(marks.data(), n);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want) << n;
    }
}

/* A further map replaces a point only where it is lower, with the angles
 * and the fourth number that come with it; a tie changes nothing. The
 * marks say which points changed and where the minimum moved. */
TEST(MergeMap, LowerPointsWinWithTheirAnglesAndTiesChangeNothing)
{
    std::vector<maprow> t = {
        {0, 0, -5, 1, true, 0}, {10, 0, 2, 2, true, 0}, {20, 0, 3, 3, true, 0}};
    std::vector<maprow> rows = {
        {360, 0, -5, 9, true, 0}, {370, 0, 1, 8, true, 0}, {380, 0, -7, 7, true, 0}};
    struct mapminimum min = {-5.0, 10.0, 20.0, 1.0};
    char marks[3];

    mergemap(t, rows, &min, marks);

    EXPECT_EQ(std::string(marks, 3), " +M");
    EXPECT_EQ(t[0].phi, 0.0); /* the tie keeps the first map's point */
    EXPECT_EQ(t[0].fourth, 1.0);
    EXPECT_EQ(t[1].phi, 370.0);
    EXPECT_EQ(t[1].energy, 1.0);
    EXPECT_EQ(t[1].fourth, 8.0);
    EXPECT_EQ(t[2].energy, -7.0);
    EXPECT_EQ(min.energy, -7.0);
    EXPECT_EQ(min.phi, 380.0);
    EXPECT_EQ(min.fourth, 7.0);

    /* Without marks the merge is the same. */
    rows[0].energy = -8.0;
    mergemap(t, rows, &min, nullptr);
    EXPECT_EQ(t[0].energy, -8.0);
    EXPECT_EQ(min.energy, -8.0);
    EXPECT_EQ(min.phi, 360.0);
}

namespace
{

/* The rows shown to the dialogue's progress, as (index, new minimum). */
using marklist = std::vector<std::pair<int, bool>>;
marklist shownrows;

void showrow(int row, bool lowest)
{
    shownrows.push_back({row, lowest});
}

} // namespace

/* The first map of a merge and basinmeter's map: the first lowest row, each
 * row's line, and a refusal at the line of the row refused, of six numbers
 * only when strict. */
TEST(ReadMapTable, FirstLowestRowLinesAndRefusals)
{
    const std::string rows = "h\nh\n0 0 3\n0 10 1\n10 0 1 7\n10 10 2\n";
    const struct {
        std::string text;
        size_t limit;
        bool strict;
        int result;
        size_t rows;
        const char *what;
    } cases[] = {
        {rows, 4, true, FILE_OK, 4, ""},
        {rows + "\n20 20 0\n", 4, true, FILE_OK, 4, ""}, /* a blank line ends the data */
        {rows + "20 20 0\n", 4, true, FILE_REFUSED, 4, "more than 4 data rows"},
        {rows + "20 20\n", 9, true, FILE_REFUSED, 4, "fewer than three numbers"},
        {rows + "1 2 3 4 5 6\n", 9, false, FILE_OK, 5, ""},
        {rows + "1 2 3 4 5 6\n", 9, true, FILE_REFUSED, 5,
         "six numbers a line: an optical rotation map"},
    };

    for (const auto &c : cases) {
        std::vector<maprow> table;
        struct mapminimum min = {1.0e10, 0.0, 0.0, 5.0};
        FILE *fp = streamof(c.text);
        failure why;

        shownrows.clear();
        EXPECT_EQ(readmaptable(fp, "m", table, &min, c.limit, c.strict, showrow, &why), c.result);
        fclose(fp);
        EXPECT_EQ(why.what, c.what) << c.text;
        if (c.result != FILE_OK) {
            EXPECT_EQ(why.line, 7) << c.text;
            EXPECT_EQ(why.file, "m") << c.text;
        }
        ASSERT_EQ(table.size(), c.rows) << c.text;
        EXPECT_EQ(min.energy, 1.0);
        EXPECT_EQ(min.phi, 0.0);
        EXPECT_EQ(min.psi, 10.0);
        EXPECT_EQ(min.fourth, 5.0) << "the fourth number is the caller's";
        for (size_t k = 0; k < 4; k++)
            EXPECT_EQ(table[k].line, (long)k + 3);
        const marklist marks = {{0, true}, {1, true}, {2, false}, {3, false}};
        EXPECT_EQ(marklist(shownrows.begin(), shownrows.begin() + 4), marks) << c.text;
        EXPECT_EQ(shownrows.size(), c.result == FILE_OK ? c.rows : 4u) << c.text;
    }
}
