#ifndef PROGRESS_H
#define PROGRESS_H

enum { ROWPOINTS = 37 }; /* points in one grid row of a complete 10-degree map */

void putruler(int emptyline);
void putmark(char mark, int k);
void putmarks(const char *marks, int n);

#endif
