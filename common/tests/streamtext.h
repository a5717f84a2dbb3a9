#ifndef STREAMTEXT_H
#define STREAMTEXT_H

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

#endif
