/* What merging maps cannot do without: each map named is opened, read to
 * its end in large blocks and closed, and nothing else. Built by
 * bench/run.sh as the programs are linked (g++ -O2 -static-pie), it shows
 * how much of a merge is the system's work on the files. */
#include <stdio.h>

int main(int argc, char **argv)
{
    static char block[65536];

    for (int k = 1; k < argc; k++) {
        FILE *fp = fopen(argv[k], "r");

        if (fp == NULL)
            return 1;
        while (fread(block, 1, sizeof block, fp) == sizeof block)
            ;
        fclose(fp);
    }
    return 0;
}
