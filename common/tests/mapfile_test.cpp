#include "files/mapfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "files/fileoper.h"
#include "tempfile.h"

namespace
{

/* A map file of the given text. */
struct mapfixture : tempfile {
    explicit mapfixture(const std::string &text) : tempfile(text, "a.map")
    {
    }
};

const char HEADER[] = "a vacuum map\n phi psi E\n";

/* Each refusal of a map's rows is said of the file at the line of the row,
 * and printing it is left to the caller. */
TEST(ReadMapRows, RefusesARowAtItsLine)
{
    const struct {
        const char *rows;
        const char *what;
        long line;
    } cases[] = {
        {"0 0 1\n10 0\n", "fewer than three numbers", 4},
        {"0 0 1\n0 10 2\n0 20 3 4 5 6\n", "six numbers a line: an optical rotation map", 5},
        {"0 0 inf\n", "a number that is not finite", 3},
        {"0 0 1 nan\n", "a number that is not finite", 3},
        {"0 0 1\n0 10 2\n\n0 20 x\n", "", 0}, /* the rows end at a blank line */
    };

    for (const auto &c : cases) {
        const mapfixture map(HEADER + std::string(c.rows));
        std::vector<maprow> rows;
        char header[LINELENGTH];

        testing::internal::CaptureStderr();
        const failure f = readmaprows(map.path.c_str(), rows, header);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.rows;
        EXPECT_EQ(f.what, c.what) << c.rows;
        EXPECT_EQ(f.line, c.line) << c.rows;
        if (f)
            EXPECT_EQ(f.file, map.path) << c.rows;
        else
            EXPECT_EQ(rows.size(), 2u);
        EXPECT_STREQ(header, "a vacuum map");
    }
}

/* A file that cannot be opened, or a folder, is refused as argopen refuses
 * it, without a message; a name that is empty is kept as the name. */
TEST(ReadMapRows, AFileThatCannotBeReadIsRefusedQuietly)
{
    const struct {
        const char *name;
        const char *what;
    } cases[] = {
        {"/nonexistent/a.map", "cannot open: No such file or directory"},
        {"", "cannot open: No such file or directory"},
        {"/", "Is a directory"},
    };

    for (const auto &c : cases) {
        std::vector<maprow> rows;

        testing::internal::CaptureStderr();
        const failure f = readmaprows(c.name, rows, NULL);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(f.what, c.what) << c.name;
        EXPECT_EQ(f.line, 0) << c.name;
        EXPECT_EQ(f.file, std::string(c.name));

        testing::internal::CaptureStderr();
        EXPECT_EQ(argopen(c.name), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "prog: " + std::string(c.name) + ": " + c.what + "\n");
    }
}

} // namespace
