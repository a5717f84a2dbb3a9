#!/usr/bin/env python3
"""What gridpop should print, write and return, computed apart from its code.

Used to write the expected files of the numeric golden cases, which were then
read and checked by hand:

    reference.py CASE_DIR       reads CASE_DIR/args and CASE_DIR/in/, writes
                                CASE_DIR/stdout, stderr, status and out/
    reference.py --limit DIR    writes the two cases at the 1500-point limit
                                (DIR/limit-1500-accepted, DIR/limit-1501-refused)

Plain Python 3 doubles: RT = ((kB*T)*NA)/4185.5, math.exp, running sums in
file order, and printf-style formatting, which rounds like C's.
"""
import math
import os
import re
import sys


def exp(x):
    """C's exp: an overflow gives inf rather than an error."""
    try:
        return math.exp(x)
    except OverflowError:
        return math.inf

KB = 1.38062e-23
NA = 6.0221e23
JPERKCAL = 4185.5  # exact as a float
LIMIT = 1500
PROG = "gridpop"

# What a "%lf" conversion takes: a decimal number, inf or nan.
NUMBER = re.compile(
    rb"[+-]?(?:(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|inf(?:inity)?|nan)", re.I)


def scan_numbers(data, pos, count):
    """Scans up to count numbers from pos; returns (values, new position)."""
    values = []
    while len(values) < count:
        while pos < len(data) and data[pos:pos + 1] in b" \t\n\r\f\v":
            pos += 1
        m = NUMBER.match(data, pos)
        if not m:
            break
        values.append(float(m.group(0)))
        pos = m.end()
    return values, pos


def run(args, files):
    """args: the arguments after the program name; files: name -> bytes.
    Returns stdout, stderr, status and the files afterwards."""
    out, err = [], []
    files = dict(files)
    out.append("PROGRAM = %s\n\n" % PROG)
    if len(args) < 2:
        out.append("\a\n\tusage: %s input_file output_file temperature\n\n" % PROG)
        return "".join(out), "", 0, files
    t = 298.0
    if len(args) > 3:
        err.append("%s: more than three arguments: the temperature is not taken, 298.00 K is used\n"
                   % PROG)
    if len(args) == 3:
        vals, _ = scan_numbers(args[2].encode(), 0, 1)
        if not vals:
            err.append("%s: %s: temperature is not a number\n" % (PROG, args[2]))
            return "".join(out), "".join(err), 1, files
        t = vals[0]
        if not math.isfinite(t):
            err.append("%s: %s: temperature is not finite\n" % (PROG, args[2]))
            return "".join(out), "".join(err), 1, files
        if t <= 0.0:
            err.append("%s: %s: temperature must be above 0 K\n" % (PROG, args[2]))
            return "".join(out), "".join(err), 1, files
    out.append("TEMPERATURE = %.2f\n\n" % t)
    rt = ((KB * t) * NA) / JPERKCAL
    inname, outname = args[0], args[1]
    out.append("INPUT FILE NAME = %s\n\n" % inname)
    out.append("OUTPUT FILE NAME = %s\n\n" % outname)
    if inname not in files:
        err.append("Can't open %s for reading\n" % inname)
        return "".join(out), "".join(err), 1, files
    data = files[inname]
    nl = data.find(b"\n")
    first = data if nl < 0 else data[:nl]
    info = first[:79]
    pos = len(data) if nl < 0 else nl + 1
    out.append("INFO: " + info.decode("latin-1") + "\n\n")
    points = []
    while True:
        vals, pos = scan_numbers(data, pos, 4)
        if len(vals) < 4:
            break
        if len(points) == LIMIT:
            err.append("%s: %s: more than %d points; table refused\n" % (PROG, inname, LIMIT))
            return "".join(out), "".join(err), 1, files
        points.append(vals)
    if not points:
        err.append("%s: %s: no data points read\n" % (PROG, inname))
    total = 0.0
    sums = []
    for i, p in enumerate(points):
        total += exp((-p[3]) / rt)
        sums.append(total)
        out.append("pi[%d] = %.3f\n" % (i, total))
    if points and (not math.isfinite(total) or total == 0.0):
        low = min(p[3] for p in points)
        total = 0.0
        sums = []
        for p in points:
            d = p[3] - low
            total += 1.0 if d == 0.0 else exp((-d) / rt)
            sums.append(total)
    if outname.startswith("nodir/"):
        err.append("Can't open %s for writing\n" % outname)
        return "".join(out), "".join(err), 1, files
    rows = [info + b"\n"]
    for i, p in enumerate(points):
        c = sums[i] / total
        out.append("pi[%d] = %.9f\n" % (i, c))
        rows.append(b"%7.1f%7.1f%7.1f%20.10f\n" % (p[0], p[1], p[2], c))
    if outname == "/dev/full":
        err.append("Error closing /dev/full\n")
        return "".join(out), "".join(err), 1, files
    files[outname] = b"".join(rows)
    return "".join(out), "".join(err), 0, files


def write_case(case):
    args = []
    if os.path.exists(os.path.join(case, "args")):
        with open(os.path.join(case, "args")) as f:
            args = f.read().splitlines()
    indir = os.path.join(case, "in")
    files = {}
    if os.path.isdir(indir):
        for name in os.listdir(indir):
            with open(os.path.join(indir, name), "rb") as f:
                files[name] = f.read()
    stdout, stderr, status, after = run(args, files)
    for name, text in (("stdout", stdout), ("stderr", stderr)):
        path = os.path.join(case, name)
        if text:
            with open(path, "w", newline="") as f:
                f.write(text)
        elif os.path.exists(path):
            os.remove(path)
    path = os.path.join(case, "status")
    if status:
        with open(path, "w") as f:
            f.write("%d\n" % status)
    elif os.path.exists(path):
        os.remove(path)
    for name, data in after.items():
        if files.get(name) != data:
            os.makedirs(os.path.join(case, "out"), exist_ok=True)
            with open(os.path.join(case, "out", name), "wb") as f:
                f.write(data)


def write_limit(top):
    # Energies of 0 give every point the weight 1, so the running sums are
    # 1, 2, 3, ... and the cumulative weight of point i is (i+1)/n.
    for n, name in ((LIMIT, "limit-1500-accepted"), (LIMIT + 1, "limit-1501-refused")):
        case = os.path.join(top, name)
        os.makedirs(os.path.join(case, "in"), exist_ok=True)
        rows = ["%d points, energy 0\n" % n]
        for i in range(n):
            rows.append("%.1f %.1f %d 0.0\n" % (i // 37 * 10.0, i % 37 * 10.0, i))
        with open(os.path.join(case, "in", "grid.dat"), "w") as f:
            f.write("".join(rows))
        with open(os.path.join(case, "args"), "w") as f:
            f.write("grid.dat\npop.dat\n")
        with open(os.path.join(case, "about"), "w") as f:
            if n == LIMIT:
                f.write("a table of exactly 1500 points is read whole and written\n")
            else:
                f.write("1501 points: the table is refused, naming the file and the "
                        "limit, before pop.dat is created\n")
        write_case(case)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--limit":
        write_limit(sys.argv[2])
    elif len(sys.argv) == 2:
        write_case(sys.argv[1])
    else:
        sys.exit(__doc__)
