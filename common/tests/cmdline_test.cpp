#include "console/cmdline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{

const struct usage MERGE = {"prog", "[-q] -o TARGET MAP...", "Merges maps.", "  -q  quiet\n",
                            false};
const struct usage NUMBERS = {"prog", "[-T T] X Y", "Takes numbers.", "", true};

const struct option MERGEOPTS[] = {{"output", required_argument, NULL, 'o'},
                                   {"quiet", no_argument, NULL, 'q'},
                                   {"outline", no_argument, NULL, 'L'},
                                   {}};
const struct option NUMBEROPTS[] = {{"temperature", required_argument, NULL, 'T'}, {}};

/* What a command line was read as: each option as its letter and its
 * value ("-o=x", "-q"), then the operands, each in "[]". */
std::string readline(std::vector<std::string> words, const char *shortopts,
                     const struct option *longopts, const struct usage *u)
{
    std::vector<char *> argv;
    std::string read;
    int opt;

    words.insert(words.begin(), "prog");
    for (std::string &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const int argc = (int)words.size();
    optionreader options(argc, argv.data(), shortopts, longopts, u);
    while ((opt = options.enext()) != -1) {
        read += std::string("-") + (char)opt;
        if (optarg != NULL)
            read += std::string("=") + optarg;
        read += " ";
    }
    for (int k = optind; k < argc; k++)
        read += "[" + std::string(argv[(size_t)k]) + "]";
    return read;
}

std::string merge(const std::vector<std::string> &words)
{
    return readline(words, "o:q", MERGEOPTS, &MERGE);
}

std::string numbers(const std::vector<std::string> &words)
{
    return readline(words, "T:", NUMBEROPTS, &NUMBERS);
}

/* Options anywhere among the operands, which keep their order; "--" ends
 * the options, and the operands before it stay first; a long option as
 * typed or cut short while it is one option's only. */
TEST(OptionReader, OptionsAndOperandsInAnyOrder)
{
    const struct {
        std::vector<std::string> words;
        const char *read;
    } cases[] = {
        {{"-q", "-o", "t.map", "a.map", "b.map"}, "-q -o=t.map [a.map][b.map]"},
        {{"a.map", "-o", "t.map", "b.map", "-q"}, "-o=t.map -q [a.map][b.map]"},
        {{"a.map", "-ot.map", "-q", "b.map", "c.map"}, "-o=t.map -q [a.map][b.map][c.map]"},
        {{"-qo", "t.map", "a.map"}, "-q -o=t.map [a.map]"},
        {{"a.map", "--", "-q", "b.map"}, "[a.map][-q][b.map]"},
        {{"-q", "a.map", "--", "--output", "x"}, "-q [a.map][--output][x]"},
        {{"a.map", "-", "-q"}, "-q [a.map][-]"},
        {{"--output=t.map", "--quiet", "a.map"}, "-o=t.map -q [a.map]"},
        {{"--output", "t.map", "a.map"}, "-o=t.map [a.map]"},
        {{"--outp=t.map", "--q", "a.map"}, "-o=t.map -q [a.map]"},
        {{"-o", "-q", "a.map"}, "-o=-q [a.map]"}, /* a value is the next word, whatever it is */
        {{}, ""},
    };

    for (const auto &c : cases)
        EXPECT_EQ(merge(c.words), c.read) << c.read;
}

/* Where the operands are numbers, a negative number is an operand, also
 * after an option; anything else that starts with a dash is an option. */
TEST(OptionReader, NegativeNumbersAreOperands)
{
    EXPECT_EQ(numbers({"-5", "-T", "300", "-.5"}), "-T=300 [-5][-.5]");
    EXPECT_EQ(numbers({"-1e3", "2", "-T", "-20"}), "-T=-20 [-1e3][2]");
    EXPECT_EQ(numbers({"--", "-T", "3"}), "[-T][3]");
}

/* One process may read one command line after another: each reader starts
 * getopt afresh, with its own options, and sees its own words to the end. */
TEST(OptionReader, OneCommandLineAfterAnother)
{
    EXPECT_EQ(merge({"a.map", "-q", "-o", "t.map"}), "-q -o=t.map [a.map]");
    EXPECT_EQ(numbers({"-T", "77", "-1", "2"}), "-T=77 [-1][2]");
    EXPECT_EQ(merge({"-qo", "u.map", "b.map"}), "-q -o=u.map [b.map]");
    EXPECT_EQ(merge({"b.map", "--quiet"}), "-q [b.map]");
}

/* The words it ends the program at: what it prints (standard output sent
 * to standard error here, to be seen), and the status. */
TEST(OptionReaderDeathTest, HelpVersionAndUsageErrorsEndTheProgram)
{
    const char usage[] = "Usage: prog \\[-q\\] -o TARGET MAP...\n";
    const struct {
        std::vector<std::string> words;
        int status;
        std::string said;
    } cases[] = {
        {{"a.map", "--help"}, 0, std::string("^") + usage + "Merges maps.\n\n  -q  quiet\n$"},
        {{"-h"}, 0, std::string("^") + usage},
        {{"-q", "--version", "-x"},
         0,
         "^prog \\(torsion map tools\\) [0-9.]+\nCopyright \\(c\\) 2026 the torsion map tools "
         "authors\nLicense: MIT\n$"},
        {{"a.map", "-x"},
         2,
         std::string("^prog: -x: unknown option\n") + usage + "Try 'prog --help' for more.\n$"},
        {{"--bogus=1"}, 2, "^prog: --bogus: unknown option\n"},
        {{"--out", "t.map"}, 2, "^prog: --out: unknown option\n"}, /* --output or --outline */
        {{"--quiet=1"}, 2, "^prog: --quiet: unknown option\n"},
        {{"a.map", "-o"}, 2, "^prog: -o: needs a value\n"},
        {{"a.map", "--output"}, 2, "^prog: --output: needs a value\n"},
        {{"-5"}, 2, "^prog: -5: unknown option\n"}, /* no numbers among the operands */
    };

    for (const auto &c : cases)
        EXPECT_EXIT(
            {
                dup2(2, 1);
                merge(c.words);
            },
            testing::ExitedWithCode(c.status), c.said)
            << c.words.back();
}

} // namespace
