#!/bin/sh
# A program that fails the way procfuzz must notice: it writes part of an
# output file and ends with status 1 without a word on standard error. The
# test that runs procfuzz on it must fail.
printf 'half a line' >out.txt
exit 1
