#ifndef FIXEDTEXT_H
#define FIXEDTEXT_H

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <string_view>
#include <utility>
#include <vector>

/* Writes v as printf's "%W.Pf" writes it (W the width, P the precision),
 * to the buffer (at least FIXEDTEXT_SIZE bytes), without the C library's
 * formatted printing where it is not needed. Returns the length. */
size_t fixedtext(char *buf, double v, int width, int precision);

enum { FIXEDTEXT_SIZE = 512 };

/* Whether v written as "%.Pf" with P decimals reads back within within of
 * target. */
bool readsback(double v, int decimals, double target, double within);

/* The fewest decimals, from 1 to most, with which every value of the pairs
 * (value, target) written "%.Pf" reads back within within of its target;
 * most where none does. */
int fewestdecimals(const std::vector<std::pair<double, double>> &pairs, int most, double within);

/* The text of a number written in many places, made once: as "%.Pf"
 * writes it, for a number whose text has at most 15 characters. */
struct fixedpiece {
    char text[16];
    size_t len;
};
fixedpiece fixedpieceof(double v, int precision);

/* A column of numbers "%W.Pf" whose value often comes again on the next
 * line, as a grid's angles do: the text of the last value is kept, and
 * copied when the same value (to the bit) comes again. */
class fixedcolumn
{
  public:
    fixedcolumn(int width, int precision) : width_(width), precision_(precision)
    {
    }

  private:
    friend class linebuf;
    int width_, precision_;
    bool held_ = false;
    unsigned long long bits_ = 0;
    fixedpiece last_;
};

/* A line of output built from pieces and written to its stream in one go;
 * the numbers are written as printf writes them. */
class linebuf
{
  public:
    /* When the lines go to the stream: each as it ends, or in blocks, when
     * the buffer is full, at write() and when the linebuf ends. Blocks are
     * for a stream that nothing else writes to meanwhile. */
    enum flushing { EACHLINE, BLOCKS };

    explicit linebuf(FILE *fp, flushing when = EACHLINE) : fp_(fp), blocks_(when == BLOCKS)
    {
    }
    linebuf(const linebuf &) = delete;
    linebuf &operator=(const linebuf &) = delete;
    ~linebuf()
    {
        if (blocks_ && len_ > 0)
            write();
    }
    /* Inline, so that the length of a literal is known where it is used. */
    linebuf &str(std::string_view s)
    {
        if (s.size() > sizeof text_ - len_)
            return longstr(s);
        memcpy(text_ + len_, s.data(), s.size());
        len_ += s.size();
        return *this;
    }
    /* Copied as one block. */
    linebuf &str(const fixedpiece &p)
    {
        if (sizeof text_ - len_ < sizeof p.text)
            write();
        memcpy(text_ + len_, p.text, sizeof p.text);
        len_ += p.len;
        return *this;
    }
    /* As "%W.Pf". */
    linebuf &fixed(double v, int width, int precision);
    /* As the column's "%W.Pf". */
    linebuf &fixed(fixedcolumn &c, double v);
    /* As "%d". */
    linebuf &integer(long v);
    /* Ends the line with a newline, and writes it unless in blocks. */
    void endline();
    /* Writes what it holds, for a piece of a longer line. */
    void write();

  private:
    void room(size_t n);
    linebuf &longstr(std::string_view s);
    linebuf &fixedslowly(double v, int width, int precision);
    FILE *fp_;
    bool blocks_;
    char text_[4 * FIXEDTEXT_SIZE];
    size_t len_ = 0;
};

#endif
