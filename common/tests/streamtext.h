#ifndef STREAMTEXT_H
#define STREAMTEXT_H

#include <errno.h>
#include <stdio.h>

#include <string>

/* A temporary stream holding the given bytes, rewound for reading. */
inline FILE *streamof(const std::string &bytes)
{
    FILE *fp = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    rewind(fp);
    return fp;
}

/* Everything written to the stream so far. */
inline std::string contentsof(FILE *fp)
{
    std::string s;
    int c;

    fflush(fp);
    rewind(fp);
    while ((c = getc(fp)) != EOF)
        s += (char)c;
    return s;
}

/* A stream that gives the bytes up to failat, then fails with EIO: at
 * every further read, or at one only when again is true. Each read hands
 * out at most chunk bytes. */
struct failingtext {
    std::string bytes;
    size_t failat, chunk;
    bool again;
    size_t pos;
};

inline ssize_t readfailing(void *cookie, char *buf, size_t size)
{
    failingtext *t = (failingtext *)cookie;
    size_t end = t->pos < t->failat && t->failat < t->bytes.size() ? t->failat : t->bytes.size();
    size_t n = end - t->pos;

    if (t->pos == t->failat) {
        if (t->again)
            t->failat = (size_t)-1;
        errno = EIO;
        return -1;
    }
    n = n < size ? n : size;
    n = n < t->chunk ? n : t->chunk;
    t->bytes.copy(buf, n, t->pos);
    t->pos += n;
    return (ssize_t)n;
}

inline FILE *failingstreamof(failingtext *t)
{
    cookie_io_functions_t io = {readfailing, nullptr, nullptr, nullptr};

    return fopencookie(t, "r", io);
}

#endif
