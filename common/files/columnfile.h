#ifndef COLUMNFILE_H
#define COLUMNFILE_H

#include <stdio.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/linereader.h"
#include "text/readresult.h"

/*
 * A file of white-space separated columns as simulation programs write them
 * (COLVAR files, xvg files, plain tables), read from where the stream
 * stands, in large blocks.
 *
 * Lines whose first character that is no blank is '#', '@' or '&' are no
 * data. Of them, PLUMED's header lines are read: "#! FIELDS name name ..."
 * names the columns (the first name is column 1) and "#! SET key value"
 * records a setting. Columns are numbered from 1. A UTF-8 byte-order mark
 * where the stream starts, which some programs write before a table, is no
 * part of the text. Nothing else may read the stream while the columnfile
 * is in use.
 *
 * What it keeps is bounded by the input, never by a number in it: one
 * value per key of the SET lines, and room for the chosen columns that a
 * line read could hold, none for a column past them.
 */
class columnfile
{
  public:
    explicit columnfile(FILE *fp) : in_(fp)
    {
    }

    /* Reads the lines of no data at the start of the file, so that the
     * names and settings of its header are known; the first other line is
     * kept for next. Returns 0, or READ_ERROR with errno set. */
    int header();

    /* Whether a FIELDS line was seen, and the names it gave. */
    bool hasfields() const
    {
        return fieldsline_ > 0;
    }
    const std::vector<std::string> &fields() const
    {
        return fields_;
    }
    /* The line of the last FIELDS line, 0 when none was seen. */
    long fieldsline() const
    {
        return fieldsline_;
    }
    /* The column of the name in the FIELDS line, 0 when it names none. */
    int column(std::string_view name) const;
    /* The value of the last SET line of the key, NULL when there is none. */
    const std::string *setting(std::string_view key) const;

    /* The columns whose values next stores, in this order (a column may be
     * chosen more than once); replaces any earlier choice. A column beyond
     * those of every line takes no room: the rows are short of it. */
    void choose(const std::vector<int> &columns);

    /*
     * Reads on to the next line that is data, a blank line or the end, and
     * stores the values of the chosen columns in values. Returns the number
     * of columns chosen for a row; READ_BLANK for a line of white space
     * only; READ_END at the end; READ_SHORT for a row of fewer columns than
     * the last column chosen (found() tells how many); READ_NOTNUMBER when
     * a chosen column holds no number (badcolumn() tells which; values then
     * holds the numbers before it); READ_FIELDS for a FIELDS line that
     * names columns other than those named so far (the new names are then
     * in fields(), and the caller may choose again); READ_ERROR, with errno
     * set, when the stream could not be read: every further call returns it
     * too. The numbers are read exactly as strtod reads them.
     */
    int next(double *values);

    /* The number of the line next returned last, from 1. */
    long line() const
    {
        return line_;
    }
    int found() const
    {
        return found_;
    }
    int badcolumn() const
    {
        return bad_;
    }

  private:
    /* The next line from the reader, counted; the first read skips a
     * byte-order mark. */
    long nextline(char **text);
    /* Reads a line of no data, which may be a header line. */
    void nodata(const char *text, long len);
    void headerline(const char *text, const char *end);
    int row(const char *text, long len, double *values);
    void reach(int most);

    linereader in_;
    std::vector<std::string> fields_;
    std::map<std::string, std::string, std::less<>> settings_;
    long fieldsline_ = 0;
    bool changed_ = false;
    /* The columns chosen; the column's place in values, or -1, for the
     * columns up to the last chosen one that a line read so far reached:
     * reach_ columns, the most such a line could hold. */
    std::vector<int> columns_, slot_;
    int reach_ = 0;
    /* Pairs (to, from) of values copied after the scan: a column chosen
     * twice. */
    std::vector<std::pair<int, int>> copies_;
    int last_ = 0;
    long line_ = 0;
    int found_ = 0, bad_ = 0;
    /* A line read by header and not returned yet. */
    char *held_ = nullptr;
    long heldlen_ = -1;
    bool holding_ = false;
    bool started_ = false;
};

/* Moves a reader that stands at the start of its stream past a UTF-8
 * byte-order mark there, reading as far as it needs; a failed read is left
 * for the reader's next line to report. */
void skipbytemark(linereader &in);

#endif
