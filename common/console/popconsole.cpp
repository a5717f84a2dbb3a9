/*
 * Prints the heading of a population run, then opens its input and returns it just past the info
 * line, for the caller to read on and close.
 */
#include "console/popconsole.h"

#include "console/sinput.h"
#include "files/fileoper.h"
#include "text/fixedtext.h"

FILE *openpopulation(double t, int decimals, const char *input, const char *output, char *info,
                     unsigned size)
{
    FILE *fp;

    linebuf(stdout).str("TEMPERATURE = ").fixed(t, 0, decimals).str("\n").endline();
    /* fixed output: the population programs' lines about the run */
    printf("INPUT FILE NAME = %s\n\n", input);
    printf("OUTPUT FILE NAME = %s\n\n", output);
    fp = inputopen(input);
    if (fp == NULL)
        return NULL;
    // An empty input is not refused here: info is then empty.
    get_line(fp, info, size);
    printf("INFO: %s\n\n", info);
    return fp;
}
