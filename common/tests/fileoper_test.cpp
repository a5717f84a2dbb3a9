/*
 * Runs the open, close and error-reporting calls against paths that fail predictably: a missing
 * folder, "/" opened as a file, and /dev/full, which accepts an open but fails when data is
 * flushed to it. Each check captures stderr around the call and compares the whole text, so one
 * stray or repeated message fails the test. The "prog" in some expected texts is the name set by
 * the static initializer in complain_test.cpp.
 */
#include "files/fileoper.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "console/sinput.h"
#include "files/complain.h"

TEST(FileOpen, FailureMessageNamesTheModeByItsFirstLetter)
{
    const struct {
        const char *mode;
        const char *message;
    } cases[] = {
        {"rt", "Can't open /nonexistent/x.map for reading\n"},
        {"wt", "Can't open /nonexistent/x.map for writing\n"},
        {"a", "Can't open /nonexistent/x.map for appending\n"},
        {"q", "Can't open /nonexistent/x.map for strange mode\n"},
    };

    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(fileopen("/nonexistent/x.map", c.mode), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.mode;
    }
    // An empty name fails to open like a missing one and leaves two spaces in the message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(fileopen("", "rt"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open  for reading\n");
}

/* The messages written outside complain wipe a status line first, as
 * complain's do: a count of samples on a terminal never runs into them. */
TEST(FileOpen, MessagesWipeAStatusLineFirst)
{
    // "count" has 5 characters, so the wipe is a return, 5 blanks and another return.
    const std::string wipe = "\rcount\r     \r";
    FILE *fp = fopen("/dev/full", "w");

    ASSERT_NE(fp, nullptr);
    testing::internal::CaptureStderr();
    showstatus("count");
    EXPECT_EQ(fileopen("/nonexistent/x.map", "wt"), nullptr);
    showstatus("count");
    // These few bytes stay in the stream's buffer, so the write fails only when fileclose flushes
    // them.
    fputs("lost", fp);
    EXPECT_NE(fileclose("full", fp), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              wipe + "Can't open /nonexistent/x.map for writing\n" + wipe + "Error closing full\n");
}

TEST(FileOpen, OpensQuietly)
{
    testing::internal::CaptureStderr();
    FILE *fp = fileopen("/dev/null", "rt");
    EXPECT_NE(fp, nullptr);
    EXPECT_EQ(fileclose("/dev/null", fp), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Returns 0 and prints nothing, so a caller can close a stream whose open failed.
TEST(FileClose, NullStreamIsHarmless)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(fileclose("x", nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(FileClose, LostWritesAreAFailure)
{
    FILE *fp = fileopen("/dev/full", "wt");

    ASSERT_NE(fp, nullptr);
    fputs("data\n", fp);
    testing::internal::CaptureStderr();
    int r = fileclose("/dev/full", fp);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error closing /dev/full\n");
    // The result is the length of the printed message: sizeof counts 25 with the ending NUL, less
    // 1 gives 24.
    EXPECT_EQ(r, (int)sizeof "Error closing /dev/full\n" - 1);

    /* A write that already failed, flushed before the close. */
    fp = fileopen("/dev/full", "wt");
    // Without a buffer fputs fails at once and the close has nothing left to flush, so the earlier
    // failure must still be reported.
    setvbuf(fp, nullptr, _IONBF, 0);
    fputs("data\n", fp);
    testing::internal::CaptureStderr();
    EXPECT_GT(fileclose("/dev/full", fp), 0);
    // The text is dropped, but the capture has to end before another can start.
    testing::internal::GetCapturedStderr();
}

TEST(InputOpen, AFolderIsRefusedWithItsReason)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(inputopen("/"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: /: Is a directory\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(inputopen("/nonexistent/x.map"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Can't open /nonexistent/x.map for reading\n");
}

/* A folder opened as a stream fails at the first read, like an I/O error:
 * reported once with its reason, and its close says nothing more. */
TEST(ReadError, ReasonOnceAndAQuietClose)
{
    FILE *fp = fopen("/", "r");
    char line[80];

    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(get_line(fp, line, sizeof line), -1);
    // Tells the failed read from a plain end of file.
    EXPECT_TRUE(ferror(fp));
    testing::internal::CaptureStderr();
    EXPECT_EQ(readerror("/", fp), 1);
    EXPECT_EQ(fileclose("/", fp), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: /: Is a directory\n");
}

TEST(FileExists, FollowsLinks)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array, copied only
    // afterwards.
    char dir[] = "/tmp/fileexists-test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir, real = d + "/real.map", link = d + "/link.map",
                      dangling = d + "/dangling.map";
    FILE *fp = fopen(real.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    // A relative target is resolved from the link's own folder, not the working directory.
    ASSERT_EQ(symlink("real.map", link.c_str()), 0);
    ASSERT_EQ(symlink("nowhere.map", dangling.c_str()), 0);

    EXPECT_TRUE(fileexists(real.c_str()));
    EXPECT_TRUE(fileexists(link.c_str()));
    EXPECT_FALSE(fileexists(dangling.c_str()));
    EXPECT_FALSE(fileexists((d + "/missing.map").c_str()));

    // unlink removes a link itself, even a dangling one; rmdir needs the folder empty.
    for (const std::string &f : {real, link, dangling})
        unlink(f.c_str());
    rmdir(dir);
}
