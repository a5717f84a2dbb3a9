#include "files/columnfile.h"

#include <string.h>

#include <algorithm>

#include "text/fastscan.h"
#include "text/readresult.h"

/* White space as the C locale has it, which the programs never leave. */
static bool space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* The next white-space separated word of [*p, end), moving *p past it; an
 * empty view at the end. */
static std::string_view word(const char **p, const char *end)
{
    const char *q = *p, *start;

    while (q < end && space(*q))
        q++;
    for (start = q; q < end && !space(*q); q++)
        ;
    *p = q;
    return std::string_view(start, (size_t)(q - start));
}

int columnfile::column(std::string_view name) const
{
    auto at = std::find(fields_.begin(), fields_.end(), name);

    return at == fields_.end() ? 0 : (int)(at - fields_.begin()) + 1;
}

const std::string *columnfile::setting(std::string_view key) const
{
    auto at = settings_.find(key);

    return at == settings_.end() ? nullptr : &at->second;
}

void columnfile::choose(const std::vector<int> &columns)
{
    columns_ = columns;
    last_ = 0;
    copies_.clear();
    for (int k = 0; k < (int)columns.size(); k++) {
        last_ = std::max(last_, columns[(size_t)k]);
        for (int j = 0; j < k; j++)
            if (columns[(size_t)j] == columns[(size_t)k]) {
                copies_.emplace_back(k, j);
                break;
            }
    }
    slot_.clear();
    reach_ = 0;
}

/* Room in slot_ for the chosen columns that a line of most columns can
 * reach, and their places in values; a column chosen twice goes to its
 * first place. */
void columnfile::reach(int most)
{
    const size_t had = slot_.size();
    size_t need = had;

    for (int c : columns_)
        if (c <= most)
            need = std::max(need, (size_t)c);
    reach_ = most;
    slot_.resize(need, -1);
    for (int k = (int)columns_.size() - 1; k >= 0; k--) {
        const size_t c = (size_t)columns_[(size_t)k];

        if (c > had && c <= need)
            slot_[c - 1] = k;
    }
}

/* The columns of [p, end), counted up to most. */
static int countcolumns(const char *p, const char *end, int most)
{
    int n = 0;

    while (n < most && !word(&p, end).empty())
        n++;
    return n;
}

/* "#! FIELDS a b c" and "#! SET key value"; any other line of no data
 * says nothing the reader keeps. */
void columnfile::headerline(const char *text, const char *end)
{
    const char *p = text;
    std::string_view kind = word(&p, end);

    if (kind == "FIELDS") {
        std::vector<std::string> names;

        for (std::string_view w; !(w = word(&p, end)).empty();)
            names.emplace_back(w);
        if (fieldsline_ > 0 && names != fields_)
            changed_ = true;
        fields_ = std::move(names);
        fieldsline_ = line_;
    } else if (kind == "SET") {
        std::string_view key = word(&p, end), value = word(&p, end);

        if (!key.empty())
            settings_.insert_or_assign(std::string(key), std::string(value));
    }
}

enum linekind { DATA, NODATA, BLANK };

/* What the line is; reads it when it is a header line. */
static linekind kindof(const char *text, long len)
{
    const char *p = text, *end = text + len;

    while (p < end && space(*p))
        p++;
    if (p == end)
        return BLANK;
    return *p == '#' || *p == '@' || *p == '&' ? NODATA : DATA;
}

void columnfile::nodata(const char *text, long len)
{
    const char *p = text, *end = text + len;

    while (p < end && space(*p))
        p++;
    if (end - p >= 2 && p[0] == '#' && p[1] == '!')
        headerline(p + 2, end);
}

void skipbytemark(linereader &in)
{
    while (in.waiting() < 3 && !in.ended() && in.more())
        ;
    if (in.waiting() >= 3 && memcmp(in.text(), "\xef\xbb\xbf", 3) == 0)
        in.skipto(in.text() + 3);
}

long columnfile::nextline(char **text)
{
    if (!started_) {
        started_ = true;
        skipbytemark(in_);
    }
    long len = in_.next(text);

    if (len >= 0)
        line_++;
    return len;
}

int columnfile::header()
{
    for (;;) {
        long len = nextline(&held_);

        if (len == WHOLELINE_ERROR)
            return READ_ERROR;
        heldlen_ = len;
        holding_ = true;
        if (len < 0 || kindof(held_, len) != NODATA)
            return 0;
        nodata(held_, len);
        /* The header's names are those of its last FIELDS line. */
        changed_ = false;
        holding_ = false;
    }
}

int columnfile::row(const char *text, long len, double *values)
{
    /* Columns are separated by white space: a line holds at most
     * (len + 1) / 2 of them, and no room is made for a column past that. */
    const int most = (int)std::min((long)last_, (len + 1) / 2);

    if (most > reach_)
        reach(most);
    const int scanned = (int)slot_.size();
    int r = scancolumns(text, text + len, slot_.data(), scanned, values);

    if (r < 0) {
        bad_ = -r;
        return READ_NOTNUMBER;
    }
    if (r < last_) {
        found_ = r < scanned ? r : countcolumns(text, text + len, last_);
        return READ_SHORT;
    }
    for (const auto &c : copies_)
        values[c.first] = values[c.second];
    return (int)columns_.size();
}

int columnfile::next(double *values)
{
    for (;;) {
        char *text;
        long len;

        if (holding_) {
            text = held_;
            len = heldlen_;
            holding_ = false;
        } else {
            if ((len = nextline(&text)) == WHOLELINE_ERROR)
                return READ_ERROR;
        }
        if (len < 0)
            return READ_END;
        switch (kindof(text, len)) {
        case DATA:
            return row(text, len, values);
        case BLANK:
            return READ_BLANK;
        case NODATA:
            nodata(text, len);
            if (changed_) {
                changed_ = false;
                return READ_FIELDS;
            }
        }
    }
}
