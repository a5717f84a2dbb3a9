#ifndef CMDLINE_H
#define CMDLINE_H

#include <getopt.h>

#include <string>
#include <vector>

/* How a program is called, for --help and for usage errors. */
struct usage {
    const char *prog;
    const char *synopsis; /* one or more lines, each a way to call it, without "Usage: " */
    const char *summary;  /* what it does in one line, help2man's NAME */
    const char *about;    /* a few lines for --help */
    /* Whether its operands include numbers, which may be negative: a word
     * of a dash and a digit or a point that reads wholly as a number (-1,
     * -.5, -1e3) is then an operand, also where an option could stand. */
    bool numbers;
};

/*
 * The options of one command line, read as getopt_long reads them, with -h,
 * --help and --version added to shortopts and longopts (which may be NULL).
 * Options may stand before or after the operands and "--" ends them; argv
 * is reordered so that, once enext returns -1, optind indexes the first
 * operand, the operands in the order given. A reader starts getopt afresh
 * (its optind, optarg and optopt are the reader's while it reads), so one
 * process may read one command line after another.
 */
class optionreader
{
  public:
    optionreader(int argc, char **argv, const char *shortopts, const struct option *longopts,
                 const struct usage *u);

    /* The next option, as getopt_long returns it, or -1 once there is none
     * left. Ends the program: after -h or --help (usage, summary and
     * description on standard output) or --version (the program, the suite
     * and its version, the copyright and the licence) with status 0, and
     * after an unknown option or a missing value with "prog: OPTION: what"
     * and the usage on standard error, status 2. */
    int enext();

  private:
    int argc_;
    char **argv_;
    std::string shorts_;
    std::vector<struct option> all_;
    const struct usage *u_;
    int end_;    /* the operands met so far are moved to argv[end_..argc) */
    bool ended_; /* -1 was returned */
};

/* Ends the program with the usage on standard error, status 2. */
[[noreturn]] void eusage(const struct usage *u);

/* The forms of a program's results. */
enum resultform { PLAIN, CSV, JSON };

/* Takes --csv or --json (named by option) as the form of the results. Ends
 * the program, as eusage does after "prog: option: only one of --csv and
 * --json", when the other form was chosen before. */
void echooseform(enum resultform *form, enum resultform chosen, const char *option,
                 const struct usage *u);

/* Answers a lone -h, --help or --version argument as optionreader does,
 * which ends the program; returns for any other argument. */
void helporversion(const char *arg, const struct usage *u);

/* Reads a whole argument as a number, as the programs read numbers.
 * Returns 0, or 1 when it is none; nothing is printed. errno is then that
 * of the conversion: ERANGE for a number beyond the range of a double. */
int numberarg(const char *text, double *value);

/* The readers of an option's value from here on stand at the program's
 * edge, as the option code of its main does, and return no failure: a
 * value refused is a usage error, printed at once ("prog: VALUE: what")
 * with 1 returned for main to end with. */

/* Reads a whole argument as a number, with "nan" in any of its spellings
 * refused as not a number too: for values that must be one, such as a
 * cutoff or an energy. Returns 0, or 1 after "prog: text: not a number". */
int realarg(const char *text, double *value);

/* Checks a temperature argument after its "%lf" scan gave the result
 * scanned and the value t. Returns 0 for a usable temperature, or 1 after a
 * message "prog: arg: what" when no number was read, or the value is not
 * finite or not above 0 K (every weight would be infinite or undefined). */
int badtemperature(const char *arg, int scanned, double t);

/* Reads a whole argument as a temperature, checked as badtemperature
 * checks it. Returns 0, or 1 after a message. */
int temperaturearg(const char *text, double *t);

/* Reads the barrier threshold of an option: a number, 0 or more. Returns 0,
 * or 1 after a message. */
int barrierarg(const char *text, double *threshold);

/* Reads the decimals of a merged file's energies: a whole number from 0 to
 * 9. Returns 0, or 1 after a message. */
int precisionarg(const char *text, int *decimals);

#endif
