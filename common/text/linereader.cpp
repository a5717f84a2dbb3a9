#include "text/linereader.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

/* Four pages: a short file touches few fresh pages, a long one takes a few
 * more reads. */
enum { LINEBLOCK = 16384 };

linereader::~linereader()
{
    free(buf_);
}

/* Reads the next block after what is left of the text, growing the buffer
 * when a line fills it. Returns false when memory ran out. */
bool linereader::fill()
{
    if (pos_ > 0) {
        memmove(buf_, buf_ + pos_, len_ - pos_);
        len_ -= pos_;
        scanned_ -= pos_;
        pos_ = 0;
    }
    if (len_ == size_) {
        size_t bigger = size_ == 0 ? (size_t)LINEBLOCK : 2 * size_;
        char *p = bigger > size_ ? (char *)realloc(buf_, bigger + LINEPAD) : nullptr;

        if (p == nullptr) {
            errno = ENOMEM;
            return false;
        }
        buf_ = p;
        size_ = bigger;
    }
    size_t want = size_ - len_, got;

    errno = 0;
    got = fread(buf_ + len_, 1, want, fp_);
    len_ += got;
    memset(buf_ + len_, 0, LINEPAD);
    end_ = got < want;
    /* The error indicator also tells of a failure before the reader took
     * the stream, such as in a header read line by line. */
    if (ferror(fp_))
        error_ = errno != 0 ? errno : EIO;
    return true;
}

/* The rest of next: the lines that end beyond the text read so far. */
long linereader::nextblock(char **line)
{
    static char empty[LINEPAD];

    *line = empty;
    for (;;) {
        scanned_ = len_;
        if (end_) {
            if (pos_ < len_) {
                long n = (long)(len_ - pos_);

                *line = buf_ + pos_; /* its NUL byte is the first of the pad */
                pos_ = len_;
                return n;
            }
            return -1;
        }
        if (!fill())
            return WHOLELINE_ERROR;
        if (error_ != 0)
            return failed();
        char *newline = findnewline();

        if (newline != nullptr)
            return takeline(newline, line);
    }
}

std::vector<std::string> wordsof(const char *p)
{
    std::vector<std::string> words;

    for (;;) {
        while (isspace((unsigned char)*p))
            p++;
        if (*p == '\0')
            return words;
        const char *start = p;
        while (*p != '\0' && !isspace((unsigned char)*p))
            p++;
        words.emplace_back(start, p);
    }
}

bool wordnumber(const std::string &word, double *v)
{
    char *end;

    *v = strtod(word.c_str(), &end);
    return end != word.c_str() && *end == '\0';
}
