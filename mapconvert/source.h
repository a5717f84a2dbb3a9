#ifndef SOURCE_H
#define SOURCE_H

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "convert.h"

class columnfile;
class linereader;

/*
 * A file to convert, read in two steps: its header (the names of its
 * columns and the settings of its grid), then, once the columns are
 * chosen, its rows.
 *
 * It holds comma-separated columns when its first line that is neither
 * blank nor a "#" comment holds a comma; that line is a header when one of
 * its fields is no number, and names the columns (double quotes around a
 * name dropped). Else it holds columns separated by white space, named by
 * PLUMED's "#! FIELDS" line, with its "#! SET" lines. A UTF-8 byte-order
 * mark at its start, as spreadsheets write before a CSV file, is no part of
 * its text.
 */
class sourcefile
{
  public:
    sourcefile();
    ~sourcefile();
    sourcefile(const sourcefile &) = delete;
    sourcefile &operator=(const sourcefile &) = delete;

    /* Opens the file and reads its header into t. Returns 0, or 1 after a
     * message. */
    int open(const char *name, sourcetable &t);
    /* Reads the rows into t, each with the values of the columns of r:
     * phi, psi (phi again for a profile), the value. Returns 0, or 1 after
     * a message "prog: name: line N: what". */
    int readrows(const struct request &r, sourcetable &t);

  private:
    int readcsvrows(const struct request &r, sourcetable &t);
    int readcolumnrows(const struct request &r, sourcetable &t);
    const char *name_ = nullptr;
    FILE *fp_ = nullptr;
    std::unique_ptr<linereader> lines_;
    std::unique_ptr<columnfile> columns_;
    /* The first line of a comma-separated file's data, kept for readrows. */
    std::vector<std::string> first_;
    long firstline_ = 0;
};

#endif
