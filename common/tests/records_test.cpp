#include "files/jsonwriter.h"
#include "text/records.h"

#include "streamtext.h"

#include <gtest/gtest.h>
#include <math.h>

/* Each value by the rule of how it was made, none empty in CSV and null in
 * JSON; a text quoted in CSV only where it holds a separator. */
TEST(FieldValue, CsvAndJsonByTheRuleOfEachValue)
{
    const struct {
        fieldvalue v;
        const char *csv, *json;
    } cases[] = {
        {fieldvalue::none(), "", "null"},
        {fieldvalue::asread(298.0000000000001), "298.0000000000001", "298.0000000000001"},
        {fieldvalue::computed(298.0000000000001), "298", "298"},
        {fieldvalue::computed(0.1 + 0.2), "0.3", "0.3"},
        {fieldvalue::asread(NAN), "", "null"},
        {fieldvalue::computed(-INFINITY), "", "null"},
        {fieldvalue::wide(1e308L * 10), "", "null"},
        {fieldvalue::wide(2.0L / 3), "0.666666666667", "0.666666666667"},
        {fieldvalue::whole(-42), "-42", "-42"},
        {fieldvalue::text("a.map"), "a.map", "\"a.map\""},
        {fieldvalue::text("a,b \"c\".map"), "\"a,b \"\"c\"\".map\"", "\"a,b \\\"c\\\".map\""},
        {fieldvalue::text("two\nlines"), "\"two\nlines\"", "\"two\\u000alines\""},
    };

    for (const auto &c : cases) {
        EXPECT_EQ(c.v.csv(), c.csv);
        EXPECT_EQ(c.v.json(), c.json);
    }
    EXPECT_EQ(csvline(fieldnames{"step", "erel"}), "step,erel\n");
    EXPECT_EQ(csvline(record{fieldvalue::whole(0), fieldvalue::none()}), "0,\n");
    EXPECT_EQ(jsonmembers({"step", "erel"}, {fieldvalue::whole(0), fieldvalue::none()}),
              "\"step\": 0, \"erel\": null");
    EXPECT_EQ(jsonmembers({"min_phi", "a\"b"}, {fieldvalue::none(), fieldvalue::none()}),
              "\"min_phi\": null, \"a\\\"b\": null");
}

/* The layout of every document the programs write: members on a line up to
 * a break, lists one element to a line, a list of objects that hold lists,
 * an empty list, a record as a member. */
TEST(JsonWriter, TheProgramsLayout)
{
    const fieldnames names = {"basin", "erel"};
    FILE *fp = tmpfile();
    jsonwriter w(fp);

    w.open();
    w.member("map", fieldvalue::text("a.map"));
    w.member("cells", fieldvalue::whole(4));
    w.newline();
    w.member("minimum", {"phi", "psi"}, {fieldvalue::asread(0), fieldvalue::asread(-60)});
    w.newline();
    w.openlist("temperatures");
    for (int t = 0; t < 2; t++) {
        w.open();
        w.member("temperature", fieldvalue::computed(300 + t));
        w.newline();
        w.openlist("basins");
        for (int b = 0; b < 2 - t; b++)
            w.element(names, {fieldvalue::whole(b + 1), fieldvalue::computed(b * 1.5)});
        w.closelist();
        w.newline();
        w.openlist("saddles");
        w.closelist();
        w.close();
    }
    w.closelist();
    w.close();
    EXPECT_EQ(contentsof(fp), "{\"map\": \"a.map\", \"cells\": 4,\n"
                              " \"minimum\": {\"phi\": 0, \"psi\": -60},\n"
                              " \"temperatures\": [\n"
                              "  {\"temperature\": 300,\n"
                              "   \"basins\": [\n"
                              "    {\"basin\": 1, \"erel\": 0},\n"
                              "    {\"basin\": 2, \"erel\": 1.5}\n"
                              "   ],\n"
                              "   \"saddles\": [\n"
                              "   ]},\n"
                              "  {\"temperature\": 301,\n"
                              "   \"basins\": [\n"
                              "    {\"basin\": 1, \"erel\": 0}\n"
                              "   ],\n"
                              "   \"saddles\": [\n"
                              "   ]}\n"
                              " ]}\n");
    fclose(fp);
}
