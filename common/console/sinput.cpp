#include "console/sinput.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "files/complain.h"
#include "text/linereader.h"

short debug = 0;

/* Only the first length - 1 characters of a line are kept; the rest of the
 * line is read and dropped, so the next read starts on the following line.
 * A length of 0 leaves the buffer untouched. */
static int readcut(FILE *fp, char *buf, unsigned length)
{
    unsigned n = 0;
    int c;

    /* The programs run on one thread: no need to lock the stream per character. */
    while ((c = getc_unlocked(fp)) != EOF && c != '\n')
        if (n + 1 < length)
            buf[n++] = (char)c;
    if (length > 0)
        buf[n] = '\0';
    return c == EOF ? -1 : (int)n;
}

int get_line(FILE *fp, char *buf, unsigned length)
{
    int r = readcut(fp, buf, length);

    if (debug && length > 0)
        /* fixed output: the echo of an answer in debug mode */
        printf("GETLINE: %s\n", buf);
    return r;
}

int putline(FILE *fp, const char *text)
{
    for (; *text != '\0'; text++)
        putc(*text, fp);
    return putc('\n', fp);
}

int enter_name(const char *prompt, char *buf)
{
    int r;

    printf("%s: ", prompt);
    fflush(stdout);
    r = readcut(stdin, buf, 81);
    if (debug)
        /* fixed output: the echo of a name and its length in debug mode */
        printf("ENTER_NAME: [%li] %s\n\n", (long)strlen(buf), buf);
    return r;
}

/* Standard input has ended, or failed: no answer can come any more. */
static void inputended(void)
{
    if (ferror(stdin))
        complainerr("standard input", NULL, errno != 0 ? errno : EIO);
    else
        printerror(VALUE_EOF);
    exit(1);
}

int yesorno(const char *prompt)
{
    int c;

    printf("\n%s: ", prompt);
    fflush(stdout);
    for (;;) {
        c = getchar();
        if (c == 'Y')
            return 1;
        if (c == 'N')
            return 0;
        if (c == EOF)
            inputended();
        putchar('\a');
        fflush(stdout);
    }
}

int getvalue(const char *prompt, unsigned type, void *dest)
{
    char line[LINELENGTH];
    char *copy;

    printf("%s", prompt);
    fflush(stdout);
    if (get_line(stdin, line, sizeof line) == -1)
        return VALUE_EOF;
    switch (type) {
    case TYPE_INT:
        return sscanf(line, "%d", (int *)dest) == 1 ? VALUE_OK : VALUE_BAD;
    case TYPE_REAL:
        return sscanf(line, "%lf", (double *)dest) == 1 ? VALUE_OK : VALUE_BAD;
    case TYPE_STRING:
        copy = strdup(line);
        *(char **)dest = copy;
        return copy != NULL ? VALUE_OK : VALUE_NOMEM;
    default:
        return VALUE_BADTYPE;
    }
}

int printerror(unsigned code)
{
    static const char *const message[] = {
        "Unknown error.",
        "Empty input line.",
        "Out of storage space.",
        "Invalid numeric value.",
        "Internal errormessage; bad type.",
    };

    return putline(stdout, message[code < 5 ? code : 0]);
}

/* Prompts until a value of the type converts; the program ends once
 * standard input has ended, since no answer can follow. */
static void getaccepted(const char *prompt, unsigned type, void *dest)
{
    int r;

    while ((r = getvalue(prompt, type, dest)) != VALUE_OK) {
        if (r == VALUE_EOF)
            inputended();
        printerror((unsigned)r);
    }
    putchar('\n');
}

int getinteger(const char *prompt)
{
    int value = 0;

    getaccepted(prompt, TYPE_INT, &value);
    return value;
}

double getreal(const char *prompt)
{
    double value = 0.0;

    getaccepted(prompt, TYPE_REAL, &value);
    return value;
}

char *getstring(const char *prompt)
{
    char *value = NULL;

    getaccepted(prompt, TYPE_STRING, &value);
    return value;
}

void wline(char c, unsigned short count)
{
    while (count-- > 0)
        putchar(c);
}
