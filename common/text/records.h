#ifndef RECORDS_H
#define RECORDS_H

#include <string>
#include <vector>

/*
 * The results that the programs write as CSV and JSON: tables of records,
 * each a value for each of the table's named fields. A value is a number by
 * the rule of how it was made (see machinetext.h), a whole number, a text,
 * or none: an empty field in CSV, null in JSON.
 */
class fieldvalue
{
  public:
    static fieldvalue none();
    /* A number read from an input, written as it was read. */
    static fieldvalue asread(double v);
    /* A number computed from the input, by the 12-digit rule. */
    static fieldvalue computed(double v);
    /* The same for a result computed in wider arithmetic; none beyond the
     * largest double. */
    static fieldvalue wide(long double v);
    static fieldvalue whole(long long v);
    static fieldvalue text(const std::string &s);

    /* As a CSV field: a text that holds a comma, a quote or a line break
     * quoted, its quotes doubled. */
    std::string csv() const;
    std::string json() const;

  private:
    enum form { NONE, ASREAD, COMPUTED, WIDE, WHOLE, TEXT };
    explicit fieldvalue(form f, long double number = 0.0L) : form_(f), number_(number)
    {
    }
    std::string number(const char *none) const;

    form form_;
    long double number_ = 0.0L; /* of the numbers; a double's value exactly */
    long long whole_ = 0;
    std::string text_;
};

/* The names of a table's fields, in order, and a record: its values in the
 * same order. */
using fieldnames = std::vector<const char *>;
using record = std::vector<fieldvalue>;

/* A line of CSV, its line break included: the names, for the header, or a
 * record. */
std::string csvline(const fieldnames &names);
std::string csvline(const record &r);

/* The members of a JSON object of the record, "name": value, a comma and a
 * blank between them. */
std::string jsonmembers(const fieldnames &names, const record &r);

#endif
