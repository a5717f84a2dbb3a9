#ifndef SINPUT_H
#define SINPUT_H

#include <stdio.h>

/* What getvalue makes of an answer on the console: a reader's outcomes,
 * so codes, as those of text/readresult.h are, but of an answer, not of a
 * file. They are no failure: printerror prints the line of each on
 * standard output, in the dialogue between its prompts, and the prompt
 * asks again. */
enum { VALUE_OK = 0, VALUE_EOF = 1, VALUE_NOMEM = 2, VALUE_BAD = 3, VALUE_BADTYPE = 4 };

/* Type selectors of getvalue. */
enum { TYPE_INT = 0, TYPE_REAL = 1, TYPE_STRING = 2 };

/* Non-zero makes get_line and enter_name echo every line they read. */
extern short debug;

int get_line(FILE *fp, char *buf, unsigned length);
int putline(FILE *fp, const char *text);
int enter_name(const char *prompt, char *buf);
int getvalue(const char *prompt, unsigned type, void *dest);
int printerror(unsigned code);
void wline(char c, unsigned short count);

/* These four prompt until they have an answer, and END THE PROGRAM with
 * status 1, after "Empty input line.", when standard input ends first
 * ("prog: standard input: reason" on standard error when it fails). */
int yesorno(const char *prompt);
int getinteger(const char *prompt);
double getreal(const char *prompt);
char *getstring(const char *prompt);

#endif
