#ifndef LINEREADER_H
#define LINEREADER_H

#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

enum {
    /* The room for a line read as text, an answer, an info line or a
     * header kept: LINELENGTH - 1 characters and the NUL byte. */
    LINELENGTH = 80,
    WHOLELINE_ERROR = -2,
    /* Bytes that can be read from the NUL byte that ends a line on. */
    LINEPAD = 8
};

/* The lines of a stream, of any length, read in large blocks from where the
 * stream stands. Nothing else may read the stream while it is in use. */
class linereader
{
  public:
    explicit linereader(FILE *fp) : fp_(fp)
    {
    }
    ~linereader();
    linereader(const linereader &) = delete;
    linereader &operator=(const linereader &) = delete;

    /* Puts the next line, without its newline, in *line: it may hold NUL
     * bytes, ends in a NUL byte followed by at least LINEPAD - 1 more bytes
     * that can be read, and lasts until the next call. A last line without
     * a newline counts like any other. Returns the line's length; -1 when
     * the stream has no further line; WHOLELINE_ERROR when the stream could
     * not be read or the line did not fit in memory (errno tells which).
     * Once the stream failed, every further call returns WHOLELINE_ERROR,
     * and peek NULL: no line read after the failure, nor the text cut by
     * it, is taken for the end of the data. */
    long next(char **line)
    {
        if (error_ != 0)
            return failed();
        char *newline = findnewline();

        return newline != nullptr ? takeline(newline, line) : nextblock(line);
    }

    /* The text waiting to be read, from the start of the next line on,
     * for a caller that reads that line in place: it runs on past the
     * line's newline, or ends in a NUL byte and the pad where the text read
     * so far ends. NULL when nothing is waiting. */
    const char *peek() const
    {
        return pos_ < len_ && error_ == 0 ? buf_ + pos_ : nullptr;
    }
    /* Moves on past the line of peek's text that ends at newline. */
    void skipline(const char *newline)
    {
        pos_ = (size_t)(newline - buf_) + 1;
        if (scanned_ < pos_)
            scanned_ = pos_;
    }

    /* For a reader of records that run over lines, which takes the text
     * waiting itself: reads the next block after it, in a larger buffer
     * when it fills the buffer; the text waiting then starts at text(),
     * runs for waiting() bytes and ends in a NUL byte and the pad. Returns
     * false, with errno set, when the stream could not be read or memory
     * ran out. */
    bool more()
    {
        errno = 0;
        if (!fill())
            return false;
        errno = error_;
        return error_ == 0;
    }
    const char *text() const
    {
        return buf_ + pos_;
    }
    size_t waiting() const
    {
        return len_ - pos_;
    }
    /* Whether the text waiting is the rest of the stream. */
    bool ended() const
    {
        return end_;
    }
    /* Moves on to p, in the text waiting. */
    void skipto(const char *p)
    {
        pos_ = (size_t)(p - buf_);
        if (scanned_ < pos_)
            scanned_ = pos_;
    }

  private:
    /* The first newline not looked for yet, or NULL. */
    char *findnewline() const
    {
        return scanned_ < len_ ? (char *)memchr(buf_ + scanned_, '\n', len_ - scanned_) : nullptr;
    }
    long takeline(char *newline, char **line)
    {
        long n = (long)(newline - (buf_ + pos_));

        *newline = '\0';
        *line = buf_ + pos_;
        pos_ = scanned_ = (size_t)(newline - buf_) + 1;
        return n;
    }
    long failed()
    {
        errno = error_;
        return WHOLELINE_ERROR;
    }
    long nextblock(char **line);
    bool fill();
    FILE *fp_;
    char *buf_ = nullptr;
    size_t size_ = 0;    /* room for text, with LINEPAD bytes beyond it */
    size_t pos_ = 0;     /* where the next line starts */
    size_t len_ = 0;     /* the end of the text read */
    size_t scanned_ = 0; /* how far a newline has been looked for */
    bool end_ = false;
    int error_ = 0; /* the errno of a failure to read */
};

/* The words of a line, split at white space (a NUL byte ends it). */
std::vector<std::string> wordsof(const char *line);

/* Whether a word is a number whole, as strtod reads it, into *v. */
bool wordnumber(const std::string &word, double *v);

#endif
