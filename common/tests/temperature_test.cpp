/*
 * Checks the numeric edges of the thermal functions and the parsing of a temperature argument. The
 * energies and temperatures reach the limits of double, where a plain evaluation would overflow or
 * divide by zero, and the results must stay finite. The argument test compares status, message and
 * stored value together.
 */
#include "analysis/thermal.h"
#include "console/cmdline.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>

TEST(ThermalEnergy, TheFormulaAndNoOverflowBelowItsResult)
{
    // Exact equality holds only if the operations are done in this same order, since each one
    // rounds.
    EXPECT_EQ(thermalenergy(298.0), ((1.38062e-23 * 298.0) * 6.0221e23) / 4185.5);
    EXPECT_NEAR(thermalenergy(298.0), 0.591958, 1e-6);
    /* The product kB x T x NA passes the largest double; RT does not. */
    double rt = thermalenergy(DBL_MAX);
    EXPECT_TRUE(isfinite(rt));
    // The result is near 3.6e305, so the ratio to DBL_MAX, about 0.002, is compared instead.
    EXPECT_NEAR(rt / DBL_MAX, 1.38062e-23 * 6.0221e23 / 4185.5, 1e-15);
}

TEST(Boltzmann, FiniteWeightsForFiniteEnergies)
{
    // The weight is exp(-(e - ref) / rt). With e and ref at 1e308 and -1e308 the difference is
    // infinite, but with rt at 1e308 the quotient is just 2, so the weight must be exp(-2), not 0.
    const struct {
        double e, ref, rt, weight;
    } cases[] = {
        {1.0, 0.0, 1.0, exp(-1.0)},
        {5.0, 5.0, 0.0, 1.0}, /* RT underflowed to 0: the reference still weighs 1 */
        {1.0, 0.0, 0.0, 0.0},
        {1e308, -1e308, 0.59, 0.0}, /* the difference overflows */
        {1e308, -1e308, 1e308, exp(-2.0)},
        {1e308, -1e308, DBL_MAX, exp(-(1e308 / DBL_MAX) * 2.0)},
    };

    for (const auto &c : cases) {
        double w = boltzmann(c.e, c.ref, c.rt);
        EXPECT_TRUE(isfinite(w)) << c.e << " " << c.ref << " " << c.rt;
        EXPECT_NEAR(w, c.weight, 1e-12) << c.e << " " << c.ref << " " << c.rt;
    }
}

/* Each refusal sees the value just read, never the default already held. */
TEST(TemperatureArg, ChecksTheValueItRead)
{
    // "inf" and "nan" are read as numbers and need their own refusal, while "300K" fails for the
    // text after its digits.
    const struct {
        const char *text;
        int status;
        const char *message;
        double t;
    } cases[] = {
        {"77", 0, "", 77.0},
        {"1e-300", 0, "", 1e-300},
        {"inf", 1, "prog: inf: temperature is not finite\n", 0.0},
        {"nan", 1, "prog: nan: temperature is not finite\n", 0.0},
        {"0", 1, "prog: 0: temperature must be above 0 K\n", 0.0},
        {"-5", 1, "prog: -5: temperature must be above 0 K\n", 0.0},
        {"300K", 1, "prog: 300K: temperature is not a number\n", 0.0},
    };

    for (const auto &c : cases) {
        double t = 298.0;

        testing::internal::CaptureStderr();
        EXPECT_EQ(temperaturearg(c.text, &t), c.status) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.text;
        // The 0.0 in the refused rows is a filler and is not compared.
        if (c.status == 0) {
            EXPECT_EQ(t, c.t) << c.text;
        }
    }
}
