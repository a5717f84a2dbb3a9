/*
 * libFuzzer target for get_line: the first two bytes of an input give the
 * buffer length (0 to 511), the rest is the stream. Every call is checked
 * against a plain reading of the same bytes: the count returned, the
 * characters kept, the terminator, and that nothing is written past the
 * buffer (the buffer is a heap block of exactly the given length, so
 * AddressSanitizer sees any byte beyond it; a length of 0 gets one byte
 * that must stay as it was).
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "console/sinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    unsigned length = (unsigned)(data[0] | (data[1] << 8)) % 512;
    const uint8_t *text = data + 2;
    size_t textsize = size - 2;
    char *copy = (char *)malloc(textsize + 1);
    memcpy(copy, text, textsize);

    FILE *fp = textsize > 0 ? fmemopen(copy, textsize, "r") : NULL;
    if (textsize > 0 && fp == NULL)
        abort();
    if (fp == NULL) {
        fp = fopen("/dev/null", "r");
        if (fp == NULL)
            abort();
    }

    char *buf = (char *)malloc(length > 0 ? length : 1);
    size_t pos = 0;
    for (;;) {
        /* What the call must give: the line up to the newline or the end,
         * of which the first length - 1 characters are kept. */
        size_t end = pos;
        while (end < textsize && text[end] != '\n')
            end++;
        bool ateof = end == textsize;
        size_t linelen = end - pos;
        size_t kept = length > 0 ? (linelen < length - 1 ? linelen : length - 1) : 0;

        if (length == 0)
            buf[0] = 'Z';
        int r = get_line(fp, buf, length);
        if (length == 0 && buf[0] != 'Z')
            abort(); /* a length of 0 stores nothing */
        if (ateof) {
            if (r != -1)
                abort();
        } else if (r != (int)kept) {
            abort();
        }
        if (length > 0) {
            if (buf[kept] != '\0' || memcmp(buf, text + pos, kept) != 0)
                abort();
        }
        if (ateof)
            break;
        pos = end + 1;
    }
    /* After the end, every further call gives -1 and an empty line. */
    if (get_line(fp, buf, length) != -1)
        abort();
    if (length > 0 && buf[0] != '\0')
        abort();
    fclose(fp);
    free(buf);
    free(copy);
    return 0;
}
