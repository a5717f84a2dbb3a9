#ifndef JSONWRITER_H
#define JSONWRITER_H

#include <stddef.h>
#include <stdio.h>

#include <vector>

#include "text/records.h"

/*
 * Writes a JSON document as it goes, laid out as the programs lay out
 * their results: an object's members follow one another on a line, ", "
 * between them, until newline() puts the next at the start of a line of
 * its own, one column in from the object's brace; a list holds one element
 * to a line, two columns in from that brace, its closing bracket on a line
 * of its own one column in. The document ends with a line break.
 *
 *   {"map": "a.map", "step": 10,
 *    "basins": [
 *     {"basin": 1, "erel": 0},
 *     {"basin": 2, "erel": 1.5}
 *    ]}
 */
class jsonwriter
{
  public:
    explicit jsonwriter(FILE *fp) : fp_(fp)
    {
    }

    /* Opens an object: the document, or the next element of the list open. */
    void open();
    void close();
    /* A member of the object open: a value, or a record as an object on
     * the line. */
    void member(const char *name, const fieldvalue &v);
    void member(const char *name, const fieldnames &names, const record &r);
    /* The next member of the object open starts a line. */
    void newline();
    /* A member of the object open that is a list, then its elements: each
     * a record, or an object opened in it. */
    void openlist(const char *name);
    void element(const fieldnames &names, const record &r);
    void closelist();

  private:
    /* An object or a list open: the column of its continued lines, the
     * members or elements written, and for an object whether the next
     * member starts a line. */
    struct level {
        int indent;
        size_t count;
        bool newline;
    };
    void startmember(const char *name);
    void startelement();
    void put(const std::string &s);

    FILE *fp_;
    std::vector<level> open_;
};

#endif
