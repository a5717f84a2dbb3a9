#include "files/complain.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>

/* Every message of the library in these tests names the program "prog". */
static const int named = (setprogramname("prog"), 0);

TEST(Complain, OneLineInTheSuitesForm)
{
    const struct {
        const char *file;
        long line;
        const char *message;
    } cases[] = {
        {"a.map", 5, "prog: a.map: line 5: fewer than 3 numbers\n"},
        {"a.map", 0, "prog: a.map: fewer than 3 numbers\n"},
        {"a.map", -1, "prog: a.map: fewer than 3 numbers\n"},
        {NULL, 0, "prog: fewer than 3 numbers\n"}, /* of no file: was "(null): " */
    };

    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        complain(c.file, c.line, "fewer than %d numbers", 3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.line;
    }
}

TEST(Complain, TheReasonOfAFailedCall)
{
    testing::internal::CaptureStderr();
    // With NULL for the message, the reason follows the file name directly. The error number is an
    // argument, so errno need not be set here.
    complainerr("a.map", NULL, ENOENT);
    complainerr("b.map", "cannot open", EACCES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prog: a.map: No such file or directory\n"
              "prog: b.map: cannot open: Permission denied\n");
}

/* A status line is written over in place, a shorter one blanking what the
 * longer left; a message wipes it first and starts a line; once wiped,
 * nothing is wiped again. */
TEST(Complain, StatusLineWipedBeforeAMessage)
{
    testing::internal::CaptureStderr();
    showstatus("%d samples read", 1000000);
    showstatus("%d read", 2);
    complain("p.dat", 7, "column %d is not a number", 2);
    complain("p.dat", 8, "again");
    showstatus("done");
    wipestatus();
    wipestatus();
    /* 20 characters, then 6 and 14 blanks */
    const std::string wide = "\r1000000 samples read", narrow = "\r2 read" + std::string(14, ' '),
                      wipe = "\r" + std::string(20, ' ') + "\r";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              wide + narrow + wipe +
                  "prog: p.dat: line 7: column 2 is not a number\n"
                  "prog: p.dat: line 8: again\n"
                  "\rdone\r    \r");
}

/* A failure is printed as complain prints its parts, its what taken as
 * text, not as a format; a success prints nothing. */
TEST(Complain, AFailureInTheSameForm)
{
    const struct {
        failure f;
        const char *message;
    } cases[] = {
        {{"fewer than 3 numbers", 5, "a.map"}, "prog: a.map: line 5: fewer than 3 numbers\n"},
        {{"100% of the rows", 0, "a.map"}, "prog: a.map: 100% of the rows\n"},
        {{"no path from 1 to 2", 0, std::nullopt}, "prog: no path from 1 to 2\n"},
        {{"cannot open: No such file or directory", 0, ""},
         "prog: : cannot open: No such file or directory\n"}, /* a name that is empty */
        {{"", 7, "a.map"}, ""},
    };

    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        complain(c.f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.f.what;
    }
}
