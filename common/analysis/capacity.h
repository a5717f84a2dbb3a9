#ifndef CAPACITY_H
#define CAPACITY_H

/* The points a map, a table or a profile may hold; the programs refuse a
 * longer one. */
enum { MAXPOINTS = 1500 };

#endif
