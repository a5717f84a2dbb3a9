/*
 * Prints a ruler and progress marks on stdout.
 */
#ifndef PROGRESS_H
#define PROGRESS_H

void putruler(int emptyline);
/* k counts from 0: ROWPOINTS - 1 ends the first line. */
void putmark(char mark, int k);

#endif
