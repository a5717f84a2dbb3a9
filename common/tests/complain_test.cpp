#include "files/complain.h"

#include <errno.h>
#include <gtest/gtest.h>

TEST(Complain, OneLineInTheSuitesForm)
{
    const struct {
        long line;
        const char *message;
    } cases[] = {
        {5, "prog: a.map: line 5: fewer than 3 numbers\n"},
        {0, "prog: a.map: fewer than 3 numbers\n"},
        {-1, "prog: a.map: fewer than 3 numbers\n"},
    };

    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        complain("prog", "a.map", c.line, "fewer than %d numbers", 3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.line;
    }
}

TEST(Complain, TheReasonOfAFailedCall)
{
    testing::internal::CaptureStderr();
    complainerr("prog", "a.map", NULL, ENOENT);
    complainerr("prog", "b.map", "cannot open", EACCES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prog: a.map: No such file or directory\n"
              "prog: b.map: cannot open: Permission denied\n");
}
