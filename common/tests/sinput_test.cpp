/*
 * Checks line reading and console prompts by comparing return values, stored text and exact
 * output. The stream functions read from temporary files, while the prompting ones run inside
 * withinput, which points standard input at a file and captures standard output. Standard input
 * stays redirected after such a call, so a test that needs input supplies its own. The tests also
 * share the global debug, which has to be back at 0 before the next exact comparison of output.
 */
#include "console/sinput.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "streamtext.h"

TEST(GetLine, CutsLongLineAndResumesOnTheNextLine)
{
    FILE *fp = streamof(std::string(120, 'x') + "\nnext\n");
    char buf[80];

    // A length of 80 leaves room for 79 characters and the NUL byte. The other 41 of the 120 are
    // discarded with the newline, so the second call starts at "next" and not in the middle of the
    // long line.
    EXPECT_EQ(get_line(fp, buf, 80), 79);
    EXPECT_EQ(strlen(buf), 79u);
    EXPECT_EQ(get_line(fp, buf, 80), 4);
    EXPECT_STREQ(buf, "next");
    fclose(fp);
}

TEST(GetLine, LastLineWithoutNewlineIsStoredButReportsEndOfFile)
{
    FILE *fp = streamof("1.0 2.0");
    char buf[80];

    // The result is -1 although text was stored, so a caller that stops on -1 without looking at
    // buf loses an unterminated last line. The second call finds nothing and leaves an empty
    // string.
    EXPECT_EQ(get_line(fp, buf, 80), -1);
    EXPECT_STREQ(buf, "1.0 2.0");
    EXPECT_EQ(get_line(fp, buf, 80), -1);
    EXPECT_STREQ(buf, "");
    fclose(fp);
}

TEST(GetLine, KeepsTabsAndCarriageReturnsAndDropsOnlyTheNewline)
{
    FILE *fp = streamof("a\tb\r\n\n");
    char buf[80];

    EXPECT_EQ(get_line(fp, buf, 80), 4);
    EXPECT_STREQ(buf, "a\tb\r");
    EXPECT_EQ(get_line(fp, buf, 80), 0);
    EXPECT_STREQ(buf, "");
    fclose(fp);
}

TEST(GetLine, SmallLengthsNeverWritePastTheBuffer)
{
    FILE *fp = streamof("abc\ndef\n");
    // The 'z' bytes are sentinels: one that changed would show a write beyond the length passed.
    char one = 'z';
    char buf[2] = {'z', 'z'};

    EXPECT_EQ(get_line(fp, &one, 0), 0); /* consumes "abc" and stores nothing */
    EXPECT_EQ(one, 'z');
    // Length 1 has room for the NUL byte alone, yet the call still consumes "def", which is why
    // the next one meets the end of the file.
    EXPECT_EQ(get_line(fp, buf, 1), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'z');
    EXPECT_EQ(get_line(fp, buf, 2), -1);
    fclose(fp);
}

TEST(GetLine, DebugEchoesEachLine)
{
    FILE *fp = streamof("abc\n");
    char buf[80];

    // debug is global, so it is cleared straight after the capture; left set, it would add echoes
    // to output that later tests compare exactly.
    debug = 1;
    testing::internal::CaptureStdout();
    get_line(fp, buf, 80);
    std::string out = testing::internal::GetCapturedStdout();
    debug = 0;
    EXPECT_EQ(out, "GETLINE: abc\n");
    fclose(fp);
}

TEST(PutLine, WritesTextAndNewlineAndReturnsTheNewline)
{
    FILE *fp = tmpfile();

    EXPECT_EQ(putline(fp, "Empty input line."), '\n');
    EXPECT_EQ(contentsof(fp), "Empty input line.\n");
    fclose(fp);
}

TEST(PrintError, MessagesByCode)
{
    const struct {
        unsigned code;
        const char *text;
    } cases[] = {
        {0, "Unknown error.\n"},
        {1, "Empty input line.\n"},
        {2, "Out of storage space.\n"},
        {3, "Invalid numeric value.\n"},
        {4, "Internal errormessage; bad type.\n"},
        {7, "Unknown error.\n"},
    };

    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        printerror(c.code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << "code " << c.code;
    }
}

/* Runs f with standard input read from the given bytes and returns what it
 * printed on standard output. */
template <class F> static std::string withinput(const std::string &input, F f)
{
    // mkstemp overwrites the X's with the name it picks, so path must be a writable array.
    char path[] = "/tmp/sinputXXXXXX";
    int fd = mkstemp(path);
    FILE *fp = fdopen(fd, "w");

    fputs(input.c_str(), fp);
    // Closing flushes the text to the file before standard input is opened on it.
    fclose(fp);
    EXPECT_NE(freopen(path, "r", stdin), nullptr);
    testing::internal::CaptureStdout();
    f();
    std::string out = testing::internal::GetCapturedStdout();
    // Removing the name leaves the open standard input readable on POSIX systems.
    remove(path);
    return out;
}

TEST(GetValue, ConvertsTheStartOfTheLineAndReportsBadInput)
{
    // A number is taken from the start of the line and what follows is ignored, so "3.5 kcal"
    // gives 3.5. The rows that fail expect the 0.0 that v started with, even "4.0", whose missing
    // newline makes it the end of input.
    const struct {
        const char *line;
        int code;
        double value;
    } cases[] = {
        {"3.5 kcal\n", VALUE_OK, 3.5}, {"  -2e1\n", VALUE_OK, -20.0}, {"\n", VALUE_BAD, 0.0},
        {"   \n", VALUE_BAD, 0.0},     {"kcal\n", VALUE_BAD, 0.0},    {"", VALUE_EOF, 0.0},
        {"4.0", VALUE_EOF, 0.0}, /* a last line without newline ends the input */
    };

    for (const auto &c : cases) {
        double v = 0.0;
        int code = -9;
        std::string out = withinput(c.line, [&] { code = getvalue("E: ", TYPE_REAL, &v); });
        EXPECT_EQ(code, c.code) << c.line;
        EXPECT_EQ(v, c.value) << c.line;
        EXPECT_EQ(out, "E: ");
    }
}

TEST(GetValue, IntegersStringsAndBadType)
{
    int i = 0;
    char *s = nullptr;
    int code = -9;

    withinput("42x\n", [&] { code = getvalue("", TYPE_INT, &i); });
    EXPECT_EQ(code, VALUE_OK);
    EXPECT_EQ(i, 42);
    // The string is cut to 79 characters like any long line. It is allocated for the caller, who
    // frees it.
    withinput(std::string(100, 'n') + "\n", [&] { code = getvalue("", TYPE_STRING, &s); });
    EXPECT_EQ(code, VALUE_OK);
    EXPECT_EQ(std::string(s), std::string(79, 'n'));
    free(s);
    // An empty line is a valid string, though it is VALUE_BAD when a real is asked for.
    withinput("\n", [&] { code = getvalue("", TYPE_STRING, &s); });
    EXPECT_STREQ(s, "");
    free(s);
    withinput("1\n", [&] { code = getvalue("", 5, &i); });
    EXPECT_EQ(code, VALUE_BADTYPE);
}

TEST(GetReal, RetriesUntilANumberAndEndsTheLineAfterIt)
{
    double v = 0.0;
    // The empty line and "abc" each cost one message and a new prompt; the newline after the third
    // prompt is written once 2.5 has been accepted.
    std::string out = withinput("\nabc\n2.5\n", [&] { v = getreal("T? "); });

    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(out, "T? Invalid numeric value.\nT? Invalid numeric value.\nT? \n");
}

TEST(GetRealDeathTest, EndOfInputEndsTheProgram)
{
    // The statement runs in a child process, so the exit does not end the test program. "x" is
    // refused first, and the retry then meets the end of input.
    EXPECT_EXIT(withinput("x\n", [] { getreal("T? "); }), testing::ExitedWithCode(1), "");
}

TEST(YesOrNo, RingsForEveryOtherCharacter)
{
    int r = -1;
    // Two bells: one for the lower-case 'y' and one for the newline after it. The 'Y' of "Yes" is
    // then accepted without reading "es".
    std::string out = withinput("y\nYes\n", [&] { r = yesorno("Go on"); });

    EXPECT_EQ(r, 1);
    EXPECT_EQ(out, "\nGo on: \a\a");
    out = withinput("N", [&] { r = yesorno("Go on"); });
    EXPECT_EQ(r, 0);
}

TEST(EnterName, StoresUpTo80CharactersAndEchoesInDebug)
{
    // 80 characters and the NUL byte; the input of 90 is cut to fit.
    char buf[81];
    int r = 0;
    std::string out = withinput(std::string(90, 'a') + "\n", [&] { r = enter_name("File", buf); });

    EXPECT_EQ(r, 80);
    EXPECT_EQ(strlen(buf), 80u);
    EXPECT_EQ(out, "File: ");
    debug = 1;
    out = withinput("abc\n", [&] { r = enter_name("File", buf); });
    debug = 0;
    EXPECT_EQ(out, "File: ENTER_NAME: [3] abc\n\n");
    out = withinput("", [&] { r = enter_name("File", buf); });
    EXPECT_EQ(r, -1);
}

TEST(WLine, WritesTheCharacterCountTimes)
{
    testing::internal::CaptureStdout();
    // No newline follows the five characters, and a count of 0 adds nothing.
    wline('-', 5);
    wline('x', 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-----");
}
