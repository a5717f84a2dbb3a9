#!/usr/bin/env python3
"""samplemap's count of samples read, on a terminal, and its messages.

    samplemap/checks/terminal.py BINDIR

Standard error is a pseudo-terminal in raw mode (so its bytes are the
program's own) and the samples, over a million so that the count is shown,
come through a pipe. A message that comes while the count is shown must
start a line of its own: the count wiped first, blanks as wide as it was
at least, then the message whole. A run that ends well leaves the count wiped and nothing
else."""
import os
import pty
import re
import subprocess
import sys
import tempfile
import threading
import tty

SAMPLEMAP = os.path.join(os.path.abspath(sys.argv[1]), "samplemap")
ROWS = 1100000
STATUS = re.compile(rb"\rsamplemap: \d+ samples read, \d+\.\d million a second *")
failures = []


def feed(pipe, lines):
    try:
        for start in range(0, len(lines), 65536):
            pipe.write(b"".join(lines[start:start + 65536]))
        pipe.close()
    except BrokenPipeError:
        pass


def onterminal(args, lines, folder):
    """Runs samplemap with the lines on standard input and standard error on
    a terminal: its status and what standard error received."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    proc = subprocess.Popen([SAMPLEMAP] + args, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=slave, cwd=folder)
    os.close(slave)
    writer = threading.Thread(target=feed, args=(proc.stdin, lines))
    writer.start()
    got = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's other end is closed
            break
        if not chunk:
            break
        got += chunk
    writer.join()
    os.close(master)
    return proc.wait(), got


def check(name, status, got, want_status, message):
    """The count shown at least once, then wiped as wide as it was, then
    the message (or nothing)."""
    bad = []
    shown = list(STATUS.finditer(got))
    if status != want_status:
        bad.append(f"status {status}, expected {want_status}")
    if not shown:
        bad.append("no count of the samples shown")
    else:
        width = max(len(m.group()) for m in shown) - 1
        rest = got[shown[-1].end():]
        wipe = re.match(rb"\r( *)\r", rest)
        if not wipe or len(wipe.group(1)) < width or rest[wipe.end():] != message:
            bad.append(f"after the count {rest!r}, expected a carriage return, "
                       f"{width} blanks or more, a carriage return and {message!r}")
    print(("FAIL " if bad else "ok   ") + name)
    for b in bad:
        print("    " + b)
    failures.extend(bad)


def main():
    good = [b"%d %d\n" % (k % 360, k % 17) for k in range(ROWS)]
    with tempfile.TemporaryDirectory() as folder:
        status, got = onterminal(["-c", "1,2", "-o", "o.map", "-"], good + [b"10 x\n"], folder)
        check("message-of-a-late-row", status, got, 1,
              b"samplemap: -: line %d: column 2 is not a number\n" % (ROWS + 1))
        status, got = onterminal(["-c", "1,2", "-o", "o.map", "-", "missing.dat"], good, folder)
        check("message-of-the-next-file", status, got, 1,
              b"samplemap: missing.dat: cannot open: No such file or directory\n")
        status, got = onterminal(["-c", "1,2", "-o", "o.map", "-"], good, folder)
        check("count-wiped-at-the-end", status, got, 0, b"")
    sys.exit(1 if failures else 0)


main()
