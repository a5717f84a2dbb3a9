/*
 * Reads the table of a map in two stages, with the format settled in the first. Opening looks at
 * the first line that holds data: a comma keeps the line reader for the rows, and anything else
 * rewinds the file and hands it to the column reader. Which of the two readers exists afterwards
 * tells the row stage what to do, so the rows can be read only after a successful open. Both ways
 * append to the same table and stop at the first bad row with a message.
 */
#include "source.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "analysis/mapgrid.h"
#include "files/columnfile.h"
#include "files/complain.h"
#include "files/fileoper.h"
#include "text/linereader.h"
#include "text/readresult.h"

namespace
{

const char SPACE[] = " \t\n\v\f\r";

std::string trimmed(const char *s, size_t n)
{
    // strchr also finds the terminator of SPACE, so without the test for '\0' a NUL byte in the
    // line would be dropped as white space.
    while (n > 0 && s[0] != '\0' && strchr(SPACE, s[0]) != nullptr) {
        s++;
        n--;
    }
    while (n > 0 && s[n - 1] != '\0' && strchr(SPACE, s[n - 1]) != nullptr)
        n--;
    return std::string(s, n);
}

/* A line that holds no data: blank, or a "#" comment. */
bool nodata(const char *line, long length)
{
    // The length must not be negative, as the cast would make it huge: callers test it first.
    const std::string t = trimmed(line, (size_t)length);

    return t.empty() || t[0] == '#';
}

/* The fields of a comma-separated line, white space around them dropped. */
std::vector<std::string> fields(const char *line, long length)
{
    std::vector<std::string> out;
    const char *s = line, *end = line + length;

    // A line of n commas gives n + 1 fields, empty ones included: "1,,2" gives "1", "" and "2".
    // The result is thus never empty.
    for (;;) {
        const char *comma = (const char *)memchr(s, ',', (size_t)(end - s));
        out.push_back(trimmed(s, (size_t)((comma ? comma : end) - s)));
        if (comma == nullptr)
            return out;
        s = comma + 1;
    }
}

/* The whole field as a number, as strtod reads it. */
bool number(const std::string &field, double *v)
{
    char *end;

    // strtod stops at a NUL, so "1\0x" would pass as 1; an empty field would pass as 0.
    if (field.empty() || field.find('\0') != std::string::npos)
        return false;
    *v = strtod(field.c_str(), &end);
    return *end == '\0';
}

std::string unquoted(const std::string &name)
{
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return name.substr(1, name.size() - 2);
    return name;
}

/* The columns of a request, from 1: a profile's angle twice. */
std::vector<int> chosen(const struct request &r)
{
    // Columns 0 and 3 of a profile give {1, 1, 4}; column[1] is then not read.
    return {r.column[0] + 1, r.column[r.angles == 2 ? 1 : 0] + 1, r.column[2] + 1};
}

/* Column c (from 1) in messages: "column 3 (ff)", or "column 3" where
 * no header names it. */
std::string columnname(const struct request &r, int c)
{
    std::string label = "column " + std::to_string(c);

    for (int k = 0; k < 3; k++)
        if (r.column[k] + 1 == c && r.name[k] != label)
            return label + " (" + r.name[k] + ")";
    return label;
}

void tooshort(const char *name, long line, size_t found, const struct request &r)
{
    const std::vector<int> c = chosen(r);
    // The message names the highest column needed: with columns 1, 2 and 5 chosen and 3 found, it
    // names column 5.
    const int last = *std::max_element(c.begin(), c.end());

    complain(name, line, "%zu column%s: too few for %s", found, found == 1 ? "" : "s",
             columnname(r, last).c_str());
}

int toomany(const char *name, long line)
{
    complain(name, line, "more than %d data rows", (int)MAXROWS);
    return 1;
}

} // namespace

sourcefile::sourcefile() = default;

sourcefile::~sourcefile()
{
    // The readers work on fp_, so they go before it is closed; left to themselves, members are
    // destroyed only after this body.
    columns_.reset();
    lines_.reset();
    if (fp_ != nullptr)
        fclose(fp_);
}

int sourcefile::open(const char *name, sourcetable &t)
{
    char *line = nullptr;
    long length;

    // Only the pointer is kept, so the string must last until the rows are read.
    name_ = name;
    if ((fp_ = argopen(name)) == nullptr)
        return 1;
    lines_.reset(new linereader(fp_));
    skipbytemark(*lines_);
    do {
        length = lines_->next(&line);
        // Counts skipped lines too: after two comments the first line of data is number 3.
        firstline_++;
    } while (length >= 0 && nodata(line, length));
    if (length == WHOLELINE_ERROR)
        return readerror(name, fp_);
    if (length >= 0 && memchr(line, ',', (size_t)length) != nullptr) {
        std::vector<std::string> f = fields(line, length);
        double v;
        // The values are thrown away here. With a header first_ stays empty, which tells
        // readcsvrows to start at the next line.
        if (std::all_of(f.begin(), f.end(), [&v](const std::string &s) { return number(s, &v); }))
            first_ = std::move(f);
        else
            for (const std::string &n : f)
                t.names.push_back(unquoted(n));
        return 0;
    }
    /* Columns separated by white space: read again from the start, by the
     * reader of column files. */
    lines_.reset();
    firstline_ = 0;
    // The lines read above are used up, so input that cannot seek, such as a pipe, ends here.
    if (fseek(fp_, 0, SEEK_SET) != 0) {
        complain(name, 0, "cannot be read from its start again: give a file");
        return 1;
    }
    columns_.reset(new columnfile(fp_));
    if (columns_->header() == READ_ERROR)
        return readerror(name, fp_);
    t.plumed = columns_->hasfields();
    // For a column phi the keys looked up are min_phi, max_phi, nbins_phi and periodic_phi; absent
    // ones add nothing.
    t.names = columns_->fields();
    for (const std::string &f : t.names)
        for (const char *key : {"min_", "max_", "nbins_", "periodic_"})
            if (const std::string *value = columns_->setting(key + f))
                t.settings.push_back({key + f, *value, 0});
    return 0;
}

int sourcefile::readrows(const struct request &r, sourcetable &t)
{
    return columns_ ? readcolumnrows(r, t) : readcsvrows(r, t);
}

int sourcefile::readcsvrows(const struct request &r, sourcetable &t)
{
    const std::vector<int> c = chosen(r);
    const size_t last = (size_t)*std::max_element(c.begin(), c.end());
    std::vector<std::string> f = std::move(first_);
    long line = firstline_;
    char *text;

    for (;;) {
        // Empty means that a new line is needed; only a first row kept by open skips this.
        if (f.empty()) {
            long length;
            while ((length = lines_->next(&text)) >= 0 && nodata(text, length))
                line++;
            line++;
            if (length == WHOLELINE_ERROR)
                return readerror(name_, fp_);
            if (length < 0)
                return 0;
            f = fields(text, length);
        }
        // Further fields are allowed, but the highest chosen column must exist before it is
        // indexed below.
        if (f.size() < last) {
            tooshort(name_, line, f.size(), r);
            return 1;
        }
        sourcetable::row row = {std::vector<double>(3), line};
        for (size_t k = 0; k < 3; k++)
            if (!number(f[(size_t)c[k] - 1], &row.v[k])) {
                complain(name_, line, "%s is not a number: %s", columnname(r, c[k]).c_str(),
                         f[(size_t)c[k] - 1].c_str());
                return 1;
            }
        // Tested before adding, so exactly MAXROWS rows still pass.
        if (t.rows.size() >= MAXROWS)
            return toomany(name_, line);
        t.rows.push_back(std::move(row));
        f.clear();
    }
}

int sourcefile::readcolumnrows(const struct request &r, sourcetable &t)
{
    double v[3];

    columns_->choose(chosen(r));
    for (;;) {
        const int got = columns_->next(v);
        const long line = columns_->line();

        switch (got) {
        case READ_END:
            return 0;
        case READ_BLANK:
            // Goes on with the outer loop; a result without a case here leaves the switch and is
            // stored as a row.
            continue;
        case READ_ERROR:
            return readerror(name_, fp_);
        case READ_SHORT:
            tooshort(name_, line, (size_t)columns_->found(), r);
            return 1;
        case READ_NOTNUMBER:
            complain(name_, line, "%s is not a number",
                     columnname(r, columns_->badcolumn()).c_str());
            return 1;
        case READ_FIELDS:
            // The columns were chosen by the names of the header, so they cannot change halfway.
            complain(name_, line, "a \"#! FIELDS\" line that names other columns");
            return 1;
        }
        if (t.rows.size() >= MAXROWS)
            return toomany(name_, line);
        t.rows.push_back({std::vector<double>(v, v + 3), line});
    }
}
