#include "console/progress.h"

#include <stdio.h>

void putruler(int emptyline)
{
    if (emptyline)
        putchar('\n');
    /* fixed output: the ruler above the dialogue's progress marks */
    puts("+---------+---------+---------+---------+");
}

/* One mark per row of a file; a grid row of marks fills one console line. */
void putmark(char mark, int k)
{
    putchar(mark);
    if ((k + 1) % ROWPOINTS == 0)
        putchar('\n');
}

/* The marks of n rows, as putmark writes them one by one. */
void putmarks(const char *marks, int n)
{
    for (int k = 0; k < n; k += ROWPOINTS) {
        int count = n - k < ROWPOINTS ? n - k : ROWPOINTS;

        fwrite(marks + k, 1, (size_t)count, stdout);
        if (count == ROWPOINTS)
            putchar('\n');
    }
}
