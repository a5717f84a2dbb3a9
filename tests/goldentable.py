#!/usr/bin/env python3
"""Runs one case of a program's table of golden cases.

    tests/goldentable.py PROGRAM TABLE CASE

A table holds the cases that differ only in their arguments, standard input
and what the program prints, over shared input files: the folder next to
the table named as it is without ".table" and with ".in". Every case starts
from those files and must leave them as they are, writing nothing. A case
is a block of lines:

    case NAME: the fault it catches
    args ARGUMENTS          split as a shell splits words, quotes allowed
    stdin TEXT
    stdout TEXT
    stderr TEXT
    status N

Fields left out are empty (status 0). TEXT takes the escapes \\n, \\t, \\\\
and \\xHH; nothing else is changed. Lines starting with # are comments. The
case is written out as a case folder and run by tests/golden.sh, which
checks every byte. The case folders beside a table take shared inputs from
cases.in/ too, by the names in their file "inputs"."""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

FIELDS = ("args", "stdin", "stdout", "stderr", "status")


def unescape(text):
    out, k = bytearray(), 0
    while k < len(text):
        c = text[k]
        if c == "\\" and k + 1 < len(text):
            e = text[k + 1]
            if e in "nt\\":
                out += {"n": b"\n", "t": b"\t", "\\": b"\\"}[e]
                k += 2
                continue
            if e == "x" and k + 3 < len(text):
                out.append(int(text[k + 2:k + 4], 16))
                k += 4
                continue
        out += c.encode()
        k += 1
    return bytes(out)


def cases(path):
    """The table's cases in order: name -> (about, fields)."""
    found, name = {}, None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            if word == "case":
                name, _, about = rest.partition(":")
                if name in found:
                    sys.exit(f"{path}: line {number}: case {name} twice")
                found[name] = (about.strip(), {})
            elif word in FIELDS and name is not None:
                if word in found[name][1]:
                    sys.exit(f"{path}: line {number}: {word} twice in case {name}")
                found[name][1][word] = rest
            else:
                sys.exit(f"{path}: line {number}: not a case or a field: {line}")
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: goldentable.py PROGRAM TABLE CASE")
    prog, table, name = sys.argv[1:]
    all_cases = cases(table)
    if name not in all_cases:
        sys.exit(f"{table}: no case {name}")
    about, fields = all_cases[name]
    inputs = table[: -len(".table")] + ".in"
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        case = os.path.join(tmp, name)
        shutil.copytree(inputs, os.path.join(case, "in"))
        with open(os.path.join(case, "about"), "w") as f:
            f.write(about + "\n")
        if "args" in fields:
            with open(os.path.join(case, "args"), "w") as f:
                f.write("".join(a + "\n" for a in shlex.split(fields["args"])))
        for field in ("stdin", "stdout", "stderr"):
            if field in fields:
                with open(os.path.join(case, field), "wb") as f:
                    f.write(unescape(fields[field]))
        with open(os.path.join(case, "status"), "w") as f:
            f.write(fields.get("status", "0") + "\n")
        sys.exit(subprocess.call(["bash", os.path.join(here, "golden.sh"), prog, case]))


if __name__ == "__main__":
    main()
