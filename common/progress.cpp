#include "progress.h"

#include <stdio.h>

void putruler(int emptyline)
{
    if (emptyline)
        putchar('\n');
    puts("+---------+---------+---------+---------+");
}

/* One mark per row of a file; a grid row of marks fills one console line. */
void putmark(char mark, int k)
{
    putchar(mark);
    if ((k + 1) % ROWPOINTS == 0)
        putchar('\n');
}
