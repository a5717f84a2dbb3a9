#include "maptable.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "progress.h"
#include "streamtext.h"
#include "wholeline.h"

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
        double phi = 7, psi = 7, e = 7, f = 7;
        EXPECT_EQ(readmaprow(fp, &phi, &psi, &e, &f), c.count) << c.line;
        fclose(fp);
    }
}

TEST(ReadMapRow, NulByteIsNoBlankLine)
{
    FILE *fp = streamof(std::string("\0 1 2 3\n", 8));
    double phi, psi, e, f;

    EXPECT_EQ(readmaprow(fp, &phi, &psi, &e, &f), 0);
    fclose(fp);
}

TEST(ReadMapRow, LongRowIsParsedWhole)
{
    std::string row = std::string(75, ' ') + "10.0 20.0 -3.25 123.5\nnext\n";
    FILE *fp = streamof(row);
    double phi = 0, psi = 0, e = 0, f = 0;

    EXPECT_EQ(readmaprow(fp, &phi, &psi, &e, &f), 4);
    EXPECT_EQ(phi, 10.0);
    EXPECT_EQ(e, -3.25);
    EXPECT_EQ(f, 123.5);
    EXPECT_EQ(readmaprow(fp, &phi, &psi, &e, &f), 0);
    fclose(fp);
}

TEST(ReadMapRow, UnreachedDestinationsKeepTheirValues)
{
    FILE *fp = streamof("1 2 3\n");
    double phi = 0, psi = 0, e = 0, f = 42;

    EXPECT_EQ(readmaprow(fp, &phi, &psi, &e, &f), 3);
    EXPECT_EQ(f, 42);
    fclose(fp);
}

TEST(ReadMapPoint, StopsAtTheCapacityOfTheTable)
{
    static struct maptable t;
    FILE *fp = streamof("1 2 3\n");
    double dropped;

    EXPECT_EQ(readmappoint(fp, &t, MAXPOINTS, &dropped), READ_FULL);
    fclose(fp);
    fp = streamof("1 2 3 4\n\n");
    EXPECT_EQ(readmappoint(fp, &t, MAXPOINTS - 1, nullptr), 4);
    EXPECT_EQ(t.fourth[MAXPOINTS - 1], 4.0);
    EXPECT_EQ(readmappoint(fp, &t, MAXPOINTS, nullptr), READ_END);
    fclose(fp);
    fp = streamof("1 2\n");
    EXPECT_EQ(readmappoint(fp, &t, 0, nullptr), READ_SHORT);
    fclose(fp);
}

TEST(GetWholeLine, ReadsLinesOfAnyLength)
{
    std::string big(5000, 'x');
    FILE *fp = streamof(big + "\n\nlast");
    char *line = nullptr;
    size_t size = 0;

    EXPECT_EQ(get_wholeline(fp, &line, &size), 5000);
    EXPECT_EQ(std::string(line), big);
    EXPECT_EQ(get_wholeline(fp, &line, &size), 0);
    EXPECT_EQ(get_wholeline(fp, &line, &size), 4);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(get_wholeline(fp, &line, &size), -1);
    EXPECT_STREQ(line, "");
    free(line);
    fclose(fp);
}

TEST(ReadMapRow, UnreadableFileIsNoEndOfData)
{
    FILE *fp = fopen("/", "r");
    char *line = nullptr;
    size_t size = 0;
    double phi, psi, e, f;

    ASSERT_NE(fp, nullptr);
    errno = 0;
    EXPECT_EQ(readmaprow(fp, &phi, &psi, &e, &f), READ_ERROR);
    EXPECT_EQ(errno, EISDIR);
    struct maptable *t = new maptable;
    EXPECT_EQ(readmappoint(fp, t, 0, nullptr), READ_ERROR);
    delete t;
    EXPECT_EQ(get_wholeline(fp, &line, &size), WHOLELINE_ERROR);
    free(line);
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
        EXPECT_EQ(targetrefused("prog", c.target, c.firstread, c.listend), c.message[0] != '\0');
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

/* A further map replaces a point only where it is lower, with the angles
 * and the fourth number that come with it; a tie changes nothing. The
 * marks say which points changed and where the minimum moved. */
TEST(MergeMap, LowerPointsWinWithTheirAnglesAndTiesChangeNothing)
{
    static struct maptable t, rows;
    struct mapminimum min = {-5.0, 10.0, 20.0, 1.0};
    char marks[3];

    t.n = rows.n = 3;
    const double first[3][4] = {{0, 0, -5, 1}, {10, 0, 2, 2}, {20, 0, 3, 3}};
    const double further[3][4] = {{360, 0, -5, 9}, {370, 0, 1, 8}, {380, 0, -7, 7}};
    for (int k = 0; k < 3; k++) {
        t.phi[k] = first[k][0], t.psi[k] = first[k][1];
        t.energy[k] = first[k][2], t.fourth[k] = first[k][3];
        rows.phi[k] = further[k][0], rows.psi[k] = further[k][1];
        rows.energy[k] = further[k][2], rows.fourth[k] = further[k][3];
    }
    mergemap(&t, &rows, &min, marks);

    EXPECT_EQ(std::string(marks, 3), " +M");
    EXPECT_EQ(t.phi[0], 0.0); /* the tie keeps the first map's point */
    EXPECT_EQ(t.fourth[0], 1.0);
    EXPECT_EQ(t.phi[1], 370.0);
    EXPECT_EQ(t.energy[1], 1.0);
    EXPECT_EQ(t.fourth[1], 8.0);
    EXPECT_EQ(t.energy[2], -7.0);
    EXPECT_EQ(min.energy, -7.0);
    EXPECT_EQ(min.phi, 380.0);
    EXPECT_EQ(min.fourth, 7.0);

    /* Without marks the merge is the same. */
    rows.energy[0] = -8.0;
    mergemap(&t, &rows, &min, nullptr);
    EXPECT_EQ(t.energy[0], -8.0);
    EXPECT_EQ(min.energy, -8.0);
    EXPECT_EQ(min.phi, 360.0);
}
