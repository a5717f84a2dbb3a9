#include "console/cmdline.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/complain.h"

namespace
{

enum { HELP = 1000, VERSION };

/* The usage lines as help2man takes them for a synopsis: "Usage: " before
 * the first, "  or:  " before each further one. */
void putusage(FILE *fp, const struct usage *u)
{
    const char *lead = "Usage: ";

    for (const char *line = u->synopsis; *line != '\0';) {
        const char *end = strchr(line, '\n');
        size_t len = end != NULL ? (size_t)(end - line) : strlen(line);

        fprintf(fp, "%s%s%s%.*s\n", lead, u->prog, len > 0 ? " " : "", (int)len, line);
        lead = "  or:  ";
        line += len + (end != NULL);
    }
}

[[noreturn]] void ehelp(const struct usage *u)
{
    putusage(stdout, u);
    printf("%s\n\n%s", u->summary, u->about);
    exit(0);
}

[[noreturn]] void eversion(const struct usage *u)
{
    printf("%s (torsion map tools) %s\n"
           "Copyright (c) 2026 the torsion map tools authors\n"
           "License: MIT\n",
           u->prog, SUITE_VERSION);
    exit(0);
}

/* A word that getopt, held to the order given, would stop at. */
bool operand(const char *word, const struct usage *u)
{
    double v;

    if (word[0] != '-' || word[1] == '\0')
        return true;
    return u->numbers &&
           (isdigit((unsigned char)word[1]) ||
            (word[1] == '.' && isdigit((unsigned char)word[2]))) &&
           numberarg(word, &v) == 0;
}

} // namespace

void eusage(const struct usage *u)
{
    putusage(stderr, u);
    fprintf(stderr, "Try '%s --help' for more.\n", u->prog);
    exit(2);
}

void echooseform(enum resultform *form, enum resultform chosen, const char *option,
                 const struct usage *u)
{
    if (*form != PLAIN && *form != chosen) {
        complain(option, 0, "only one of --csv and --json");
        eusage(u);
    }
    *form = chosen;
}

void helporversion(const char *arg, const struct usage *u)
{
    if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0)
        ehelp(u);
    if (strcmp(arg, "--version") == 0)
        eversion(u);
}

/* An optind of 0 makes getopt start afresh, at argv[1], forgetting
 * whatever an earlier command line left it. */
optionreader::optionreader(int argc, char **argv, const char *shortopts,
                           const struct option *longopts, const struct usage *u)
    : argc_(argc), argv_(argv), shorts_(std::string("+:h") + shortopts), u_(u), end_(argc),
      ended_(false)
{
    for (const struct option *o = longopts; o != NULL && o->name != NULL; o++)
        all_.push_back(*o);
    all_.push_back({"help", no_argument, NULL, HELP});
    all_.push_back({"version", no_argument, NULL, VERSION});
    all_.push_back({NULL, 0, NULL, 0});
    optind = 0;
}

/*
 * getopt is held to the order given ("+"), and each operand it would stop at
 * is moved behind the words still to read, to argv[end..argc): the operands
 * end up last and in their order, as getopt's own permuting leaves them,
 * and a negative number among them is never taken for options. An option's
 * value is still whatever word follows it ("-g -20").
 */
int optionreader::enext()
{
    const int next = optind == 0 ? 1 : optind;
    int opt;

    if (ended_)
        return -1;
    while (next < end_ && operand(argv_[next], u_)) {
        std::rotate(argv_ + next, argv_ + next + 1, argv_ + argc_);
        end_--;
    }
    opterr = 0;
    opt = getopt_long(end_, argv_, shorts_.c_str(), all_.data(), NULL);
    switch (opt) {
    case -1:
        /* After "--", the operands moved before it come first. */
        if (optind < end_)
            std::rotate(argv_ + optind, argv_ + end_, argv_ + argc_);
        ended_ = true;
        return -1;
    case 'h':
    case HELP:
        ehelp(u_);
    case VERSION:
        eversion(u_);
    case '?':
    case ':': {
        /* The word at fault: a long option as typed, a short one as -x. */
        const char *typed = argv_[optind - 1];
        std::string word = std::string("-") + (char)optopt;

        if (strncmp(typed, "--", 2) == 0)
            word = std::string(typed, strcspn(typed, "="));
        complain(word.c_str(), 0, opt == ':' ? "needs a value" : "unknown option");
        eusage(u_);
    }
    default:
        return opt;
    }
}

int numberarg(const char *text, double *value)
{
    char *end;

    errno = 0;
    *value = strtod(text, &end);
    if (end == text || *end != '\0')
        return 1;
    return 0;
}

int realarg(const char *text, double *value)
{
    if (numberarg(text, value) != 0 || isnan(*value)) {
        complain(text, 0, "not a number");
        return 1;
    }
    return 0;
}

int badtemperature(const char *arg, int scanned, double t)
{
    if (scanned != 1)
        complain(arg, 0, "temperature is not a number");
    else if (!isfinite(t))
        complain(arg, 0, "temperature is not finite");
    else if (t <= 0.0)
        complain(arg, 0, "temperature must be above 0 K");
    else
        return 0;
    return 1;
}

/* The number is read first: the order in which a call's arguments are
 * evaluated is the compiler's, and the check must see the new value. */
int temperaturearg(const char *text, double *t)
{
    int scanned = numberarg(text, t) == 0;

    return badtemperature(text, scanned, *t);
}

int precisionarg(const char *text, int *decimals)
{
    double v;

    if (numberarg(text, &v) == 0 && v >= 0.0 && v <= 9.0 && v == (int)v) {
        *decimals = (int)v;
        return 0;
    }
    complain(text, 0, "the precision must be a whole number from 0 to 9");
    return 1;
}

int barrierarg(const char *text, double *threshold)
{
    if (numberarg(text, threshold) == 0 && *threshold >= 0.0 && isfinite(*threshold))
        return 0;
    complain(text, 0, "the barrier threshold must be a number, 0 or more");
    return 1;
}
