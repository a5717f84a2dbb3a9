#include "files/runprogram.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

/* The text of a stream from its start. */
std::string contents(FILE *fp)
{
    std::string s;
    int c;

    rewind(fp);
    while ((c = getc(fp)) != EOF)
        s += (char)c;
    return s;
}

/* How each way of ending reaches the caller, and what is said of it. The
 * arguments reach the program as given, with no shell between: the words
 * of "$1" would otherwise be split or their quotes taken. */
TEST(RunProgram, HowTheProgramEnded)
{
    static const struct {
        const char *argv[5];
        struct runresult want;
        const char *said;
    } cases[] = {
        {{"true", nullptr}, {0, 0, 0}, ""},
        {{"sh", "-c", "exit 3", nullptr}, {0, 3, 0}, "prog failed with status 3"},
        {{"sh", "-c", "kill -TERM $$", nullptr}, {0, -1, SIGTERM}, "prog was ended by signal 15"},
        {{"sh", "-c", "[ \"$1\" = \"a 'b\" ]", "sh", "a 'b"}, {0, 0, 0}, ""},
        {{"no-such-program-anywhere", nullptr}, {ENOENT, -1, 0}, "prog: No such file or directory"},
        {{"/dev/null", nullptr}, {EACCES, -1, 0}, "prog: Permission denied"},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.argv[0] + std::string(" ") + (c.argv[1] ? c.argv[2] : ""));
        const char *argv[6] = {c.argv[0], c.argv[1], c.argv[2], c.argv[3], c.argv[4], nullptr};
        struct runresult r = runprogram(argv, -1, -1);

        EXPECT_EQ(r.error, c.want.error);
        EXPECT_EQ(r.status, c.want.status);
        EXPECT_EQ(r.signal, c.want.signal);
        EXPECT_EQ(runfailure("prog", r).substr(0, strlen(c.said)), c.said);
    }
}

/* Standard input and output are the descriptors given. */
TEST(RunProgram, ReadsAndWritesTheDescriptorsGiven)
{
    FILE *in = tmpfile(), *out = tmpfile();
    const char *argv[] = {"tr", "a-z", "A-Z", nullptr};

    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    fputs("phi psi\n", in);
    fflush(in);
    rewind(in);
    struct runresult r = runprogram(argv, fileno(in), fileno(out));
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(contents(out), "PHI PSI\n");
    fclose(in);
    fclose(out);
}

} // namespace
