/*
 * Writes small block tables to temporary files and reads them back through readblocktable. A good
 * table must return its angles, line numbers and weights, scaled by a common factor if their sum
 * would overflow. A bad one must return a failure with its message, line and file.
 */
#include "files/blocktable.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tempfile.h"

namespace
{

/* A block table file of the given text. */
struct tablefixture : tempfile {
    explicit tablefixture(const std::string &text) : tempfile(text, "a.blocks")
    {
    }
};

TEST(BlockTable, ReadsBackWhatItsColumnsName)
{
    EXPECT_EQ(blockcolumns(3), "phi psi w1 w2 w3");
    // The first line is free text and the blank line ends the data, so "ignored" is not refused as
    // a bad row. The last weight is the smallest positive double, which must not be read as 0.
    tablefixture f("samplemap: 3 blocks\n" + blockcolumns(3) +
                   "\n0 0 1 2 3\n10 -170 0.5 0 4.9406564584124654e-324\n\nignored\n");
    blocktable t;

    ASSERT_FALSE(readblocktable(f.path.c_str(), &t));
    EXPECT_EQ(t.blocks, 3);
    EXPECT_EQ(t.phi, (std::vector<double>{0, 10}));
    EXPECT_EQ(t.psi, (std::vector<double>{0, -170}));
    EXPECT_EQ(t.line, (std::vector<long>{3, 4}));
    // Weights lie row by row, t.blocks to a row: block b of row r, both from 0, is at r * 3 + b,
    // so 0.5 is at index 3.
    EXPECT_EQ(t.weights, (std::vector<double>{1, 2, 3, 0.5, 0, 4.9406564584124654e-324}));
}

TEST(BlockTable, WeightsSummingBeyondADoubleAreScaledAlike)
{
    /* Weights are relative: a table whose sums would overflow is scaled by
     * one power of two, exactly, where it gave populations of inf / inf. */
    tablefixture f("x\n" + blockcolumns(2) + "\n0 0 1e308 1e308\n10 10 1e308 3\n20 20 0 1\n");
    const std::vector<double> given = {1e308, 1e308, 1e308, 3, 0, 1};
    blocktable t;
    double total = 0.0;

    ASSERT_FALSE(readblocktable(f.path.c_str(), &t));
    ASSERT_EQ(t.weights.size(), given.size());
    // The power of two is taken from the first weight's exponent before and after reading, so the
    // test does not fix its size, only that every weight shares it.
    const int scale = ilogb(t.weights[0]) - ilogb(given[0]);
    for (size_t k = 0; k < given.size(); k++) {
        // Scaling by a power of two changes only the exponent here, so exact equality holds, for
        // the small 3 and 1 too.
        EXPECT_EQ(t.weights[k], ldexp(given[k], scale)) << k;
        total += t.weights[k];
    }
    EXPECT_LT(scale, 0);
    EXPECT_TRUE(isfinite(total));
    EXPECT_TRUE(isfinite(t.weights[0] * 1e6)); /* a weighted average's products too */
}

TEST(BlockTable, RefusesWhatIsNoTable)
{
    const std::string notable = "not a block table: its second line is phi psi w1 ... wN, N from "
                                "2 to 1000";
    const std::string many = blockcolumns(1001);
    const struct {
        std::string text;
        const char *what;
        long line;
    } cases[] = {
        {"x\nphi psi F at 300 K\n0 0 1\n", notable.c_str(), 2}, /* a map */
        {"x\nphi psi w1\n0 0 1\n", notable.c_str(), 2},         /* one block */
        {"x\nphi psi w2 w1\n0 0 1 2\n", notable.c_str(), 2},
        {"x\n" + many + "\n", notable.c_str(), 2},
        {"x\n", notable.c_str(), 2},
        {"x\nphi psi w1 w2\n", "no data rows", 0},
        {"x\nphi psi w1 w2\n0 0 1\n", "3 numbers, 4 wanted (phi, psi and a weight for each block)",
         3},
        {"x\nphi psi w1 w2\n0 0 1 2\n0 0 1 2 3\n",
         "5 numbers, 4 wanted (phi, psi and a weight for each block)", 4},
        {"x\nphi psi w1 w2\n0 0 1 2x\n", "column 4 is not a number", 3},
        {"x\nphi psi w1 w2\n0 0 1 -1\n", "column 4 is a weight that is negative or not finite", 3},
        {"x\nphi psi w1 w2\n0 0 inf 1\n", "column 3 is a weight that is negative or not finite", 3},
        {"x\nphi psi w1 w2\nnan 0 1 1\n", "column 1 is an angle that is not finite", 3},
    };

    for (const auto &c : cases) {
        tablefixture f(c.text);
        blocktable t;
        const failure e = readblocktable(f.path.c_str(), &t);

        // The text is cut to 60 characters because the case of 1001 columns would flood the
        // message.
        EXPECT_EQ(e.what, c.what) << c.text.substr(0, 60);
        EXPECT_EQ(e.line, c.line) << c.text.substr(0, 60);
        EXPECT_EQ(e.file, f.path);
    }
}

} // namespace
