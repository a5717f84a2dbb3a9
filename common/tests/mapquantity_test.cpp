/*
 * Checks how the column line of a map is read into a quantity, how that quantity is worded, and at
 * which temperature its values may be weighed. What readquantity finds in the line (free energy or
 * not, standard error or not, temperature) drives both quantitytext and weighingtemperature. The
 * lines written by freeenergycolumns and errorcolumns have to pass back through readquantity. A
 * free energy whose t is 0 has an unknown temperature.
 */
#include "text/mapquantity.h"

#include <gtest/gtest.h>

// The third word must be exactly F: a lower-case f or F(kcal/mol) leaves a plain energy, whose
// temperature stays 0 even if the line gives one. A temperature counts only if it is finite,
// positive and followed by K with nothing but white space after it; otherwise the map is still a
// free energy, with t 0.
TEST(MapQuantity, TheColumnLineSaysWhatTheMapHolds)
{
    const struct {
        const char *line;
        bool free;
        double t;
        const char *text;
    } cases[] = {
        {"phi psi F at 300 K", true, 300.0, "free energy at 300 K"},
        {"  phi\tpsi  F  at 298.15 K\r", true, 298.15, "free energy at 298.15 K"},
        {"phi psi F", true, 0.0, "free energy"},
        {"phi psi F at 300", true, 0.0, "free energy"},    /* no unit: unknown */
        {"phi psi F at -5 K", true, 0.0, "free energy"},   /* no temperature */
        {"phi psi F at 300 K!", true, 0.0, "free energy"}, /* words after it */
        {"phi psi F at inf K", true, 0.0, "free energy"},
        {"phi psi energy", false, 0.0, "energy"},
        {"phi psi Erel OR", false, 0.0, "energy"},
        {"phi psi F(kcal/mol) at 300 K", false, 0.0, "energy"},
        {"phi psi f at 300 K", false, 0.0, "energy"},
        {"", false, 0.0, "energy"},
        {"F", false, 0.0, "energy"},
    };

    for (const auto &c : cases) {
        const mapquantity q = readquantity(c.line);

        EXPECT_EQ(q.free, c.free) << c.line;
        EXPECT_EQ(q.t, c.t) << c.line;
        EXPECT_EQ(quantitytext(q), c.text) << c.line;
    }
}

TEST(MapQuantity, AMapOfStandardErrorsIsNoFreeEnergy)
{
    const mapquantity q = readquantity("phi psi dF at 300 K");
    EXPECT_TRUE(q.error);
    EXPECT_FALSE(q.free);
    EXPECT_EQ(q.t, 300.0);
    EXPECT_EQ(quantitytext(q), "standard error of the free energy at 300 K");
    EXPECT_EQ(quantitytext(readquantity("phi psi dF")), "standard error of the free energy");
    EXPECT_FALSE(readquantity("phi psi F").error);
    EXPECT_EQ(readquantity(errorcolumns(310.5).c_str()).t, 310.5);
    EXPECT_EQ(errorcolumns(0.0), "phi psi dF");
}

TEST(MapQuantity, ColumnLinesReadBack)
{
    EXPECT_EQ(freeenergycolumns(300.0), "phi psi F at 300 K");
    EXPECT_EQ(freeenergycolumns(0.0), "phi psi F");
    // The comparison is exact, so the temperature must be written with enough digits to give the
    // same double again.
    for (double t : {300.0, 298.15, 1e-3, 12345.6})
        EXPECT_EQ(readquantity(freeenergycolumns(t).c_str()).t, t);
}

// A -T equal to the map's temperature but for rounding is accepted, and the map's own value is
// used: 300 * (1 + 5e-10) is 1.5e-7 K off and gives 300, while 300 * (1 + 2e-9), 6e-7 K off, is
// refused. A range is refused even where its t is 300.
TEST(MapQuantity, FreeEnergiesAreWeighedAtTheirOwnTemperature)
{
    const mapquantity energy{}, at300{true, 300.0}, unknown{true, 0.0};
    const std::string refused = "free energies at 300 K give populations at 300 K only; reweight "
                                "the samples to another temperature (samplemap --energy)";
    const struct {
        mapquantity q;
        // With given false, t holds 298 though no -T named it: a known map temperature replaces
        // it, an unknown one lets it stand with a note.
        bool given, range;
        double t;     /* of -T */
        double taken; /* the temperature weighed at, where not refused */
        const char *what;
        const char *note;
    } cases[] = {
        {energy, true, false, 350.0, 350.0, "", ""},
        {energy, true, true, 250.0, 250.0, "", ""},
        {at300, false, false, 298.0, 300.0, "", ""},
        {at300, true, false, 300.0 * (1 + 5e-10), 300.0, "", ""},
        {at300, true, false, 300.0 * (1 + 2e-9), 0.0, refused.c_str(), ""},
        {at300, true, false, 350.0, 0.0, refused.c_str(), ""},
        {at300, true, true, 300.0, 0.0, refused.c_str(), ""},
        {unknown, false, false, 298.0, 298.0, "",
         "free energies at an unknown temperature, taken as at 298 K"},
        {unknown, true, false, 310.5, 310.5, "",
         "free energies at an unknown temperature, taken as at 310.5 K"},
        {unknown, true, true, 250.0, 0.0,
         "free energies at an unknown temperature give populations at one temperature only, "
         "not at a range of them",
         ""},
    };

    for (const auto &c : cases) {
        // Passed in as the temperature asked for and handed back as the one to weigh at, hence a
        // copy of the constant case.
        double t = c.t;
        failure note;
        const failure f = weighingtemperature("m.map", c.q, c.given, c.range, &t, &note);

        EXPECT_EQ(f.what, c.what) << c.t;
        EXPECT_EQ(note.what, c.note) << c.t;
        // A refused case has no temperature to compare, so its taken of 0.0 is never looked at.
        if (f) {
            EXPECT_EQ(*f.file, "m.map");
        } else {
            EXPECT_EQ(t, c.taken) << c.t;
        }
        if (note) {
            EXPECT_EQ(*note.file, "m.map");
        }
    }
}
