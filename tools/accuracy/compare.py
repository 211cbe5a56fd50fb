#!/usr/bin/env python3
"""compare.py COMMITTED FRESH: compares the committed accuracy table
(docs/accuracy.md) with one just generated, row by row (routine and
reference set), and says what differs: rows missing or added, points,
measures or bounds changed, figures (largest and RMS error) moved, or the
argument of the largest error moved. Exits 1 when anything differs.

A figure that moved by at most one unit of its last printed digit is
counted apart: the x87 transcendental instructions may round differently
on another processor make, and the message says so."""

import math
import re
import sys

COLUMNS = ["routine", "reference set", "points", "error in", "bound", "max", "RMS", "max at"]
FIGURES = ("max", "RMS")


def cells(line):
    """The cells of a Markdown table line, '\\|' unescaped."""
    parts = re.split(r"(?<!\\)\|", line.strip())[1:-1]
    return [p.strip().replace("\\|", "|") for p in parts]


def read(path):
    """(rows keyed by family, routine and set; the lines outside the tables)."""
    rows, prose, family = {}, [], ""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("## "):
                family = line[3:]
            if not line.startswith("|"):
                prose.append(line)
                continue
            c = cells(line)
            if c == COLUMNS or set(line) <= set("|-"):
                continue
            rows[(family, c[0], c[1])] = dict(zip(COLUMNS, c))
    return rows, prose


def last_digit_unit(text):
    """One unit of the last printed digit of a %.3g figure."""
    value = abs(float(text))
    if value == 0 or not math.isfinite(value):
        return None
    return 10.0 ** (math.floor(math.log10(value)) - 2)


def only_last_digit(old, new):
    try:
        units = [u for u in (last_digit_unit(old), last_digit_unit(new)) if u]
        return len(units) == 2 and abs(float(old) - float(new)) <= 1.001 * max(units)
    except ValueError:
        return False


def main(committed_path, fresh_path):
    committed, committed_prose = read(committed_path)
    fresh, fresh_prose = read(fresh_path)
    changes, last_digit = [], []
    for key in committed:
        if key not in fresh:
            changes.append("%s %s over %s: no longer measured" % key)
    for key, row in fresh.items():
        name = "%s %s over %s" % key
        old = committed.get(key)
        if old is None:
            changes.append("%s: not in the committed table" % name)
            continue
        for column in ("points", "error in", "bound"):
            if old[column] != row[column]:
                changes.append("%s: %s %s, was %s" % (name, column, row[column], old[column]))
        for column in FIGURES:
            if old[column] == row[column]:
                continue
            message = "%s: %s %s, was %s" % (name, column, row[column], old[column])
            if only_last_digit(old[column], row[column]):
                last_digit.append(message)
            else:
                changes.append(message)
        if old["max at"] != row["max at"]:
            changes.append("%s: largest error at %s, was at %s" % (name, row["max at"], old["max at"]))
    if committed_prose != fresh_prose:
        changes.append("the text around the tables differs")

    for message in changes + last_digit:
        print(message)
    x87 = ("on a processor other than the one that generated the table this can come from the "
           "x87 transcendental instructions")
    if last_digit and not changes:
        print("only the last printed digit of %d figure%s moved; %s"
              % (len(last_digit), "" if len(last_digit) == 1 else "s", x87))
    elif last_digit:
        print("%d figure%s moved only in the last printed digit (%s), and %d other change%s"
              % (len(last_digit), "" if len(last_digit) == 1 else "s", x87, len(changes),
                 "" if len(changes) == 1 else "s"))
    if changes or last_digit:
        print("%s is stale: regenerate it with scripts/accuracy if the change is expected"
              % committed_path)
        return 1
    print("%s is current: %d rows" % (committed_path, len(fresh)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
