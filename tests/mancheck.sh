#!/usr/bin/env bash
# Renders a man page the way man shows it, 80 columns wide, and with groff's
# own checks on; fails on the first word either of them prints.
#   tests/mancheck.sh page.1
set -u
page=$1
out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$out" ]; then
    printf 'man --warnings -l %s:\n%s\n' "$page" "$out"
    exit 1
fi
out=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$out" ]; then
    printf 'groff -ww -z -man %s:\n%s\n' "$page" "$out"
    exit 1
fi
# The page must show its sections, also when man is quiet about them.
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$text" || { echo "$page: no $section section"; exit 1; }
done
