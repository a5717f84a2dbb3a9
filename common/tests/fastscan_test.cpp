#include "text/fastscan.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "text/linereader.h"

namespace
{

/* SUITE_DIFF_SCALE=100 makes the long run of 10^8 comparisons. */
size_t scale()
{
    const char *s = getenv("SUITE_DIFF_SCALE");

    return s != nullptr && atol(s) > 0 ? (size_t)atol(s) : 1;
}

/* Tokens where the fast path and the C library could part: every one the
 * fast path must leave to sscanf, and plain numbers of every shape. */
const std::vector<std::string> ODD = {
    "1e", "1e+", "1E-", "100ergs", "1e5.5", "1.2.3", "0x1p3", "0x", "0xg", "inf", "-INF", "Infin",
    "infinity", "nan", "NaN(123)", "-nan", "+", "-", ".", "+.", "-.e5", "1e400", "-1e400", "1e-400",
    "4.9e-324", "2.4e-324", "+-5", "--5", "5-", "1,5", "1.5e+05x", "\xd9\xa1", "e5", "+5", ".5",
    "5.", "00012", "-0", "+0.0", "1e308", "1.7976931348623157e308", "1.7976931348623159e308",
    "999999999999999", "9999999999999999", "-0.000000000000000000000123",
    "0.0000000000000000000001", "0.00000000000000000000001", "-.5", "+.5",
    /* high bytes glued to digits, runs of 8 and 16 digits */
    "1\xfa",
    "12345678\xff"
    "9",
    "0.1\xfb"
    "2",
    "12345678", "1234567890123456", "-12345678.12345678"};

std::string token(std::mt19937_64 &rng)
{
    char buf[64];
    uint64_t bits = rng();
    double d;

    switch (bits % 6) {
    case 0:
        return ODD[rng() % ODD.size()];
    case 1:
        memcpy(&d, &bits, sizeof d);
        snprintf(buf, sizeof buf, "%.17g", d);
        return buf;
    case 2:
        snprintf(buf, sizeof buf, "%.*f", (int)(rng() % 8),
                 std::uniform_real_distribution<double>(-400, 400)(rng));
        return buf;
    case 3:
        snprintf(buf, sizeof buf, "%lld.%llde%d", (long long)(rng() % 100000),
                 (long long)(rng() % 1000), (int)(rng() % 40) - 20);
        return buf;
    case 4: { /* digits on both sides of the point, around 15 and 22 of them */
        std::string s = bits & 32 ? "-" : bits & 64 ? "+" : "";
        int whole = (int)(rng() % 18), decimals = (int)(rng() % 26);

        for (int i = 0; i < whole; i++)
            s += (char)('0' + (i == 0 && bits & 128 ? 0 : rng() % 10));
        if (decimals > 0 || bits & 256)
            s += '.';
        for (int i = 0; i < decimals; i++)
            s += (char)('0' + (i < decimals / 2 && bits & 512 ? 0 : rng() % 10));
        return s;
    }
    default:
        return std::to_string((long long)(rng() % 2000001) - 1000000);
    }
}

/* A number the fast path reads, as most of a file's numbers are. */
std::string plaintoken(std::mt19937_64 &rng)
{
    char buf[64];

    snprintf(buf, sizeof buf, "%.*f", (int)(rng() % 8),
             std::uniform_real_distribution<double>(-400, 400)(rng));
    return buf;
}

/* What sscanf(line, "%lf%lf...") with n conversions gives. */
int byscanf(const char *line, double *want, int n)
{
    switch (n) {
    case 1:
        return sscanf(line, "%lf", &want[0]);
    case 2:
        return sscanf(line, "%lf%lf", &want[0], &want[1]);
    case 3:
        return sscanf(line, "%lf%lf%lf", &want[0], &want[1], &want[2]);
    case 4:
        return sscanf(line, "%lf%lf%lf%lf", &want[0], &want[1], &want[2], &want[3]);
    case 5:
        return sscanf(line, "%lf%lf%lf%lf%lf", &want[0], &want[1], &want[2], &want[3], &want[4]);
    default:
        return sscanf(line, "%lf%lf%lf%lf%lf%lf", &want[0], &want[1], &want[2], &want[3], &want[4],
                      &want[5]);
    }
}

/* Whole lines of up to seven tokens between white space of every kind. */
TEST(ScanReals, ReadsWhatSscanfReads)
{
    /* Blanks are skipped eight at a time: runs of 7 to 17, as in aligned columns. */
    static const char *const GAPS[] = {" ",         "  ",       "\t",        " \t ",
                                       "\r",        "\v",       "\f",        "\n",
                                       "       ",   "        ", "         ", "        \t        ",
                                       "    \t    "};
    const size_t NGAPS = sizeof GAPS / sizeof GAPS[0];
    std::mt19937_64 rng(20261223);
    long differing = 0;

    for (long k = 0; k < 1000000L * (long)scale(); k++) {
        std::string line = rng() % 4 == 0 ? GAPS[rng() % NGAPS] : "";
        int tokens = (int)(rng() % 8);

        for (int t = 0; t < tokens; t++)
            line += token(rng) + GAPS[rng() % NGAPS];
        if (rng() % 8 == 0 && !line.empty())
            line.pop_back();
        int n = 1 + (int)(rng() % 6);
        double got[6], want[6];

        for (int i = 0; i < 6; i++)
            got[i] = want[i] = -7.25;
        /* The padded text a linereader gives */
        std::string text = line + std::string(LINEPAD, '\0');
        int r = scanreals(text.c_str(), got, n);
        int s = byscanf(line.c_str(), want, n);
        bool same = r == s && memcmp(got, want, sizeof got) == 0;
        if (!same && differing++ < 10)
            ADD_FAILURE() << "line \"" << line << "\", " << n << " values: " << r
                          << " read, sscanf " << s;
    }
    EXPECT_EQ(differing, 0);
}

/* Files of such lines read through a line reader, each line as sscanf reads
 * it: lines parsed in place, lines that go the general way, lines that run
 * across the reader's blocks, NUL bytes, carriage returns, a last line
 * without a newline. */
TEST(ReadRow, ReadsEachLineAsSscanfReadsIt)
{
    static const char *const GAPS[] = {" ",  "  ",      "\t",       "\r",
                                       "\v", "       ", "        ", "         "};
    std::mt19937_64 rng(11);
    long differing = 0;

    for (long k = 0; k < 4000L * (long)scale(); k++) {
        int n = 1 + (int)(rng() % 6), count = (int)(rng() % 80);
        std::vector<std::string> lines;
        std::string bytes;

        for (int i = 0; i < count; i++) {
            std::string line = rng() % 4 == 0 ? GAPS[rng() % 8] : "";
            int tokens = (int)(rng() % 8);

            for (int t = 0; t < tokens; t++)
                line += token(rng) + GAPS[rng() % 8];
            if (rng() % 50 == 0)
                line.insert(rng() % (line.size() + 1), 1, '\0');
            if (rng() % 200 == 0)
                line += std::string(70000, ' ');
            lines.push_back(line);
            bytes += line;
            /* An empty last line is a line only when a newline ends it. */
            if (i + 1 < count || rng() % 2 == 0 || line.empty())
                bytes += '\n';
        }
        FILE *fp = fmemopen((void *)bytes.data(), bytes.size(), "r");
        ASSERT_NE(fp, nullptr);
        linereader in(fp);
        for (size_t i = 0; i <= lines.size(); i++) {
            double got[6], want[6];

            for (int v = 0; v < 6; v++)
                got[v] = want[v] = -7.25;
            int r = readrow(in, got, n);
            int s = READ_END;
            if (i < lines.size()) {
                s = byscanf(lines[i].c_str(), want, n);
                if (s == EOF)
                    s = lines[i].find_first_not_of(" \t\n\v\f\r") == std::string::npos ? READ_BLANK
                                                                                       : 0;
            }
            bool same = r == s && memcmp(got, want, sizeof got) == 0;
            if (!same && differing++ < 10)
                ADD_FAILURE() << "line " << i << " \"" << (i < lines.size() ? lines[i] : "")
                              << "\", " << n << " values: " << r << " read, sscanf " << s;
        }
        fclose(fp);
    }
    EXPECT_EQ(differing, 0);
}

} // namespace

namespace
{

/* The loops the programs ran over the file, for comparison. */
std::vector<double> byfscanf(const std::string &bytes, bool label, long limit)
{
    std::vector<double> out;
    FILE *fp = fmemopen((void *)bytes.data(), bytes.size(), "r");
    double v[4];

    for (long records = 0; fp != nullptr && records <= limit; records++) {
        if (label ? fscanf(fp, "%*s%lf%lf", &v[0], &v[1]) != 2
                  : fscanf(fp, "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3]) != 4)
            break;
        out.insert(out.end(), v, v + (label ? 2 : 4));
    }
    if (fp != nullptr)
        fclose(fp);
    return out;
}

/* Tables and profiles over many lines, with odd tokens, NUL bytes, labels
 * of every kind and cut ends; long ones run over many of the blocks the
 * stream is read in, with tokens and runs of white space across their
 * ends. */
TEST(ScanRecords, ReadsWhatTheFscanfLoopReads)
{
    static const char *const GAPS[] = {" ",    "\n", "\t",        " \n ",
                                       "\r\n", "  ", "         ", "        \n       "};
    const std::string LONGGAP(40000, ' ');
    std::mt19937_64 rng(7);
    long differing = 0;

    for (long k = 0; k < 20000L * (long)scale(); k++) {
        bool label = rng() % 2 == 0, odd = rng() % 4 != 0;
        std::string bytes;
        long records = (long)(rng() % 50 == 0 ? rng() % 5000 : rng() % 40);
        auto gap = [&]() -> const std::string {
            return records > 40 && rng() % 3000 == 0 ? LONGGAP : GAPS[rng() % 8];
        };

        for (long r = 0; r < records; r++) {
            if (label)
                bytes += (rng() % 10 == 0 ? token(rng) : "P" + std::to_string(r)) + gap();
            for (int i = 0; i < (label ? 2 : 4); i++)
                bytes += (odd ? rng() % 30 == 0 ? ODD[rng() % ODD.size()] : token(rng)
                              : plaintoken(rng)) +
                         gap();
        }
        if (rng() % 10 == 0 && !bytes.empty())
            bytes.insert(rng() % bytes.size(), 1, '\0');
        if (rng() % 5 == 0 && !bytes.empty())
            bytes.resize(rng() % bytes.size());
        long limit = rng() % 4 == 0 ? 5 : rng() % 2 == 0 ? 1500 : 100000;
        std::vector<double> got;
        FILE *fp = fmemopen((void *)bytes.data(), bytes.size() + (bytes.empty() ? 1 : 0), "r");

        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(scanrecords(fp, label, limit, got), 0);
        fclose(fp);
        std::vector<double> want =
            bytes.empty() ? std::vector<double>() : byfscanf(bytes, label, limit);
        bool same =
            got.size() == want.size() &&
            (got.empty() || memcmp(got.data(), want.data(), got.size() * sizeof got[0]) == 0);
        if (!same && differing++ < 5)
            ADD_FAILURE() << (label ? "profile" : "table") << " of " << bytes.size()
                          << " bytes: " << got.size() << " values, the loop " << want.size();
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
